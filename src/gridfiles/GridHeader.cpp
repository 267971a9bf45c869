/*
 * Fills a grid header in memory from the given counts, edges and spacings, copying them unchecked,
 * so the caller must pass values that suit the output form.
 */
#include "gridfiles/GridHeader.hpp"

namespace kestov {

GridHeader ExtractedRegionHeader(std::int32_t nc, std::int32_t nr, float xmin, float dx, float ymin,
                                 float dy) {
  GridHeader header;
  header.identification = MakeFixedText<56>("TERVAL EXTRACTED REGION");
  header.software = MakeFixedText<8>("KESTOV");
  header.nc = nc;
  header.nr = nr;
  header.nz = 1;
  header.xmin = xmin;
  header.dx = dx;
  header.ymin = ymin;
  header.dy = dy;
  header.angle = 0.0f;
  return header;
}

}  // namespace kestov
