/*
 * Reads a grid written as plain text, one node to a line in any order, and serves it from memory.
 * ParseNodeColumns turns the list of column words into a layout; ReadNodeText then walks the same
 * text several times through ForEachNodeLine: to check the fields and find the finest decimals, to
 * collect positions and find both axes, to name a missing node when there are too few lines, or
 * else to fill the arrays. Positions stay scaled integers until the lattice is settled, so its
 * tests need no tolerance. Later passes dereference parsed fields unchecked and rely on the first
 * pass.
 */
#include "gridfiles/NodeText.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "textrec/Utf8Text.hpp"

namespace kestov {
namespace {

constexpr int kMaxDigits = 18;  // of a position: its decimal digits fit a 64-bit integer

// A position as its text gives it: mantissa x 10^-digits.
struct Decimal {
  // Carries the sign, and trailing zeros count: "-1.50" is held as -150 with 2 digits.
  std::int64_t mantissa = 0;
  int digits = 0;  // after the decimal point
};

// Plain decimal text: an optional sign, digits with an optional decimal point (no exponent).
std::optional<Decimal> ParseDecimal(std::string_view text) {
  std::size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  Decimal d;
  int significant = 0;
  bool point = false;
  bool anyDigit = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    anyDigit = true;
    if (point) ++d.digits;
    // Leading zeros take no room in the mantissa, so they do not count as significant, though
    // those after the point still count as decimals: "0.05" becomes 5 with 2 digits.
    if (d.mantissa == 0 && c == '0') continue;
    // Tested before the multiplication: 18 digits stay below 10^18, which 64 bits hold, so neither
    // the next line nor the later change of sign can overflow.
    if (++significant > kMaxDigits || d.digits > kMaxDigits) return std::nullopt;
    d.mantissa = d.mantissa * 10 + (c - '0');
  }
  // Refuses text without a digit, such as "-" or ".", and a zero with too many decimals, which the
  // loop lets by because it skips leading zeros.
  if (!anyDigit || d.digits > kMaxDigits) return std::nullopt;
  if (negative) d.mantissa = -d.mantissa;
  return d;
}

// `d` as a whole number of 10^-scale (scale >= d.digits); nothing when 64 bits do not hold it.
std::optional<std::int64_t> Scaled(const Decimal& d, int scale) {
  std::int64_t v = d.mantissa;
  for (int k = d.digits; k < scale; ++k) {
    // The limit is compared before multiplying, since signed overflow is undefined. With d = 451 x
    // 10^-1 and scale 3 the loop runs twice and gives 45100.
    if (v > std::numeric_limits<std::int64_t>::max() / 10 ||
        v < std::numeric_limits<std::int64_t>::min() / 10) {
      return std::nullopt;
    }
    v *= 10;
  }
  return v;
}

// The decimal text of v x 10^-scale: "-45.05".
std::string DecimalText(std::int64_t v, int scale) {
  const bool negative = v < 0;
  std::string digits = std::to_string(v);
  if (negative) digits.erase(0, 1);
  if (scale > 0) {
    // Pads so that at least one digit stands before the point: -5 at scale 2 goes from "5" to
    // "005", then "0.05", and gets its sign back last.
    if (digits.size() <= static_cast<std::size_t>(scale)) {
      digits.insert(0, static_cast<std::size_t>(scale) + 1 - digits.size(), '0');
    }
    digits.insert(digits.size() - static_cast<std::size_t>(scale), ".");
  }
  return negative ? "-" + digits : digits;
}

// True when |d| <= 90.
bool WithinRightAngle(const Decimal& d) {
  // Compares in integers, so no rounding can pull a latitude just past the pole back to it: 90.00
  // is 9000 with unit 100, quotient 90 and remainder 0, and passes; 90.01 leaves remainder 1 and
  // fails. At most 18 digits keep the unit within 64 bits.
  std::int64_t unit = 1;
  for (int k = 0; k < d.digits; ++k) unit *= 10;
  const std::int64_t whole = (d.mantissa < 0 ? -d.mantissa : d.mantissa);
  return whole / unit < 90 || (whole / unit == 90 && whole % unit == 0);
}

// The 64-bit real nearest v x 10^-scale.
double NearestDouble(std::int64_t v, int scale) {
  // Going through text such as "4505e-2" rounds once, in from_chars. Converting v to a real and
  // then dividing could round twice when v has more digits than a double holds.
  const std::string text = std::to_string(v) + "e-" + std::to_string(scale);
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Reads a shift or an accuracy as a finite 32-bit real, exponent allowed. A leading plus is
// removed because from_chars does not take one; the whole field must be used up, so "1.5x" is
// refused, and isfinite turns away the "inf" and "nan" that from_chars accepts.
std::optional<float> ParseValue(std::string_view text) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  float value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// These words serve twice: ParseNodeColumns matches the user's list against them and the messages
// print them, so changing one changes what is accepted.
const char* ColumnWord(NodeColumn c) {
  switch (c) {
    case NodeColumn::kLat:
      return "lat";
    case NodeColumn::kLon:
      return "lon";
    case NodeColumn::kDlat:
      return "dlat";
    case NodeColumn::kDlon:
      return "dlon";
    case NodeColumn::kDlatAccuracy:
      return "dlat_acc";
    case NodeColumn::kDlonAccuracy:
      return "dlon_acc";
    case NodeColumn::kSkip:
      break;
  }
  return "-";
}

// Leaves out kSkip, whose word "-" is matched apart because it may be repeated.
constexpr std::array kNamedColumns = {NodeColumn::kLat,          NodeColumn::kLon,
                                      NodeColumn::kDlat,         NodeColumn::kDlon,
                                      NodeColumn::kDlatAccuracy, NodeColumn::kDlonAccuracy};

// A run of separators counts as one, so "1,,2" holds two fields and an empty column cannot be
// marked by commas alone. The carriage return is included so that lines ending in CR LF read like
// the others.
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; }

// The lines of the text with their fields, comments and blank lines left out. `visit` returns
// an empty string to go on, else the reason the text is refused (said with its line).
template <typename Visit>
std::string ForEachNodeLine(std::string_view text, std::size_t expected, Visit&& visit) {
  // The fields are views into `text`, and the vector is reused for each line, so a visitor must
  // copy whatever it wants to keep.
  std::vector<std::string_view> fields;
  std::int64_t number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // Counts blank and comment lines too, so that the number in a message is the line's place in
    // the file.
    ++number;
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) {
      line = line.substr(0, hash);
    }
    fields.clear();
    std::size_t at = 0;
    while (at < line.size()) {
      while (at < line.size() && IsSeparator(line[at])) ++at;
      std::size_t stop = at;
      while (stop < line.size() && !IsSeparator(line[stop])) ++stop;
      if (stop > at) fields.push_back(line.substr(at, stop - at));
      at = stop;
    }
    if (fields.empty()) continue;
    std::string why;
    // Runs in every pass, so a visitor may index its fields by the positions of the layout's
    // columns.
    if (fields.size() != expected) {
      why = std::to_string(fields.size()) + (fields.size() == 1 ? " field" : " fields") +
            ", where --columns names " + std::to_string(expected);
    } else {
      why = visit(number, std::span<const std::string_view>(fields));
    }
    if (!why.empty()) return "line " + std::to_string(number) + ": " + why;
  }
  return {};
}

