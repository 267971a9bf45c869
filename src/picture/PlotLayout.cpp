#include "picture/PlotLayout.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "window/DegreesText.hpp"

namespace kestov {
namespace {

// Sizes in units of the tick labels' font size, which grows with the width from a legible
// least size.
constexpr double kLeastFontSize = 10;
constexpr double kWidthPerFontSize = 108;  // 13 pixels at 1400
constexpr double kTitleSize = 1.4;
constexpr double kPanelTitleSize = 1.15;
constexpr double kMargin = 0.8;
constexpr double kTickLength = 0.45;
constexpr double kPad = 0.3;
constexpr double kBarGap = 1.0;     // from the cells to their colour bar
constexpr double kBarWidth = 1.3;   // the colour bar
constexpr double kColumnGap = 2.0;  // between the two panels' columns
constexpr double kLeastPanelWidth = 4.0;
// Narrower panels side by side would be smaller than they are one above the other.
constexpr double kLeastSideBySideWidth = 12.0;
constexpr double kLongitudeLabelGap = 1.5;  // between two labels of an axis below the cells
constexpr double kLatitudeLabelGap = 0.5;   // between two labels left of the cells, text heights
// A window this many times as wide as tall, drawn to scale, stacks its panels.
constexpr double kStackingAspect = 3.0;

struct Sizes {
  double em;
  double margin, tickLength, pad, barGap, barWidth, columnGap;
  double lineWidth;
};

Sizes SizesFor(int width) {
  Sizes s{};
  s.em = std::max(kLeastFontSize, width / kWidthPerFontSize);
  s.margin = std::ceil(kMargin * s.em);
  s.tickLength = kTickLength * s.em;
  s.pad = kPad * s.em;
  s.barGap = std::round(kBarGap * s.em);
  s.barWidth = std::round(kBarWidth * s.em);
  s.columnGap = kColumnGap * s.em;
  s.lineWidth = std::max(1.0, std::round(s.em / 12));
  return s;
}

double PowerOfTen(int exponent) {
  double p = 1;
  for (int i = 0; i < std::abs(exponent); ++i) p *= 10;
  return p;
}

// n x mantissa x 10^exponent, rounded once.
double RoundValue(std::int64_t n, int mantissa, int exponent) {
  const double q = static_cast<double>(n * mantissa);
  return exponent >= 0 ? q * PowerOfTen(exponent) : q / PowerOfTen(exponent);
}

PlacedText Place(TextRole role, int panel, std::string text, double fontSize, double x, double y,
                 const MeasureText& measure) {
  const TextSize size = measure(text, fontSize);
  PlacedText placed{role, panel, std::move(text), fontSize, x, y, {}};
  placed.box = {x + std::min(0.0, size.inkLeft), y - size.ascent,
                x + std::max(size.advance, size.inkRight), y + size.descent};
  return placed;
}

double TextHeight(double fontSize, const MeasureText& measure) {
  const TextSize size = measure("0", fontSize);
  return size.ascent + size.descent;
}

// Stacks the wrapped lines of `text` from `top`; returns the bottom of the last.
double PlaceLines(std::vector<PlacedText>& texts, TextRole role, int panel, const std::string& text,
                  double fontSize, double left, double width, double top,
                  const MeasureText& measure) {
  for (std::string& line : WrapText(text, width, fontSize, measure)) {
    const TextSize size = measure(line, fontSize);
    texts.push_back(
        Place(role, panel, std::move(line), fontSize, left, top + size.ascent, measure));
    top += (size.ascent + size.descent) * 1.1;
  }
  return top;
}

// The ticks of one axis or colour bar: round values, as many as fit.
struct Ticks {
  std::vector<double> positions;  // pixels along the axis
  std::vector<PlacedText> labels;
};

// Where a tick of `value` stands along the axis, and its label placed there.
using TickAt = std::function<double(double value)>;
using LabelAt = std::function<std::optional<PlacedText>(std::int64_t n, int mantissa, int exponent,
                                                        double position)>;
// Moves a label into its room (along the axis, keeping its tick within its box); false when it
// cannot stand there, and the label is left out.
using LabelRoom = std::function<bool(PlacedText&, double position)>;
// Whether the labels of one step stand apart from each other.
using LabelsFit = std::function<bool(const std::vector<PlacedText>&)>;

// The steps an axis may take, finest first within a power of ten: mantissa x 10^exponent.
struct Step {
  int mantissa;
  int exponent;
};
// Degrees take quarter steps too (2.5, 25, 0.25); a colour bar's values 1, 2 and 5 alone.
std::vector<Step> StepsOfPower(int exponent, bool quarterSteps) {
  if (quarterSteps) return {{1, exponent}, {2, exponent}, {25, exponent - 1}, {5, exponent}};
  return {{1, exponent}, {2, exponent}, {5, exponent}};
}

// The finest step whose labels stand apart, each in its room (those of its values that have no
// room, at the ends of the axis, are left out); where none does, one label of a finer step.
Ticks ChooseTicks(double low, double high, double length, double leastSpacing, bool quarterSteps,
                  const TickAt& at, const LabelAt& label, const LabelRoom& room,
                  const LabelsFit& fit) {
  const double extent = high - low;
  // No step is chosen on an axis without extent: its exponents would be out of any range.
  if (!(extent > 0) || !std::isfinite(extent) || !(length > 0)) return {};
  const double most = std::floor(length / leastSpacing) + 1;
  const double largest = std::max({std::fabs(low), std::fabs(high), extent});
  const int firstExponent = static_cast<int>(std::floor(std::log10(extent / most))) - 1;
  const int lastExponent = static_cast<int>(std::ceil(std::log10(largest))) + 1;
  auto one = [&](std::int64_t n, const Step& step) -> Ticks {
    const double position = at(RoundValue(n, step.mantissa, step.exponent));
    std::optional<PlacedText> text = label(n, step.mantissa, step.exponent, position);
    if (!text || !room(*text, position) || !fit({*text})) return {};
    return {{position}, {std::move(*text)}};
  };
  // The coarsest step with more round values than the axis has room for: where no coarser step
  // has any (5.2 to 8.2 holds no multiple of 5), the middle one of its values may be labelled.
  struct Crowded {
    std::int64_t first, last;
    Step step;
  };
  std::optional<Crowded> crowded;
  Ticks lastNonEmpty;
  auto middle = [&]() -> Ticks {
    if (!lastNonEmpty.labels.empty()) {
      const std::size_t m = lastNonEmpty.labels.size() / 2;
      return {{lastNonEmpty.positions[m]}, {lastNonEmpty.labels[m]}};
    }
    if (crowded) return one(crowded->first + (crowded->last - crowded->first) / 2, crowded->step);
    return {};
  };
  for (int exponent = firstExponent; exponent <= lastExponent; ++exponent) {
    for (const Step& s : StepsOfPower(exponent, quarterSteps)) {
      const double step = RoundValue(1, s.mantissa, s.exponent);
      // Counts beyond exact 64-bit products are of no use.
      if (std::fabs(low / step) > 1e15 || std::fabs(high / step) > 1e15) continue;
      const auto first = static_cast<std::int64_t>(std::ceil(low / step - 1e-9));
      const auto last = static_cast<std::int64_t>(std::floor(high / step + 1e-9));
      const std::int64_t count = last - first + 1;
      if (count > most) {
        crowded = Crowded{first, last, s};
        continue;
      }
      // No round value this coarse lies in the range: one tick of a finer step.
      if (count < 1) return middle();
      Ticks ticks;
      bool written = true;
      for (std::int64_t n = first; n <= last && written; ++n) {
        const double position = at(RoundValue(n, s.mantissa, s.exponent));
        std::optional<PlacedText> text = label(n, s.mantissa, s.exponent, position);
        written = text.has_value();
        if (written && room(*text, position)) {
          ticks.positions.push_back(position);
          ticks.labels.push_back(std::move(*text));
        }
      }
      if (!written || ticks.labels.empty()) continue;
      if (fit(ticks.labels)) return ticks;
      lastNonEmpty = std::move(ticks);
    }
  }
  return middle();
}

// Moves `text` along the axis (horizontal: x) into [low, high], so far as its box still holds
// `position`; false when it cannot.
bool MoveInto(PlacedText& text, bool horizontal, double low, double high, double position) {
  double& from = horizontal ? text.box.left : text.box.top;
  double& to = horizontal ? text.box.right : text.box.bottom;
  double shift = 0;
  if (to > high) shift = high - to;
  if (from + shift < low) shift = low - from;
  if (from + shift < low || to + shift > high) return false;
  if (from + shift > position || to + shift < position) return false;
  from += shift;
  to += shift;
  (horizontal ? text.x : text.y) += shift;
  return true;
}

bool SpacedAlong(const std::vector<PlacedText>& labels, bool horizontal, double gap) {
  for (std::size_t i = 1; i < labels.size(); ++i) {
    const Box& a = labels[i - 1].box;
    const Box& b = labels[i].box;
    const double apart = horizontal ? std::max(b.left - a.right, a.left - b.right)
                                    : std::max(b.top - a.bottom, a.top - b.bottom);
    if (apart < gap) return false;
  }
  return true;
}

// The widest text a colour-bar label can be: kValueTextLength characters of the widest kind.
double WidestValueText(double fontSize, const MeasureText& measure) {
  double widest = 0;
  for (char digit = '0'; digit <= '9'; ++digit) {
    const std::string fixed(10, digit);
    std::string negative(fixed);
    negative[0] = '-';
    std::string scientific(13, digit);
    scientific[0] = '-';
    scientific[2] = '.';
    scientific[9] = 'e';
    scientific[10] = '+';
    widest = std::max({widest, measure(fixed, fontSize).advance,
                       measure(negative, fontSize).advance, measure(scientific, fontSize).advance});
  }
  return std::ceil(widest);
}

double WidestLatitudeLabel(double south, double north, double length, double leastSpacing,
                           double fontSize, const MeasureText& measure) {
  // Every step the axis may take at this length or less: the finest one that may fit, and each
  // coarser one.
  double widest = 0;
  ChooseTicks(
      south, north, length, leastSpacing, true, [](double v) { return v; },
      [&](std::int64_t n, int mantissa, int exponent, double) -> std::optional<PlacedText> {
        const std::string text = DegreesText(RoundValue(n, mantissa, exponent), true);
        widest = std::max(widest, measure(text, fontSize).advance);
        return PlacedText{TextRole::kLatitudeTick, 0, text, fontSize, 0, 0, {}};
      },
      [](PlacedText&, double) { return true; },
      [](const std::vector<PlacedText>& labels) { return labels.size() <= 1; });
  return std::ceil(widest);
}

}  // namespace

bool Box::Overlaps(const Box& other) const {
  return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
}

bool Box::Inside(const Box& other) const {
  return left >= other.left && right <= other.right && top >= other.top && bottom <= other.bottom;
}

std::vector<std::string> WrapText(const std::string& text, double width, double fontSize,
                                  const MeasureText& measure) {
  std::vector<std::string> lines;
  std::string line;
  auto fits = [&](const std::string& s) { return measure(s, fontSize).advance <= width; };
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    const std::string joined = line.empty() ? word : line + " " + word;
    if (fits(joined)) {
      line = joined;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    line.clear();
    // A word wider than the line is broken where it must be.
    while (!word.empty() && !fits(word)) {
      std::size_t cut = word.size();
      while (cut > 1 && !fits(word.substr(0, cut))) {
        --cut;
        while (cut > 1 && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80) --cut;
      }
      lines.push_back(word.substr(0, cut));
      word.erase(0, cut);
    }
    line = word;
  }
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

std::string RoundValueText(std::int64_t n, int mantissa, int exponent) {
  std::int64_t q = n * mantissa;
  if (q == 0) return "0";
  const bool negative = q < 0;
  std::string digits = std::to_string(negative ? -q : q);
  // Trailing zeros move into the exponent.
  while (digits.size() > 1 && digits.back() == '0') {
    digits.pop_back();
    ++exponent;
  }
  const int length = static_cast<int>(digits.size());
  std::string fixed(negative ? "-" : "");
  if (exponent >= 0) {
    fixed.append(digits).append(static_cast<std::size_t>(exponent), '0');
  } else if (-exponent < length) {
    const auto point = static_cast<std::size_t>(length + exponent);
    fixed.append(digits, 0, point).append(1, '.').append(digits, point);
  } else {
    fixed.append("0.").append(static_cast<std::size_t>(-exponent - length), '0').append(digits);
  }
  if (fixed.size() <= 10) return fixed;
  if (length > 7) return {};
  const int power = exponent + length - 1;
  std::string scientific(negative ? "-" : "");
  scientific.append(1, digits[0]);
  if (length > 1) scientific.append(1, '.').append(digits, 1);
  scientific.append(power < 0 ? "e-" : "e+");
  if (std::abs(power) < 10) scientific.append(1, '0');
  return scientific.append(std::to_string(std::abs(power)));
}

namespace {

// What every part of one layout reads: the content, the sizes at this width and the measures
// that follow from them.
struct Frame {
  const PlotContent& content;
  const MeasureText& measure;
  int width;
  Sizes s;
  double em, lw, textHeight;
  double lonExtent, latExtent;
  bool anyLegend;      // some panel shows the legend: both columns keep its room
  double legendWidth;  // the swatch and the legend's text
  double barColumn;    // the colour bar with its ticks and labels
};

Frame FrameFor(const PlotContent& content, int width, const MeasureText& measure) {
  const Sizes s = SizesFor(width);
  const double em = s.em;
  const double lw = s.lineWidth;
  const bool anyLegend = content.panels[0].anyNotANumber || content.panels[1].anyNotANumber;
  const double legendWidth = 1.4 * em + measure(content.legend, em).advance;
  const double barColumn =
      std::max({s.barWidth + lw + s.tickLength + s.pad + WidestValueText(em, measure),
                measure(content.unit, em).advance, anyLegend ? legendWidth : 0.0});
  return {content,
          measure,
          width,
          s,
          em,
          lw,
          TextHeight(em, measure),
          content.east - content.west,
          content.north - content.south,
          anyLegend,
          legendWidth,
          barColumn};
}

// The title: the identifications, then the caption, each wrapped to the width. Returns the top
// of the columns below it.
double PlaceTitle(const Frame& f, PlotLayout& layout) {
  const double em = f.em;
  const double textWidth = f.width - 2 * f.s.margin;
  double y = f.s.margin;
  for (const std::string& identification : f.content.identifications) {
    y = PlaceLines(layout.texts, TextRole::kTitle, -1, identification, kTitleSize * em, f.s.margin,
                   textWidth, y, f.measure);
  }
  y = PlaceLines(layout.texts, TextRole::kCaption, -1, f.content.caption, em, f.s.margin, textWidth,
                 y + 0.2 * em, f.measure);
  return y + 0.8 * em;
}

// The columns: latitude labels and ticks, the cells, the colour bar with its ticks and labels;
// side by side or one above the other.
struct Columns {
  double room = 0;  // the width the cells had room for
  double latitudeLabels = 0;
  int pw = 0, ph = 0;  // the cells
  double usedColumn = 0;
  double firstLeft = 0;
  bool stacked = false;
};

// The cells' width and height in a column of this width: as wide as the column leaves room for
// (returned) unless the height limit makes them narrower.
double PanelSize(const Frame& f, double columnWidth, double latitudeLabels, int& pw, int& ph) {
  const Sizes& s = f.s;
  const double room =
      columnWidth - latitudeLabels - s.pad - s.tickLength - 2 * f.lw - s.barGap - f.barColumn;
  pw = std::max(1, static_cast<int>(std::floor(room)));
  double height = pw * f.latExtent / f.lonExtent;
  // A very tall window is drawn at most twice as tall as the picture is wide, narrower to keep
  // its aspect.
  if (height > 2.0 * f.width) {
    height = 2.0 * f.width;
    pw = std::max(1, static_cast<int>(std::lround(height * f.lonExtent / f.latExtent)));
  }
  ph = std::max(1, static_cast<int>(std::lround(height)));
  return room;
}

Columns ChooseColumns(const Frame& f) {
  const Sizes& s = f.s;
  const double sideColumn = (f.width - 2 * s.margin - s.columnGap) / 2;
  const double fullColumn = f.width - 2 * s.margin;
  Columns c;
  // The latitude labels take the room of the widest label of any step that can be chosen at
  // the height the cells have without them.
  auto roomWithLabels = [&](double columnWidth) {
    PanelSize(f, columnWidth, 0, c.pw, c.ph);
    c.latitudeLabels = WidestLatitudeLabel(f.content.south, f.content.north, c.ph, 2 * f.textHeight,
                                           f.em, f.measure);
    return PanelSize(f, columnWidth, c.latitudeLabels, c.pw, c.ph);
  };
  c.room = roomWithLabels(sideColumn);
  c.stacked = f.content.panelCount == 1 || f.lonExtent >= kStackingAspect * f.latExtent ||
              c.room < kLeastSideBySideWidth * f.em;
  if (c.stacked) c.room = roomWithLabels(fullColumn);

  c.usedColumn = c.latitudeLabels + s.pad + s.tickLength + 2 * f.lw + c.pw + s.barGap + f.barColumn;
  const double used = c.stacked ? c.usedColumn : 2 * c.usedColumn + s.columnGap;
  c.firstLeft = s.margin + std::max(0.0, (f.width - 2 * s.margin - used) / 2);
  return c;
}

// The ticks of one panel's three axes: longitudes below the cells, latitudes left of them, the
// colour bar's values right of the bar. Adds their marks and labels to the layout; false when
// one of them has no label.
bool PlaceTicks(const Frame& f, int panel, double columnLeft, double columnRight, double labelTop,
                PlotLayout& layout) {
  const PlotContent& content = f.content;
  const MeasureText& measure = f.measure;
  const Sizes& s = f.s;
  const double em = f.em, lw = f.lw, textHeight = f.textHeight;
  PanelLayout& p = layout.panels[panel];
  const int pw = p.width, ph = p.height;
  const double cellsBottom = p.top + ph;
  const TextSize sample = measure("0", em);

  // Latitudes left of the cells, right-aligned, centred on their ticks, between the panel's
  // title and the longitudes' labels.
  const double labelRight = p.left - lw - s.tickLength - s.pad;
  auto middleBaseline = [&](double at) { return at + (sample.ascent - sample.descent) / 2; };
  const double latitudesTop = p.top - lw - s.pad - textHeight / 2;
  const Ticks lat = ChooseTicks(
      content.south, content.north, ph, 2 * textHeight, true,
      [&](double v) { return p.top + (content.north - v) * ph / f.latExtent; },
      [&](std::int64_t n, int mantissa, int exponent, double at) {
        std::string text = DegreesText(RoundValue(n, mantissa, exponent), true);
        const double advance = measure(text, em).advance;
        return std::optional<PlacedText>(Place(TextRole::kLatitudeTick, panel, text, em,
                                               labelRight - advance, middleBaseline(at), measure));
      },
      [&](PlacedText& t, double at) { return MoveInto(t, false, latitudesTop, labelTop, at); },
      [&](const std::vector<PlacedText>& labels) {
        return SpacedAlong(labels, false, kLatitudeLabelGap * textHeight);
      });
  // Longitudes below the cells, centred on their ticks (those at the ends moved inwards as far
  // as their ticks allow), across the column, clear of the latitudes' labels.
  const double labelBaseline = labelTop + sample.ascent;
  const Ticks lon = ChooseTicks(
      content.west, content.east, pw, 2 * em, true,
      [&](double v) { return p.left + (v - content.west) * pw / f.lonExtent; },
      [&](std::int64_t n, int mantissa, int exponent, double x) {
        std::string text = DegreesText(RoundValue(n, mantissa, exponent), false);
        const double advance = measure(text, em).advance;
        return std::optional<PlacedText>(Place(TextRole::kLongitudeTick, panel, text, em,
                                               x - advance / 2, labelBaseline, measure));
      },
      [&](PlacedText& t, double x) {
        if (!MoveInto(t, true, columnLeft, columnRight, x)) return false;
        const Box clear{t.box.left - s.pad, t.box.top, t.box.right + s.pad, t.box.bottom};
        return std::none_of(lat.labels.begin(), lat.labels.end(),
                            [&](const PlacedText& l) { return l.box.Overlaps(clear); });
      },
      [&](const std::vector<PlacedText>& labels) {
        return SpacedAlong(labels, true, kLongitudeLabelGap * em);
      });
  // The colour bar's values: round ones from the minimum at the bottom to the maximum at the
  // top; a constant field and a panel without numbers have one label at the middle.
  const PanelRange& range = content.panels[panel];
  const double barLabelLeft = p.bar.right + lw + s.tickLength + s.pad;
  Ticks bar;
  if (range.anyNumber && range.maximum > range.minimum) {
    const double low = range.minimum;
    const double high = range.maximum;
    bar = ChooseTicks(
        low, high, ph, 2 * textHeight, false,
        [&](double v) { return cellsBottom - (v - low) / (high - low) * ph; },
        [&](std::int64_t n, int mantissa, int exponent, double at) {
          std::string text = RoundValueText(n, mantissa, exponent);
          if (text.empty()) return std::optional<PlacedText>();
          return std::optional<PlacedText>(Place(TextRole::kBarTick, panel, text, em, barLabelLeft,
                                                 middleBaseline(at), measure));
        },
        [](PlacedText&, double) { return true; },
        [&](const std::vector<PlacedText>& labels) {
          return SpacedAlong(labels, false, textHeight);
        });
  }
  if (bar.labels.empty()) {
    // A constant field, a panel without numbers, and a range too narrow for round labels.
    char text[32] = "-";
    if (range.anyNumber) {
      std::snprintf(text, sizeof text, "%.7g",
                    (static_cast<double>(range.minimum) + range.maximum) / 2);
    }
    const double middle = p.top + ph / 2.0;
    bar.positions = {middle};
    bar.labels = {
        Place(TextRole::kBarTick, panel, text, em, barLabelLeft, middleBaseline(middle), measure)};
  }
  for (const double x : lon.positions) {
    layout.ticks.push_back({x, cellsBottom + lw, x, cellsBottom + lw + s.tickLength});
  }
  for (const double at : lat.positions) {
    layout.ticks.push_back({p.left - lw - s.tickLength, at, p.left - lw, at});
  }
  for (const double at : bar.positions) {
    layout.ticks.push_back({p.bar.right + lw, at, p.bar.right + lw + s.tickLength, at});
  }
  for (const Ticks* t : {&lon, &lat, static_cast<const Ticks*>(&bar)}) {
    layout.texts.insert(layout.texts.end(), t->labels.begin(), t->labels.end());
  }
  return !lon.labels.empty() && !lat.labels.empty() && !bar.labels.empty();
}

// The outlines of a set's sub-grids over one panel's cells (none where it is the cells' own
// frame), each with its name inside its top left corner, or just above it where the outline is
// too small to hold it, or below it where another name stands there; kept on the cells.
void PlaceOutlines(const Frame& f, int panel, PlotLayout& layout) {
  PanelLayout& p = layout.panels[panel];
  const Box cells{static_cast<double>(p.left), static_cast<double>(p.top),
                  static_cast<double>(p.left + p.width), static_cast<double>(p.top + p.height)};
  const double fontSize = 0.85 * f.em;
  const double pad = f.s.pad;
  std::vector<Box> names;
  for (const SubGridOutline& o : f.content.outlines) {
    const auto x = [&](double lon) {
      return std::clamp(cells.left + (lon - f.content.west) * p.width / f.lonExtent, cells.left,
                        cells.right);
    };
    const auto y = [&](double lat) {
      return std::clamp(cells.top + (f.content.north - lat) * p.height / f.latExtent, cells.top,
                        cells.bottom);
    };
    const Box outline{std::round(x(o.west)), std::round(y(o.north)), std::round(x(o.east)),
                      std::round(y(o.south))};
    if (outline.left > cells.left || outline.top > cells.top || outline.right < cells.right ||
        outline.bottom < cells.bottom) {
      p.outlines.push_back(outline);
    }
    const TextSize size = f.measure(o.name, fontSize);
    const double width = std::max(size.advance, size.inkRight) - std::min(0.0, size.inkLeft);
    const double height = size.ascent + size.descent;
    // Kept on the cells as far as they are wide and tall enough to hold it (else from their top
    // left corner).
    const auto within = [](double v, double low, double high) {
      return std::max(low, std::min(v, high));
    };
    const double left = within(outline.left + pad, cells.left, cells.right - width);
    const bool inside = outline.right - outline.left >= width + 3 * pad &&
                        outline.bottom - outline.top >= 3 * height;
    const double above = inside ? outline.top + pad : outline.top - pad - height;
    const double below = inside ? outline.bottom - pad - height : outline.bottom + pad;
    PlacedText name{};
    for (const double top : {above, below}) {
      name = Place(TextRole::kSubGridName, panel, o.name, fontSize, left,
                   within(top, cells.top, cells.bottom - height) + size.ascent, f.measure);
      if (std::none_of(names.begin(), names.end(),
                       [&](const Box& b) { return b.Overlaps(name.box); })) {
        break;
      }
    }
    names.push_back(name.box);
    layout.texts.push_back(std::move(name));
  }
}

// One panel's column from `columnTop`: its title, cells, bar, ticks, unit and legend. Returns
// the bottom of the column; `allTicks` turns false when an axis or bar has no label.
double PlacePanel(const Frame& f, const Columns& c, int panel, double columnTop, bool& allTicks,
                  PlotLayout& layout) {
  const Sizes& s = f.s;
  const double em = f.em, lw = f.lw, textHeight = f.textHeight;
  const int place = c.stacked ? 0 : panel;
  const double columnLeft = c.firstLeft + place * (c.usedColumn + s.columnGap);
  const double columnRight = columnLeft + c.usedColumn;
  PanelLayout& p = layout.panels[panel];
  p.width = c.pw;
  p.height = c.ph;
  p.left = static_cast<int>(std::ceil(columnLeft + c.latitudeLabels + s.pad + s.tickLength + lw));

  // The panels' titles stand above the cells; both panels of a row start at the same height.
  double headerBottom = columnTop;
  for (int other = 0; other < 2; ++other) {
    if (!c.stacked || other == panel) {
      std::vector<PlacedText> header;
      headerBottom =
          std::max(headerBottom, PlaceLines(header, TextRole::kPanelTitle, other,
                                            f.content.panelTitles[other], kPanelTitleSize * em,
                                            p.left, columnRight - p.left, columnTop, f.measure));
      if (other == panel) layout.texts.insert(layout.texts.end(), header.begin(), header.end());
    }
  }
  p.top = static_cast<int>(std::ceil(headerBottom + 0.5 * textHeight + s.pad + lw));
  const double cellsBottom = p.top + c.ph;
  const double cellsRight = p.left + c.pw;
  const double barLeft = std::ceil(cellsRight + lw + s.barGap);
  p.bar = {barLeft, static_cast<double>(p.top), barLeft + s.barWidth, cellsBottom};

  PlaceOutlines(f, panel, layout);
  const double labelTop = cellsBottom + lw + s.tickLength + s.pad;
  allTicks = PlaceTicks(f, panel, columnLeft, columnRight, labelTop, layout) && allTicks;

  // Below the colour bar its unit, on a line of its own under the longitudes' labels (which may
  // reach under the bar), and under that the grey of NaN and infinite nodes.
  const TextSize sample = f.measure("0", em);
  const double unitTop = labelTop + textHeight + s.pad;
  layout.texts.push_back(Place(TextRole::kBarUnit, panel, f.content.unit, em, barLeft,
                               unitTop + sample.ascent, f.measure));
  double columnBottom = unitTop + textHeight;
  if (f.anyLegend) {
    const double legendTop = columnBottom + s.pad;
    if (f.content.panels[panel].anyNotANumber) {
      p.swatch = {barLeft, legendTop + 0.15 * textHeight, barLeft + em,
                  legendTop + 0.85 * textHeight};
      layout.texts.push_back(Place(TextRole::kLegend, panel, f.content.legend, em,
                                   barLeft + 1.4 * em, legendTop + sample.ascent, f.measure));
    }
    columnBottom = legendTop + textHeight;
  }
  return columnBottom;
}

// Whether the layout holds: every text inside the picture, none over another or over the cells
// and bars.
bool NothingOverlaps(const PlotLayout& layout) {
  const double lw = layout.lineWidth;
  const Box picture{0, 0, static_cast<double>(layout.width), static_cast<double>(layout.height)};
  std::vector<Box> boxes;
  for (int panel = 0; panel < layout.panelCount; ++panel) {
    const PanelLayout& p = layout.panels[panel];
    boxes.push_back({p.left - lw, p.top - lw, p.left + p.width + lw, p.top + p.height + lw});
    boxes.push_back({p.bar.left - lw, p.bar.top - lw, p.bar.right + lw, p.bar.bottom + lw});
  }
  for (const PlacedText& t : layout.texts) {
    // A sub-grid's name stands on the cells, inside the picture.
    if (t.role == TextRole::kSubGridName) {
      if (!t.box.Inside(picture)) return false;
      continue;
    }
    boxes.push_back(t.box);
  }
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    if (!boxes[i].Inside(picture)) return false;
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      if (boxes[i].Overlaps(boxes[j])) return false;
    }
  }
  return true;
}

}  // namespace

