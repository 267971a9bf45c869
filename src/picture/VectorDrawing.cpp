// The arrows of a vectors picture, drawn by Cairo over the picture of its magnitudes.
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "picture/PlotCairo.hpp"
#include "picture/PlotVectors.hpp"

namespace kestov {
namespace {

// One arrow: a shaft and a filled head, black on a white halo so that it shows on every colour
// of the map. Arrows shorter than a pixel are left out.
void DrawArrow(cairo_t* cr, const ArrowLine& a, double lineWidth, double spacing) {
  const double dx = a.x1 - a.x0;
  const double dy = a.y1 - a.y0;
  const double length = std::hypot(dx, dy);
  if (!(length >= 1)) return;
  const double ux = dx / length;
  const double uy = dy / length;
  const double head = std::min(0.4 * length, 0.25 * spacing);
  const double half = 0.45 * head;
  const double baseX = a.x1 - ux * head;
  const double baseY = a.y1 - uy * head;
  auto path = [&] {
    cairo_new_path(cr);
    cairo_move_to(cr, a.x0, a.y0);
    cairo_line_to(cr, baseX, baseY);
  };
  auto headPath = [&] {
    cairo_new_path(cr);
    cairo_move_to(cr, a.x1, a.y1);
    cairo_line_to(cr, baseX - uy * half, baseY + ux * half);
    cairo_line_to(cr, baseX + uy * half, baseY - ux * half);
    cairo_close_path(cr);
  };
  // The halo first, then the arrow over it: the head stroked in the halo, filled in black.
  for (const bool halo : {true, false}) {
    const double grey = halo ? 1 : 0;
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_set_line_width(cr, (halo ? 2.6 : 1.2) * lineWidth);
    path();
    cairo_stroke(cr);
    headPath();
    if (halo) {
      cairo_stroke(cr);
    } else {
      cairo_fill(cr);
    }
  }
}

}  // namespace

void DrawVectorPlot(Channel& output, const VectorLayout& layout, const PanelPixels (&panels)[2],
                    PlotFormat format, std::string_view name) {
  const double lineWidth = layout.plot.lineWidth;
  WritePlot(output, layout.plot, panels, {}, format, name, [&](cairo_t* cr) {
    const PanelLayout& p = layout.plot.panels[0];
    cairo_save(cr);
    cairo_rectangle(cr, p.left, p.top, p.width, p.height);
    cairo_clip(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (const ArrowLine& arrow : layout.arrows) DrawArrow(cr, arrow, lineWidth, layout.spacing);
    cairo_restore(cr);
    DrawArrow(cr, layout.scale, lineWidth, layout.spacing);
    return cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  });
}

}  // namespace kestov