// The lattice of one axis found from the scaled positions of every node.
struct Axis {
  std::int64_t first = 0;    // the least position, in 10^-scale
  std::int64_t spacing = 0;  // in 10^-scale
  std::int64_t count = 0;    // nodes from the least position to the greatest
};

// The spacing is the commonest difference of neighbouring positions (the least of those as
// common), so that one node off the lattice does not set it. Refuses an axis of one position.
std::string FindAxis(std::vector<std::int64_t>& positions, const char* what, Axis& axis) {
  // Sorting and dropping repeats leaves strictly rising positions, so every step below is positive
  // and can serve as a divisor.
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  if (positions.size() < 2) {
    return std::string("every node has the same ") + what + ": a grid needs two " +
           (std::string_view(what) == "latitude" ? "rows" : "columns") + " of nodes at least";
  }
  std::vector<std::int64_t> steps(positions.size() - 1);
  for (std::size_t k = 1; k < positions.size(); ++k) steps[k - 1] = positions[k] - positions[k - 1];
  std::sort(steps.begin(), steps.end());
  // Equal steps lie side by side after the sort, so each run is one candidate. The strict
  // comparison keeps the smaller step on a tie. Positions 0, 5, 10, 20 give steps 5, 5, 10:
  // spacing 5 and count 20 / 5 + 1 = 5, with the position 15 counted although no node has it.
  std::int64_t best = steps[0];
  std::size_t bestRun = 0;
  for (std::size_t k = 0; k < steps.size();) {
    std::size_t run = 1;
    while (k + run < steps.size() && steps[k + run] == steps[k]) ++run;
    if (run > bestRun) {
      best = steps[k];
      bestRun = run;
    }
    k += run;
  }
  axis.first = positions.front();
  axis.spacing = best;
  // The division drops a remainder when the last position is off the lattice: 0, 10, 20, 25 gives
  // spacing 10 and count 3. The node at 25 is refused later by its own remainder, before an index
  // is made from it.
  axis.count = (positions.back() - positions.front()) / best + 1;
  return {};
}

