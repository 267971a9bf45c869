#!/usr/bin/env bash
# Builds KESTOV and its tests and runs every test. BUILD_DIR and CMAKE_EXTRA may be set.
set -euo pipefail
cd "$(dirname "$0")"
build="${BUILD_DIR:-build}"
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
# shellcheck disable=SC2086
cmake -S . -B "$build" "${generator[@]}" -DKESTOV_WERROR=ON ${CMAKE_EXTRA:-}
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
