// kestov plot, judged from the decoded picture and the layout it was drawn from: the colour of
// chosen nodes' cells and of the corner pixels, the grey of NaN, one colour for a constant field,
// a window's nodes only; label boxes that neither overlap nor leave the picture at every size and
// shape; the label texts themselves; the smallest width; a failing write or drawing.
#include "picture/PlotPair.hpp"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "cli/Tables.hpp"
#include "input/InputPair.hpp"
#include "stats/GridPairFixture.hpp"
#include "support/TestSupport.hpp"
#include "window/ChooseWindow.hpp"

namespace kestov {
namespace {

namespace fs = std::filesystem;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr Rgb kWhite = {255, 255, 255};

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  Rgb At(double x, double y) const {
    const std::uint32_t p = pixels[static_cast<std::size_t>(std::floor(y)) * width +
                                   static_cast<std::size_t>(std::floor(x))];
    return {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
            static_cast<std::uint8_t>(p)};
  }
};

Picture Decode(const fs::path& png) {
  Picture picture;
  cairo_surface_t* surface = cairo_image_surface_create_from_png(png.c_str());
  EXPECT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS) << png;
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    picture.width = cairo_image_surface_get_width(surface);
    picture.height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < picture.height; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
      picture.pixels.insert(picture.pixels.end(), row, row + picture.width);
    }
  }
  cairo_surface_destroy(surface);
  return picture;
}

// A pair written by the test, its files' identifications given apart.
struct Pair {
  GridHeader header;
  test::NodeShifts shifts;
  const char* latIdentification = "TEST INPUT GRID";
  const char* lonIdentification = "TEST INPUT GRID";
};

struct Drawn {
  PlotLayout layout;
  Picture picture;
  ExtractionWindow window;
};

// Writes the pair, draws it in this process as `kestov plot` does and decodes the picture.
Drawn Draw(const test::TempDir& run, const Pair& pair, int width,
           const std::function<ExtractionWindow(const GridGeometry&)>& window = WholeGridWindow,
           ShiftUnits units = ShiftUnits::kArcSeconds) {
  GridHeader lat = pair.header;
  GridHeader lon = pair.header;
  lat.identification = MakeFixedText<56>(pair.latIdentification);
  lon.identification = MakeFixedText<56>(pair.lonIdentification);
  // Binary files hold NaN, ASCII transfer files grids narrower than 23 columns.
  const bool binary = pair.header.nc >= 23;
  const InputForm form = binary ? InputForm::kBinary : InputForm::kAscii;
  const std::string latName = binary ? "pair.las" : "pair.laa";
  const std::string lonName = binary ? "pair.los" : "pair.loa";
  test::WriteInputPair(form, run / "pair", lat, pair.shifts);
  test::WriteInputPair(form, run / "lon", lon, pair.shifts);
  fs::rename(run / ("lon" + lonName.substr(4)), run / lonName);

  const UnitTable table;
  Channels channels(table);
  const InputFormRow& row = cli::CommandLineForm(form);
  const std::string latPath = (run / latName).string();
  const std::string lonPath = (run / lonName).string();
  InputOpening opening = row.open(channels[table.inLat], channels[table.inLon], {latPath, lonPath});
  EXPECT_EQ(opening.status, PairOpening::kOpened);
  const InputPair input = std::move(opening.pair);
  Drawn drawn;
  drawn.window = window(input.geometry);
  const std::string name = (run / "out.png").string();
  const PlotRequest request{input, drawn.window, units, width, PlotFormat::kPng, name, {}, {}};
  drawn.layout = PlotPair(channels, request, nullptr);
  for (std::int32_t unit : {table.inLat, table.inLon, table.outLat}) channels[unit].Close();
  drawn.picture = Decode(run / "out.png");
  return drawn;
}

// The centre of the cell of node (k, i) in a panel.
std::pair<double, double> CellCentre(const PanelLayout& panel, const ExtractionWindow& w,
                                     std::int32_t k, std::int32_t i) {
  const std::int32_t columns = w.lastColumn - w.firstColumn + 1;
  const std::int32_t rows = w.lastRow - w.firstRow + 1;
  return {panel.left + (k - w.firstColumn + 0.5) * panel.width / columns,
          panel.top + (w.lastRow - i + 0.5) * panel.height / rows};
}