// Holds the whole grid in memory in one array for each component, with the single sub-grid that a
// text can give. The accuracy arrays are empty when the text has no such columns.
class NodeTextGrid final : public ShiftGridFile {
 public:
  NodeTextGrid(SubGridFacts grid, std::vector<float> lat, std::vector<float> lon,
               std::vector<float> latAccuracy, std::vector<float> lonAccuracy)
      : lat_(std::move(lat)),
        lon_(std::move(lon)),
        latAccuracy_(std::move(latAccuracy)),
        lonAccuracy_(std::move(lonAccuracy)) {
    facts_.form = GridFileForm::kText;
    facts_.subGrids.push_back(std::move(grid));
  }

  // `row` is 0-based from the south, and the sub-grid index is ignored as there is one. An empty
  // output span means that the caller does not want that component; a component not held is filled
  // with -1, unknown. Nothing is read from a file here, so the result is true.
  bool ReadRow(std::size_t, std::int64_t row, const ShiftRow& out) override {
    const auto columns = static_cast<std::size_t>(facts_.subGrids[0].columns);
    const std::size_t first = static_cast<std::size_t>(row) * columns;
    const auto copy = [&](const std::vector<float>& from, std::span<float> to) {
      if (to.empty()) return;
      if (from.empty()) {
        std::fill(to.begin(), to.end(), -1.0f);
      } else {
        std::copy_n(from.begin() + static_cast<std::ptrdiff_t>(first), columns, to.begin());
      }
    };
    copy(lat_, out.lat);
    copy(lon_, out.lon);
    copy(latAccuracy_, out.latAccuracy);
    copy(lonAccuracy_, out.lonAccuracy);
    return true;
  }

 private:
  std::vector<float> lat_, lon_, latAccuracy_, lonAccuracy_;  // row by row from the south
};

}  // namespace

// Returns the reason for a refusal, or an empty string. The list is built aside and moved into
// `columns` at the end, so a refused text leaves the caller's list as it was.
std::string ParseNodeColumns(std::string_view text, std::vector<NodeColumn>& columns) {
  std::vector<NodeColumn> read;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    const std::string_view word = text.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    // An empty word, as from "lat,,lon" or a trailing comma, matches nothing and is refused below.
    NodeColumn column = NodeColumn::kSkip;
    bool known = word == "-";
    for (const NodeColumn c : kNamedColumns) {
      if (word == ColumnWord(c)) {
        column = c;
        known = true;
      }
    }
    if (!known) {
      return "'" + std::string(word) +
             "' is no column (lat, lon, dlat, dlon, dlat_acc, dlon_acc, or - for one not read)";
    }
    if (column != NodeColumn::kSkip && std::count(read.begin(), read.end(), column) > 0) {
      return std::string(ColumnWord(column)) + " is named twice";
    }
    read.push_back(column);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  for (const NodeColumn c :
       {NodeColumn::kLat, NodeColumn::kLon, NodeColumn::kDlat, NodeColumn::kDlon}) {
    if (std::count(read.begin(), read.end(), c) == 0) {
      return std::string(ColumnWord(c)) + " is not named (lat, lon, dlat and dlon are needed)";
    }
  }
  // Repeats were refused above, so each count is 0 or 1 and they differ just when one of the two
  // is missing.
  if (std::count(read.begin(), read.end(), NodeColumn::kDlatAccuracy) !=
      std::count(read.begin(), read.end(), NodeColumn::kDlonAccuracy)) {
    return "dlat_acc and dlon_acc are named both or neither";
  }
  columns = std::move(read);
  return {};
}

