# The comparison of kestov diff made with NumPy on the loaded arrays, for the benchmarks: two
# binary pairs A and B, B taken at every STEP-th node (its nodes coincide with A's there), the
# differences B - A of both components, their largest (and where), mean and RMS in seconds of arc
# and in metres on GRS 80, and the nodes beyond the tolerance.
#   python3 diff_numpy.py A B STEP TOLERANCE
import sys

import numpy as np


def load(base):
    components = []
    for ext in ("las", "los"):
        raw = np.fromfile(base + "." + ext, dtype="<i4")
        nc, nr = int(raw[16]), int(raw[17])
        components.append(raw.view("<f4").reshape(nr + 1, nc + 1)[1:, 1:])
    header = raw.view("<f4")
    return components, float(header[21]), float(header[22])  # ymin, dy


(a_lat, a_lon), ymin, dy = load(sys.argv[1])
(b_lat, b_lon), _, _ = load(sys.argv[2])
step = int(sys.argv[3])
tolerance = float(sys.argv[4])
rows, columns = a_lat.shape
b_lat = b_lat[::step, ::step][:rows, :columns]
b_lon = b_lon[::step, ::step][:rows, :columns]

phi = (ymin + np.arange(rows) * dy) * 3600 / 206264.806247
w = np.sqrt(1 - 0.0066943800229 * np.sin(phi) ** 2)
meridian = 6335439.327083881 / w ** 3
parallel = np.cos(phi) * 6378137 / w
beyond = np.zeros((rows, columns), dtype=bool)
for name, a, b, radius in (("latitude", a_lat, b_lat, meridian),
                            ("longitude", a_lon, b_lon, parallel)):
    d = b.astype(np.float64) - a
    metres = d * (radius / 206264.806247)[:, None]
    size = np.abs(d)
    at = np.unravel_index(np.argmax(size), d.shape)
    beyond |= size > tolerance
    print(name, "largest", d[at], "at row", at[0] + 1, "column", at[1] + 1, "mean", d.mean(),
          metres.mean(), "rms", np.sqrt((d * d).mean()), np.sqrt((metres * metres).mean()),
          "beyond", int((size > tolerance).sum()))
print("nodes beyond", int(beyond.sum()))