PlotLayout ComputePlotLayout(const PlotContent& content, int width, const MeasureText& measure) {
  PlotLayout layout;
  layout.width = width;
  // A window without extent (or a content not made from a grid) has nothing to lay out.
  for (const double extent : {content.east - content.west, content.north - content.south}) {
    if (!(extent > 0) || !std::isfinite(extent)) return layout;
  }
  const Frame f = FrameFor(content, width, measure);
  layout.lineWidth = f.lw;
  for (const std::string& identification : content.identifications) {
    layout.title += (layout.title.empty() ? "" : "\n") + identification;
  }
  layout.description = content.caption;
  const double columnsTop = PlaceTitle(f, layout);
  const Columns c = ChooseColumns(f);
  layout.stacked = c.stacked;
  layout.panelCount = content.panelCount;

  double columnTop = columnsTop;
  bool allTicks = true;
  for (int panel = 0; panel < content.panelCount; ++panel) {
    const double columnBottom = PlacePanel(f, c, panel, columnTop, allTicks, layout);
    if (c.stacked || panel == 1) {
      layout.height =
          std::max(layout.height, static_cast<int>(std::ceil(columnBottom + f.s.margin)));
    }
    if (c.stacked) columnTop = columnBottom + f.s.columnGap;
  }
  // The cells wide enough to be seen, every axis and bar labelled, and nothing overlapping.
  layout.holds = allTicks && c.room >= kLeastPanelWidth * f.em && NothingOverlaps(layout);
  return layout;
}

int SmallestPlotWidth(const PlotContent& content, const MeasureText& measure) {
  if (!ComputePlotLayout(content, kLargestPlotWidth, measure).holds) return kLargestPlotWidth + 1;
  int fails = 1;  // below any text
  int holds = kLargestPlotWidth;
  while (holds - fails > 1) {
    const int middle = fails + (holds - fails) / 2;
    (ComputePlotLayout(content, middle, measure).holds ? holds : fails) = middle;
  }
  return holds;
}

}  // namespace kestov