// Gives either a file or an error text. `layout.columns` must name lat and lon, as a list accepted
// by ParseNodeColumns does. The values are copied into the returned grid, which keeps no reference
// to `bytes` or `layout`.
OpenedGridFile ReadNodeText(ByteSource& bytes, const NodeTextLayout& layout) {
  OpenedGridFile opened;
  std::string text(static_cast<std::size_t>(std::max<std::int64_t>(bytes.Size(), 0)), '\0');
  if (!bytes.ReadAt(
          0, std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(text.data()), text.size()))) {
    opened.error = "it cannot be read";
    return opened;
  }
  const std::vector<NodeColumn>& columns = layout.columns;
  // One of the two is enough to look for, since ParseNodeColumns takes both or neither.
  const bool accuracies = std::count(columns.begin(), columns.end(), NodeColumn::kDlatAccuracy) > 0;
  // A column that is absent gives columns.size(), past the end of a line's fields; it is therefore
  // asked just for the two that must be there.
  const auto fieldOf = [&](NodeColumn c) {
    return static_cast<std::size_t>(std::find(columns.begin(), columns.end(), c) - columns.begin());
  };
  const std::size_t latField = fieldOf(NodeColumn::kLat);
  const std::size_t lonField = fieldOf(NodeColumn::kLon);

  // First pass: every field read, the decimals of the positions counted.
  int latScale = 0, lonScale = 0;
  std::int64_t nodes = 0;
  std::string why = ForEachNodeLine(
      text, columns.size(),
      [&](std::int64_t, std::span<const std::string_view> fields) -> std::string {
        for (std::size_t f = 0; f < fields.size(); ++f) {
          // A field that passes here parses again in the same way later, which is what lets the
          // later passes dereference ParseDecimal and ParseValue without a test.
          const NodeColumn c = columns[f];
          if (c == NodeColumn::kSkip) continue;
          if (c == NodeColumn::kLat || c == NodeColumn::kLon) {
            const std::optional<Decimal> d = ParseDecimal(fields[f]);
            if (!d) {
              return "the " + std::string(c == NodeColumn::kLat ? "latitude " : "longitude ") +
                     QuotedBytes(fields[f]) + " is not a decimal number of degrees (at most " +
                     std::to_string(kMaxDigits) + " digits)";
            }
            if (c == NodeColumn::kLat && !WithinRightAngle(*d)) {
              return "the latitude " + QuotedBytes(fields[f]) + " is not within -90..90 degrees";
            }
            (c == NodeColumn::kLat ? latScale : lonScale) =
                std::max(c == NodeColumn::kLat ? latScale : lonScale, d->digits);
          } else if (!ParseValue(fields[f])) {
            return "the " + std::string(ColumnWord(c)) + " " + QuotedBytes(fields[f]) +
                   " is not a finite number";
          }
        }
        ++nodes;
        return {};
      });
  if (why.empty() && nodes == 0) why = "it holds no line of a node";
  if (!why.empty()) {
    opened.error = why;
    return opened;
  }

  // The longitudes east-positive, as whole numbers of the finest decimal given.
  const auto positions = [&](std::span<const std::string_view> fields, std::int64_t& lat,
                             std::int64_t& lon) -> std::string {
    // Every position of an axis is brought to the same scale: with 45.05 in the file, 45.1 becomes
    // 4510 beside 4505, and their difference is exactly 5. Latitudes and longitudes have scales of
    // their own.
    const std::optional<std::int64_t> y = Scaled(*ParseDecimal(fields[latField]), latScale);
    const std::optional<std::int64_t> x = Scaled(*ParseDecimal(fields[lonField]), lonScale);
    if (!y || !x) {
      return "its position has more digits than 64 bits hold at the finest decimal of the file";
    }
    lat = *y;
    // Negating a west-positive longitude makes the least value the western edge, so that columns
    // run west to east in both conventions. The limits in Scaled keep the value clear of the one
    // integer that has no opposite.
    lon = layout.eastPositive ? *x : -*x;
    return {};
  };
  std::vector<std::int64_t> lats, lons;
  lats.reserve(static_cast<std::size_t>(nodes));
  lons.reserve(static_cast<std::size_t>(nodes));
  why = ForEachNodeLine(text, columns.size(),
                        [&](std::int64_t, std::span<const std::string_view> fields) {
                          std::int64_t y = 0, x = 0;
                          std::string problem = positions(fields, y, x);
                          lats.push_back(y);
                          lons.push_back(x);
                          return problem;
                        });
  Axis rows, cols;
  // Each step runs only while no reason has been set, so the first problem found is the one
  // reported. FindAxis also reorders its vector, so the link between a position and its line is
  // gone afterwards.
  if (why.empty()) why = FindAxis(lats, "latitude", rows);
  if (why.empty()) why = FindAxis(lons, "longitude", cols);
  if (!why.empty()) {
    opened.error = why;
    return opened;
  }
  lats = {};
  lons = {};

  // A node as the file gives it: "latitude 45.05, longitude -1.1".
  const auto nodeText = [&](std::int64_t i, std::int64_t k) {
    // Held east-positive; the sign is turned back for the message, so that a west-positive file
    // sees its own 1.1 and not -1.1.
    const std::int64_t x = cols.first + k * cols.spacing;
    return "latitude " + DecimalText(rows.first + i * rows.spacing, latScale) + ", longitude " +
           DecimalText(layout.eastPositive ? x : -x, lonScale);
  };
  const std::string lattice = " (" + std::to_string(cols.count) + " x " +
                              std::to_string(rows.count) + " nodes, spacing " +
                              DecimalText(rows.spacing, latScale) + " x " +
                              DecimalText(cols.spacing, lonScale) + " degrees)";
  // Turns a line's position into its 0-based row i and column k. With first 4500 and spacing 5,
  // 4510 is row 2, while 4512 leaves remainder 2 and is refused.
  const auto place = [&](std::span<const std::string_view> fields, std::int64_t& i,
                         std::int64_t& k) -> std::string {
    std::int64_t y = 0, x = 0;
    // The result can be dropped: the second pass stopped at any line for which this fails.
    positions(fields, y, x);
    if ((y - rows.first) % rows.spacing != 0 || (x - cols.first) % cols.spacing != 0) {
      return "the node at latitude " + std::string(fields[latField]) + ", longitude " +
             std::string(fields[lonField]) + " is off the lattice found" + lattice;
    }
    i = (y - rows.first) / rows.spacing;
    k = (x - cols.first) / cols.spacing;
    return {};
  };

  // More nodes on the lattice than lines: a node that no line gives, found without taking room
  // for the whole lattice.
  const std::int64_t total =
      rows.count > nodes / cols.count + 1 ? nodes + 1 : rows.count * cols.count;
  // The total is multiplied out only when it cannot overflow; a row count above nodes / columns +
  // 1 already proves a gap, and nodes + 1 stands for it. With 6 lines and 3 columns, 3 rows give
  // 9, but 4 rows give 7. Either way the branch is taken and ends in an error, so the arrays below
  // are sized by at most the number of lines.
  if (total > nodes) {
    std::vector<std::pair<std::int64_t, std::int64_t>> given;
    why = ForEachNodeLine(text, columns.size(),
                          [&](std::int64_t, std::span<const std::string_view> fields) {
                            std::int64_t i = 0, k = 0;
                            std::string problem = place(fields, i, k);
                            given.emplace_back(i, k);
                            return problem;
                          });
    if (why.empty()) {
      // Pairs sort by row, then column, which is the order in which `next` steps through the
      // lattice.
      std::sort(given.begin(), given.end());
      std::pair<std::int64_t, std::int64_t> next{0, 0};
      for (const auto& node : given) {
        // A node beyond the expected one shows the gap; a repeated node is less than `next` and is
        // passed over. With 3 columns and (0,0), (0,0), (0,1), (1,0), the walk expects (0,2) when
        // it meets (1,0), and reports row 1, column 3. If the list runs out first, `next` is the
        // node after the last one given.
        if (node > next) break;
        if (node == next)
          next = next.second + 1 == cols.count
                     ? std::pair<std::int64_t, std::int64_t>{next.first + 1, 0}
                     : std::pair<std::int64_t, std::int64_t>{next.first, next.second + 1};
      }
      why = "no line gives the node at " + nodeText(next.first, next.second) + ", row " +
            std::to_string(next.first + 1) + ", column " + std::to_string(next.second + 1) +
            " of the lattice found" + lattice;
    }
    opened.error = why;
    return opened;
  }

  // The total may be below the number of lines; then some line repeats a node or lies off the
  // lattice, and the pass below refuses it.
  const auto count = static_cast<std::size_t>(total);
  std::vector<float> lat(count), lon(count), latAccuracy(accuracies ? count : 0),
      lonAccuracy(accuracies ? count : 0);
  std::vector<bool> filled(count);
  const float lonSign = layout.eastPositive ? -1.0f : 1.0f;  // to west-positive, exactly
  why = ForEachNodeLine(
      text, columns.size(),
      [&](std::int64_t line, std::span<const std::string_view> fields) -> std::string {
        std::int64_t i = 0, k = 0;
        if (std::string problem = place(fields, i, k); !problem.empty()) return problem;
        // Row by row from the south, the order ReadRow relies on: with 3 columns, i = 1 and k = 2
        // give 5.
        const auto n = static_cast<std::size_t>(i * cols.count + k);
        if (filled[n]) {
          // The line that gave it first, found again.
          std::int64_t first = 0;
          // No line number is kept for a node, so the text is walked again on this error path.
          // Lines before the present one have already passed `place`, so their indices hold; later
          // lines are shut out by the comparison with `line`.
          ForEachNodeLine(text, columns.size(),
                          [&](std::int64_t other, std::span<const std::string_view> f) {
                            std::int64_t oi = 0, ok = 0;
                            place(f, oi, ok);
                            if (first == 0 && other < line && oi == i && ok == k) first = other;
                            return std::string();
                          });
          return "the node at " + nodeText(i, k) + " is given again (first on line " +
                 std::to_string(first) + ")";
        }
        filled[n] = true;
        for (std::size_t f = 0; f < fields.size(); ++f) {
          // The position columns fall to the default, as `place` has already used them.
          switch (columns[f]) {
            case NodeColumn::kDlat:
              lat[n] = *ParseValue(fields[f]);
              break;
            case NodeColumn::kDlon:
              // The flag covers the shift as well as the position: in an east-positive file a dlon
              // of 0.5 is stored as -0.5.
              lon[n] = lonSign * *ParseValue(fields[f]);
              break;
            case NodeColumn::kDlatAccuracy:
              latAccuracy[n] = *ParseValue(fields[f]);
              break;
            case NodeColumn::kDlonAccuracy:
              lonAccuracy[n] = *ParseValue(fields[f]);
              break;
            default:
              break;
          }
        }
        return std::string();
      });
  if (!why.empty()) {
    opened.error = why;
    return opened;
  }
  // As many lines as nodes and none twice: every node is given.

  SubGridFacts grid;
  grid.unit = AngleUnit::kDegrees;
  grid.rows = rows.count;
  grid.columns = cols.count;
  grid.hasAccuracy = accuracies;
  if (accuracies) grid.accuracyUnit = "arc-second";  // the columns dlat_acc and dlon_acc
  grid.extent.south = NearestDouble(rows.first, latScale);
  // The far edge is worked out in integers and rounded once, without the error that adding rounded
  // spacings would bring: 4500 + 2 x 5 = 4510 at scale 2 is the double nearest 45.1.
  grid.extent.north = NearestDouble(rows.first + (rows.count - 1) * rows.spacing, latScale);
  grid.extent.west = NearestDouble(cols.first, lonScale);
  grid.extent.east = NearestDouble(cols.first + (cols.count - 1) * cols.spacing, lonScale);
  grid.extent.latStep = NearestDouble(rows.spacing, latScale);
  grid.extent.lonStep = NearestDouble(cols.spacing, lonScale);
  opened.file = std::make_unique<NodeTextGrid>(std::move(grid), std::move(lat), std::move(lon),
                                               std::move(latAccuracy), std::move(lonAccuracy));
  return opened;
}

}  // namespace kestov