std::vector<std::string> TextsOf(const PlotLayout& layout, TextRole role, int panel = -1) {
  std::vector<std::string> texts;
  for (const PlacedText& t : layout.texts) {
    if (t.role == role && (panel < 0 || t.panel == panel)) texts.push_back(t.text);
  }
  return texts;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The colour bar runs from the dark violet of viridis at the minimum to its yellow at the
// maximum, through its teal in the middle: known colours of the map, not the code's own table.
TEST(Plot, TheColourMapIsViridisFromMinimumToMaximum) {
  struct Case {
    const char* what;
    float value, minimum, maximum;
    Rgb colour;
  };
  const Case cases[] = {
      {"the minimum", 0, 0, 1, {68, 1, 84}},
      {"a quarter of the way", -3, -4, 0, {59, 82, 139}},
      {"the middle", 0.5f, 0, 1, {33, 145, 140}},
      {"entry 192 of 255", 192, 0, 255, {94, 201, 98}},
      {"the maximum", 1, 0, 1, {253, 231, 37}},
      {"below the minimum", -1, 0, 1, {68, 1, 84}},
      {"above the maximum", 7, 0, 1, {253, 231, 37}},
      {"a constant field: the middle", 5, 5, 5, {33, 145, 140}},
      {"NaN", kNaN, 0, 1, {150, 150, 150}},
      {"infinity", -kInfinity, 0, 1, {150, 150, 150}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ColourOf(c.value, c.minimum, c.maximum), c.colour);
  }
}

TEST(Plot, CellsTakeTheColourOfTheirNodes) {
  const GridHeader header = test::InputHeader(30, 20, -100.0f, 0.5f, 30.0f, 0.5f);
  const GridGeometry geometry = test::GeometryOf(header);
  auto ramp = [](std::int32_t k, std::int32_t i) {
    if (k == 7 && i == 5) return std::pair{kNaN, kInfinity};
    return std::pair{0.1f * static_cast<float>(k) + 0.02f * static_cast<float>(i),
                     -3.0f + 0.05f * static_cast<float>(i * i) - 0.01f * static_cast<float>(k)};
  };
  auto constant = [](std::int32_t, std::int32_t) { return std::pair{0.75f, -1.25f}; };
  struct Case {
    const char* what;
    test::NodeShifts shifts;
    std::function<ExtractionWindow(const GridGeometry&)> window;
  };
  const Case cases[] = {
      {"whole grid, a NaN and an infinity", ramp, WholeGridWindow},
      {"constant field", constant, WholeGridWindow},
      // Rounded out to whole degrees: 33..37 N, 96..91 W, columns 9-19, rows 7-15.
      {"a window", ramp,
       [](const GridGeometry& g) {
         return WindowFromEdges(g, {33, 37}, {-96, -91});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir run;
    const Drawn drawn = Draw(run, {header, c.shifts}, 900, c.window);
    const ExtractionWindow& w = drawn.window;
    const Picture& picture = drawn.picture;
    ASSERT_EQ(picture.width, 900);
    ASSERT_EQ(picture.height, drawn.layout.height);
    EXPECT_EQ(w.lastColumn - w.firstColumn + 1,
              c.window(geometry).lastColumn - c.window(geometry).firstColumn + 1);
    // Outside the panels the picture is white.
    EXPECT_EQ(picture.At(1, 1), kWhite);
    EXPECT_EQ(picture.At(picture.width - 2, picture.height - 2), kWhite);
    for (int panel = 0; panel < 2; ++panel) {
      SCOPED_TRACE(panel == 0 ? "latitude" : "longitude");
      const PanelLayout& place = drawn.layout.panels[panel];
      // One degree of longitude as wide as one degree of latitude is tall.
      const double columns = w.lastColumn - w.firstColumn + 1;
      const double rows = w.lastRow - w.firstRow + 1;
      EXPECT_NEAR(place.width / columns, place.height / rows, 1.0);
      auto value = [&](std::int32_t k, std::int32_t i) {
        const auto [lat, lon] = c.shifts(k, i);
        return panel == 0 ? lat : lon;
      };
      // The extremes of the window's finite nodes span the colour map.
      float minimum = kInfinity;
      float maximum = -kInfinity;
      for (std::int32_t i = w.firstRow; i <= w.lastRow; ++i) {
        for (std::int32_t k = w.firstColumn; k <= w.lastColumn; ++k) {
          if (std::isfinite(value(k, i))) {
            minimum = std::min(minimum, value(k, i));
            maximum = std::max(maximum, value(k, i));
          }
        }
      }
      for (std::int32_t i = w.firstRow; i <= w.lastRow; i += 2) {
        for (std::int32_t k = w.firstColumn; k <= w.lastColumn; k += 3) {
          const auto [x, y] = CellCentre(place, w, k, i);
          EXPECT_EQ(picture.At(x, y), ColourOf(value(k, i), minimum, maximum))
              << "node " << k << ", " << i;
        }
      }
      // The outermost pixels of the corner cells: the first and last pixel row and column of
      // the raster belong to the window's edge nodes.
      const double left = place.left, top = place.top;
      const double right = place.left + place.width - 1, bottom = place.top + place.height - 1;
      EXPECT_EQ(picture.At(left, top), ColourOf(value(w.firstColumn, w.lastRow), minimum, maximum));
      EXPECT_EQ(picture.At(right, top), ColourOf(value(w.lastColumn, w.lastRow), minimum, maximum));
      EXPECT_EQ(picture.At(left, bottom),
                ColourOf(value(w.firstColumn, w.firstRow), minimum, maximum));
      EXPECT_EQ(picture.At(right, bottom),
                ColourOf(value(w.lastColumn, w.firstRow), minimum, maximum));
      // The colour bar is as tall as the cells; its top row holds the maximum's colour, its
      // bottom row the minimum's (one colour for a constant field).
      EXPECT_EQ(place.bar.top, place.top);
      EXPECT_EQ(place.bar.bottom, place.top + place.height);
      const double barMiddle = (place.bar.left + place.bar.right) / 2;
      EXPECT_EQ(picture.At(barMiddle, place.bar.top), ColourOf(maximum, minimum, maximum));
      EXPECT_EQ(picture.At(barMiddle, place.bar.bottom - 1), ColourOf(minimum, minimum, maximum));
      if (std::string(c.what).find("NaN") != std::string::npos) {
        const auto [x, y] = CellCentre(place, w, 7, 5);
        EXPECT_EQ(picture.At(x, y), kNotANumberGrey);
        EXPECT_EQ(picture.At((place.swatch.left + place.swatch.right) / 2,
                             (place.swatch.top + place.swatch.bottom) / 2),
                  kNotANumberGrey);
      }
      if (std::string(c.what) == "constant field") {
        const auto [x, y] = CellCentre(place, w, 1, 1);
        const Rgb middle = {33, 145, 140};  // of viridis
        EXPECT_EQ(picture.At(x, y), middle);
        EXPECT_EQ(picture.At(barMiddle, place.bar.top), middle);
        EXPECT_EQ(picture.At(barMiddle, place.bar.bottom - 1), middle);
      }
    }
  }
}

// Cells to scale in degrees where the spacings differ: a degree of longitude as wide as a degree
// of latitude is tall, however many columns and rows make it.
TEST(Plot, ADegreeIsAsWideAsItIsTallWhateverTheSpacings) {
  struct Case {
    const char* what;
    float dx, dy;
  };
  const Case cases[] = {
      {"columns twice as far apart as rows", 0.5f, 0.25f},
      {"rows four times as far apart as columns", 0.25f, 1.0f},
  };
  auto constant = [](std::int32_t, std::int32_t) { return std::pair{0.75f, -1.25f}; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir run;
    const GridHeader header = test::InputHeader(30, 20, -100.0f, c.dx, 30.0f, c.dy);
    const Drawn drawn = Draw(run, {header, constant}, 900);
    for (const PanelLayout& place : drawn.layout.panels) {
      const double wide = 30 * static_cast<double>(c.dx);  // degrees
      const double tall = 20 * static_cast<double>(c.dy);
      EXPECT_NEAR(place.width / wide, place.height / tall, 1.0 / std::min(wide, tall))
          << place.width << " x " << place.height;
    }
  }
}

// Every text's box inside the picture, none over another or over the cells and colour bars; in
// the picture the outermost pixels are white (nothing is cut at the edge) and every text box
// holds dark pixels (the text stands where its box says).
void ExpectLayoutHolds(const PlotLayout& layout, const Picture& picture) {
  EXPECT_TRUE(layout.holds);
  const Box whole{0, 0, static_cast<double>(layout.width), static_cast<double>(layout.height)};
  std::vector<std::pair<Box, std::string>> boxes;
  for (const PanelLayout& p : layout.panels) {
    const double lw = layout.lineWidth;
    boxes.push_back(
        {{p.left - lw, p.top - lw, p.left + p.width + lw, p.top + p.height + lw}, "cells"});
    boxes.push_back(
        {{p.bar.left - lw, p.bar.top - lw, p.bar.right + lw, p.bar.bottom + lw}, "colour bar"});
  }
  for (const PlacedText& t : layout.texts) boxes.push_back({t.box, "'" + t.text + "'"});
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_TRUE(boxes[i].first.Inside(whole)) << boxes[i].second;
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      EXPECT_FALSE(boxes[i].first.Overlaps(boxes[j].first))
          << boxes[i].second << " and " << boxes[j].second;
    }
  }
  ASSERT_EQ(picture.width, layout.width);
  ASSERT_EQ(picture.height, layout.height);
  for (int x = 0; x < picture.width; ++x) {
    ASSERT_EQ(picture.At(x, 0), kWhite) << x;
    ASSERT_EQ(picture.At(x, picture.height - 1), kWhite) << x;
  }
  for (int y = 0; y < picture.height; ++y) {
    ASSERT_EQ(picture.At(0, y), kWhite) << y;
    ASSERT_EQ(picture.At(picture.width - 1, y), kWhite) << y;
  }
  for (const PlacedText& t : layout.texts) {
    bool inked = false;
    for (double y = std::ceil(t.box.top); y < t.box.bottom && !inked; ++y) {
      for (double x = std::ceil(t.box.left); x < t.box.right && !inked; ++x) {
        const Rgb c = picture.At(x, y);
        inked = c[0] < 128 && c[1] < 128 && c[2] < 128;
      }
    }
    EXPECT_TRUE(inked) << "'" << t.text << "' is not drawn in its box";
  }
}

TEST(Plot, LabelsNeitherOverlapNorLeaveThePictureAtAnySizeOrShape) {
  auto shifts = [](std::int32_t k, std::int32_t i) {
    return std::pair{-0.959995f + 0.0323f * static_cast<float>(k + i),
                     -1.07999f + 0.0007f * static_cast<float>(k * i)};
  };
  struct Case {
    const char* what;
    GridHeader header;
    int width;    // 0: the smallest accepted
    int stacked;  // 1 stacked, 0 side by side, -1 either
  };
  const Case cases[] = {
      {"the smallest width", test::InputHeader(273, 121, -131, 0.25f, 20, 0.25f), 0, -1},
      {"800 pixels", test::InputHeader(273, 121, -131, 0.25f, 20, 0.25f), 800, 0},
      {"6000 pixels", test::InputHeader(273, 121, -131, 0.25f, 20, 0.25f), 6000, 0},
      {"tall: one degree by forty", test::InputHeader(5, 161, 170, 0.25f, -60, 0.25f), 1000, 0},
      {"tall at the smallest width", test::InputHeader(5, 161, 170, 0.25f, -60, 0.25f), 0, -1},
      {"one degree by one, across the equator and Greenwich",
       test::InputHeader(61, 61, -0.5f, 1.0f / 60, -0.5f, 1.0f / 60), 1400, 0},
      {"one degree tall, twenty wide: stacked", test::InputHeader(81, 5, 10, 0.25f, 44.5f, 0.25f),
       1400, 1},
      {"one degree wide and tall at the smallest width",
       test::InputHeader(13, 13, 179, 1.0f / 12, -90, 1.0f / 12), 0, -1},
      // The east node a hair west of 2 W: the only round longitudes a single label could take
      // stand at the east end, under the colour bar; 3 W, at the west end, fits.
      {"one degree at 1/120 degree, west of Greenwich",
       test::InputHeader(121, 61, -3, 1.0f / 120, 51, 1.0f / 120), 1400, 0},
      {"one degree at 1/120 degree at the smallest width",
       test::InputHeader(121, 61, -3, 1.0f / 120, 51, 1.0f / 120), 0, -1},
      // Too short for two latitude labels, and no round value coarser than 1 degree between
      // 5.2 N and 8.2 N: one label of a step that holds several.
      {"157 degrees wide, under 3 tall: stacked",
       test::InputHeader(158, 12, -16.4872f, 1, 5.3283f, 0.25f), 1400, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir run;
    int width = c.width;
    if (width == 0) {
      // The smallest width at which the layout holds, found as kestov plot finds it.
      InputPair pair;
      pair.geometry = test::GeometryOf(c.header);
      pair.latIdentification = MakeFixedText<56>("TEST GRID - LATITUDE SHIFTS");
      pair.identification = MakeFixedText<56>("TEST GRID - LONGITUDE SHIFTS");
      const PlotContent content =
          PlotContentOf(pair, WholeGridWindow(pair.geometry), ShiftUnits::kArcSeconds);
      width = SmallestPlotWidth(content);
      EXPECT_LT(width, 600);
      EXPECT_FALSE(ComputePlotLayout(content, width - 1).holds);
    }
    const Drawn drawn =
        Draw(run, {c.header, shifts, "TEST GRID - LATITUDE SHIFTS", "TEST GRID - LONGITUDE SHIFTS"},
             width);
    ExpectLayoutHolds(drawn.layout, drawn.picture);
    if (c.stacked >= 0) {
      EXPECT_EQ(drawn.layout.stacked, c.stacked == 1);
    }
    for (int panel = 0; panel < 2; ++panel) {
      EXPECT_FALSE(TextsOf(drawn.layout, TextRole::kLongitudeTick, panel).empty());
      EXPECT_FALSE(TextsOf(drawn.layout, TextRole::kLatitudeTick, panel).empty());
      // A bar ten labels tall has room for two round values at least, a lower one for one.
      const std::vector<std::string> bar = TextsOf(drawn.layout, TextRole::kBarTick, panel);
      const PlacedText& label =
          *std::find_if(drawn.layout.texts.begin(), drawn.layout.texts.end(),
                        [](const PlacedText& t) { return t.role == TextRole::kBarTick; });
      const bool roomy =
          drawn.layout.panels[panel].height >= 10 * (label.box.bottom - label.box.top);
      EXPECT_GE(bar.size(), roomy ? 2u : 1u);
    }
  }
}

// The texts grow with the picture: at 6000 pixels they are over 3.5 times as tall as at 1400,
// and the cells of a window that fits both widths grow alike.
TEST(Plot, TextAndCellsGrowWithTheWidth) {
  PlotContent content;
  content.identifications = {"GRID"};
  content.caption = "caption";
  content.unit = "seconds of arc";
  content.west = -131;
  content.east = -63;
  content.south = 20;
  content.north = 50;
  const PlotLayout narrow = ComputePlotLayout(content, 1400);
  const PlotLayout wide = ComputePlotLayout(content, 6000);
  auto tickHeight = [](const PlotLayout& layout) {
    for (const PlacedText& t : layout.texts) {
      if (t.role == TextRole::kLatitudeTick) return t.box.bottom - t.box.top;
    }
    return 0.0;
  };
  EXPECT_GT(tickHeight(wide), 3.5 * tickHeight(narrow));
  EXPECT_GT(wide.panels[0].width, 4 * narrow.panels[0].width);
  EXPECT_GT(wide.lineWidth, 3 * narrow.lineWidth);
}

TEST(Plot, LabelTexts) {
  // The latitude shifts run from below to above zero.
  const test::NodeShifts ramp = [](std::int32_t k, std::int32_t i) {
    return std::pair{-0.959995f + 0.0323f * static_cast<float>(k + i),
                     -1.07999f + 0.0007f * static_cast<float>(k * i)};
  };
  const test::NodeShifts constant = [](std::int32_t, std::int32_t) {
    return std::pair{0.75f, -1.25f};
  };
  const test::NodeShifts noNumbers = [](std::int32_t k, std::int32_t) {
    return std::pair{0.5f * static_cast<float>(k), k % 2 == 0 ? kNaN : -kInfinity};
  };
  struct Case {
    const char* what;
    GridHeader header;
    const test::NodeShifts* shifts;
    const char* latIdentification;
    const char* lonIdentification;
    std::vector<std::string> titles;
    const char* caption;         // the start of the caption
    const char* latitudeLetter;  // of every latitude label; "": both hemispheres are labelled
    const char* longitudeLetter;
    std::vector<std::string> mustLabel;  // latitude and longitude ticks that must be among them
    std::vector<std::vector<std::string>> bars;  // both bars' labels; empty: checked as round
  };
  const Case cases[] = {
      {"south and west, one identification",
       test::InputHeader(31, 31, -20, 0.5f, -45, 0.5f),
       &ramp,
       "SOUTHWEST",
       "SOUTHWEST",
       {"SOUTHWEST"},
       "Nodes 45 S..30 S, 20 W..5 W (31 x 31), shifts in seconds of arc",
       " S",
       " W",
       {"40 S", "20 W"},
       {}},
      {"north and east, two identifications",
       test::InputHeader(31, 21, 100, 0.5f, 30, 0.5f),
       &constant,
       "GRID - LATITUDE SHIFTS",
       "GRID - LONGITUDE SHIFTS",
       {"GRID - LATITUDE SHIFTS", "GRID - LONGITUDE SHIFTS"},
       "Nodes 30 N..40 N, 100 E..115 E (31 x 21)",
       " N",
       " E",
       {"40 N", "100 E"},
       {{"0.75"}, {"-1.25"}}},
      {"blank identifications, no numbers in the longitude panel",
       test::InputHeader(25, 11, -6, 0.5f, -2.5f, 0.5f),
       &noNumbers,
       "",
       "",
       {"(no identification)"},
       "Nodes 2.5 S..2.5 N, 6 W..6 E (25 x 11)",
       "",
       "",
       {"0"},
       {{}, {"-"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir run;
    const Drawn drawn =
        Draw(run, {c.header, *c.shifts, c.latIdentification, c.lonIdentification}, 1400);
    const PlotLayout& layout = drawn.layout;
    EXPECT_EQ(TextsOf(layout, TextRole::kTitle), c.titles);
    const std::vector<std::string> caption = TextsOf(layout, TextRole::kCaption);
    ASSERT_EQ(caption.size(), 1u);
    EXPECT_EQ(caption[0].rfind(c.caption, 0), 0u) << caption[0];
    EXPECT_EQ(TextsOf(layout, TextRole::kPanelTitle),
              (std::vector<std::string>{"Latitude shift (positive north)",
                                        "Longitude shift (positive west)"}));
    const std::vector<std::string> lat = TextsOf(layout, TextRole::kLatitudeTick);
    const std::vector<std::string> lon = TextsOf(layout, TextRole::kLongitudeTick);
    for (const std::string& t : lat) {
      EXPECT_TRUE(t == "0" || EndsWith(t, " N") || EndsWith(t, " S")) << t;
      EXPECT_TRUE(EndsWith(t, c.latitudeLetter)) << t;
    }
    for (const std::string& t : lon) {
      EXPECT_TRUE(t == "0" || EndsWith(t, " E") || EndsWith(t, " W")) << t;
      EXPECT_TRUE(EndsWith(t, c.longitudeLetter)) << t;
    }
    if (std::string(c.latitudeLetter).empty()) {
      for (const char* letter : {" N", " S"}) {
        EXPECT_TRUE(std::any_of(lat.begin(), lat.end(), [&](const std::string& t) {
          return EndsWith(t, letter);
        })) << letter;
      }
    }
    if (std::string(c.longitudeLetter).empty()) {
      for (const char* letter : {" E", " W"}) {
        EXPECT_TRUE(std::any_of(lon.begin(), lon.end(), [&](const std::string& t) {
          return EndsWith(t, letter);
        })) << letter;
      }
    }
    for (const std::string& t : c.mustLabel) {
      EXPECT_TRUE(std::find(lat.begin(), lat.end(), t) != lat.end() ||
                  std::find(lon.begin(), lon.end(), t) != lon.end())
          << t;
    }
    for (int panel = 0; panel < 2; ++panel) {
      SCOPED_TRACE(panel);
      const std::vector<std::string> bar = TextsOf(layout, TextRole::kBarTick, panel);
      EXPECT_EQ(TextsOf(layout, TextRole::kBarUnit, panel),
                std::vector<std::string>{"seconds of arc"});
      if (!c.bars.empty() && !c.bars[static_cast<std::size_t>(panel)].empty()) {
        EXPECT_EQ(bar, c.bars[static_cast<std::size_t>(panel)]);
        continue;
      }
      // Round values, evenly spaced, rising from the bottom.
      ASSERT_GE(bar.size(), 2u);
      std::vector<double> values;
      for (const std::string& t : bar) {
        values.push_back(std::stod(t));
        EXPECT_LE(t.size(), 5u) << t;
      }
      const double step = values[1] - values[0];
      EXPECT_GT(step, 0);
      for (std::size_t i = 1; i < values.size(); ++i) {
        EXPECT_NEAR(values[i] - values[i - 1], step, 1e-9);
      }
      const double scale = std::pow(10.0, std::floor(std::log10(step)));
      const double mantissa = step / scale;
      EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9 ||
                  std::fabs(mantissa - 5) < 1e-9)
          << step;
      // Across zero the tick there reads "0", not the rounding error of a sum.
      if (values.front() < 0 && values.back() > 0) {
        EXPECT_NE(std::find(bar.begin(), bar.end(), "0"), bar.end());
      }
    }
  }
}

TEST(Plot, RoundValuesAreWrittenExactly) {
  struct Case {
    std::int64_t n;
    int mantissa;
    int exponent;
    const char* text;
  };
  const Case cases[] = {
      {0, 5, -3, "0"},           {-21, 5, -2, "-1.05"},   {3, 1, -1, "0.3"},
      {-48, 2, -2, "-0.96"},     {2, 5, 0, "10"},         {2, 5, -1, "1"},
      {123, 1, 5, "12300000"},   {1, 2, -7, "0.0000002"}, {1, 2, -9, "2e-09"},
      {-15, 1, -10, "-1.5e-09"}, {1, 1, 12, "1e+12"},     {123456789, 1, -4, "12345.6789"},
      {12345678901, 1, -4, ""},  // more digits than a label holds
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoundValueText(c.n, c.mantissa, c.exponent), c.text)
        << c.n << " x " << c.mantissa << "e" << c.exponent;
    EXPECT_LE(RoundValueText(c.n, c.mantissa, c.exponent).size(),
              static_cast<std::size_t>(kValueTextLength));
  }
}

// Below the smallest width of a window the request is refused, saying which is the smallest;
// at that width the picture is drawn. The same for a pair and for an NTv2 file.
TEST(Plot, TheSmallestWidthIsSaid) {
  test::TempDir run;
  test::MakeSample(run.path(), "");
  ASSERT_EQ(test::RunKestovArguments(run.path(),
                                     {"convert", "kerno", "--to", "ntv2", "-o", "grid", "--quiet"})
                .exitStatus,
            0);
  for (const char* input : {"kerno", "grid.gsb"}) {
    SCOPED_TRACE(input);
    auto plot = [&](const std::string& width) {
      return test::RunKestovArguments(run.path(),
                                      {"plot", input, "-o", "p.png", "--width", width, "--quiet"});
    };
    const test::ProcessResult refused = plot("100");
    EXPECT_EQ(refused.exitStatus, 2);
    const std::string said = "the smallest is ";
    const std::size_t at = refused.standardError.find(said);
    ASSERT_NE(at, std::string::npos) << refused.standardError;
    EXPECT_EQ(refused.standardError.rfind("kestov: --width: 100 pixels are too few", 0), 0u)
        << refused.standardError;
    const int smallest = std::stoi(refused.standardError.substr(at + said.size()));
    EXPECT_EQ(plot(std::to_string(smallest - 1)).exitStatus, 2);
    EXPECT_FALSE(fs::exists(run / "p.png"));
    const test::ProcessResult drawn = plot(std::to_string(smallest));
    EXPECT_EQ(drawn.exitStatus, 0) << drawn.standardError;
    EXPECT_EQ(Decode(run / "p.png").width, smallest);
    fs::remove(run / "p.png");
  }
}

// A file-size limit stops the picture's write: one message with the reason, status 1, and no
// file left; the run must end (a retry of a failed write would never end).
TEST(Plot, FileSizeLimitFailsTheWrite) {
  KESTOV_REQUIRE_TOOL("timeout");
  test::TempDir run;
  test::MakeSample(run.path(), "");
  const std::set<std::string> before = test::NamesIn(run.path());
  const test::ProcessResult limited =
      test::RunCommand(run.path(), std::string("ulimit -f 20; exec timeout 30 '") + KESTOV_BINARY +
                                       "' plot kerno -o out.png");
  EXPECT_EQ(limited.exitStatus, 1);
  EXPECT_EQ(limited.standardError, "kestov: write failed on file 'out.png': File too large\n");
  EXPECT_EQ(test::NamesIn(run.path()), before);
}

// A drawing that Cairo refuses (a text that is not UTF-8, a picture larger than its surfaces
// take) would leave a blank picture: the run fails with Cairo's reason instead, and no picture
// takes the name, nor a temporary one.
TEST(Plot, ADrawingCairoRefusesFailsWithoutAPicture) {
  test::TempDir run;
  Pair pair;
  pair.header = test::InputHeader(6, 4, -20.0f, 0.5f, 10.0f, 0.5f);
  pair.shifts = [](std::int32_t k, std::int32_t i) { return std::pair{0.1f * k, 0.2f * i}; };
  const Drawn drawn = Draw(run, pair, 800);
  fs::remove(run / "out.png");
  const std::set<std::string> before = test::NamesIn(run.path());
  PanelPixels panels[2];
  for (int p = 0; p < 2; ++p) {
    const PanelLayout& place = drawn.layout.panels[p];
    panels[p].values.assign(static_cast<std::size_t>(place.width) * place.height, 0.5f);
    panels[p].range = {true, 0.0f, 1.0f, false};
  }
  struct Case {
    const char* what;
    std::function<void(PlotLayout&)> spoil;
    PlotFormat format;
    cairo_status_t status;  // Cairo says why in its own words
  };
  const auto latin1Title = [](PlotLayout& l) { l.texts.front().text = "Gr\xfcn"; };
  const Case cases[] = {
      {"a PNG title that is not UTF-8", latin1Title, PlotFormat::kPng, CAIRO_STATUS_INVALID_STRING},
      {"an SVG title that is not UTF-8", latin1Title, PlotFormat::kSvg,
       CAIRO_STATUS_INVALID_STRING},
      {"a PNG wider than Cairo's surfaces", [](PlotLayout& l) { l.width = 40000; },
       PlotFormat::kPng, CAIRO_STATUS_INVALID_SIZE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlotLayout layout = drawn.layout;
    c.spoil(layout);
    const std::string name =
        (run / (c.format == PlotFormat::kSvg ? "spoilt.svg" : "spoilt.png")).string();
    const UnitTable table;
    Channels channels(table);
    const test::Termination ended = test::CaptureTermination([&] {
      DrawPlot(channels[table.outLat], layout, panels, {}, c.format, name);
      channels[table.outLat].Close();
    });
    EXPECT_TRUE(ended.happened);
    EXPECT_EQ(ended.exitStatus, 1);
    EXPECT_EQ(ended.standardError, "KESTOV: drawing the picture failed on file '" + name +
                                       "': " + cairo_status_to_string(c.status) + "\n");
    EXPECT_EQ(test::NamesIn(run.path()), before);
  }
}

// The SVG holds the cells as one raster and says its title and caption in words: --title's
// text in place of the identifications, as XML.
TEST(Plot, SvgHoldsTheCellsAsAnEmbeddedRasterAndItsTitleInWords) {
  test::TempDir run;
  test::MakeSample(run.path(), "--columns 40 --rows 20");
  const test::ProcessResult made = test::RunKestovArguments(
      run.path(), {"plot", "kerno", "-o", "out.svg", "--units", "metres", "--title",
                   "R\xC3\xA9seau <2027> & \xE2\x86\x92 WGS 84"});
  ASSERT_EQ(made.exitStatus, 0) << made.standardError;
  const std::string svg = test::ReadFileBytes(run / "out.svg");
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find("<image"), std::string::npos);
  EXPECT_NE(svg.find("width=\"1400\""), std::string::npos);
  const std::size_t opening = svg.find("<svg");
  const std::size_t title =
      svg.find("<title>R\xC3\xA9seau &lt;2027&gt; &amp; \xE2\x86\x92 WGS 84</title>");
  ASSERT_NE(opening, std::string::npos);
  ASSERT_NE(title, std::string::npos) << svg.substr(0, 600);
  EXPECT_EQ(svg.find('>', opening) + 2, title);
  EXPECT_NE(svg.find("<desc>Nodes "), std::string::npos);
  EXPECT_NE(made.standardError.find("metres"), std::string::npos);
  // Without --title, the pair's identification.
  ASSERT_EQ(test::RunKestovArguments(run.path(), {"plot", "kerno", "-o", "plain.svg"}).exitStatus,
            0);
  EXPECT_EQ(test::ReadFileBytes(run / "plain.svg").find("<title>R"), std::string::npos);
}

}  // namespace
}  // namespace kestov
