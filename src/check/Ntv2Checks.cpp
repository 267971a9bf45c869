/*
 * Walks an NTv2 file's headers straight from its bytes and collects a finding for each departure
 * from the format, so that one pass can report several. The overview block fixes the byte order
 * and the number of sub-grids; then one header after another is read into the same buffer, and the
 * GS_COUNT in it decides where the next one begins. Faults in labels, edges or names do not stop
 * the walk, but a failed read ends it with what was found so far. The closing record is looked at
 * last, and only if no count contradicted its edges.
 */
#include "check/Ntv2Checks.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "gridfiles/ByteOrder.hpp"
#include "textrec/Utf8Text.hpp"

namespace kestov {
namespace {

constexpr std::size_t kRecord = 16;
constexpr std::size_t kRecords = 11;  // in the overview and in each sub-grid's header
constexpr std::array<std::string_view, kRecords> kOverviewLabels = {
    "NUM_OREC", "NUM_SREC", "NUM_FILE", "GS_TYPE ", "VERSION ", "SYSTEM_F",
    "SYSTEM_T", "MAJOR_F ", "MINOR_F ", "MAJOR_T ", "MINOR_T "};
constexpr std::array<std::string_view, kRecords> kSubGridLabels = {
    "SUB_NAME", "PARENT  ", "CREATED ", "UPDATED ", "S_LAT   ", "N_LAT   ",
    "E_LONG  ", "W_LONG  ", "LAT_INC ", "LONG_INC", "GS_COUNT"};
// The records whose value is text: GS_TYPE to SYSTEM_T; SUB_NAME to UPDATED.
constexpr std::size_t kOverviewTexts[] = {3, 4, 5, 6};
constexpr std::size_t kSubGridTexts[] = {0, 1, 2, 3};

std::string Number(double value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// A view of eleven 16-byte records: 8 bytes of label, then 8 of value, so record 2 (from 0) has
// its value at 2 * 16 + 8 = 40. It keeps a reference to the caller's buffer, and the texts it
// hands out point into that buffer; both show new content once the buffer is read into again.
class Block {
 public:
  Block(const std::array<std::uint8_t, kRecords * kRecord>& bytes, bool big)
      : bytes_(bytes), big_(big) {}
  std::string_view Label(std::size_t n) const {
    return {reinterpret_cast<const char*>(bytes_.data() + n * kRecord), 8};
  }
  std::string_view Text(std::size_t n) const {
    return {reinterpret_cast<const char*>(bytes_.data() + n * kRecord + 8), 8};
  }
  std::uint32_t Unsigned(std::size_t n) const {
    return Uint32At(bytes_.data() + n * kRecord + 8, big_);
  }
  double Real(std::size_t n) const { return DoubleAt(bytes_.data() + n * kRecord + 8, big_); }

 private:
  const std::array<std::uint8_t, kRecords * kRecord>& bytes_;
  bool big_;
};

// Labels and texts of a block of records: each label as the format spells it, each text of
// printable ASCII padded with blanks.
void CheckLabels(const Block& block, const std::array<std::string_view, kRecords>& labels,
                 std::span<const std::size_t> texts, std::optional<std::size_t> subGrid,
                 std::vector<CheckFinding>& findings) {
  // A wrong label is a warning only: values are still taken by position, so a misspelt record is
  // read as if its label were right.
  for (std::size_t n = 0; n < kRecords; ++n) {
    // DATUM_F and DATUM_T for SYSTEM_F and SYSTEM_T: a spelling that published grids use.
    const bool variant = (labels[n] == "SYSTEM_F" && block.Label(n) == "DATUM_F ") ||
                         (labels[n] == "SYSTEM_T" && block.Label(n) == "DATUM_T ");
    if (block.Label(n) != labels[n] && !variant) {
      findings.push_back(MakeFinding(Severity::kWarning, "header", subGrid,
                                     "record " + std::to_string(n + 1) + " is labelled " +
                                         QuotedBytes(block.Label(n)) + ", not " +
                                         QuotedBytes(labels[n])));
    }
  }
  for (const std::size_t n : texts) {
    const std::string_view text = block.Text(n);
    bool printable = true;
    bool padded = true;
    bool blankSeen = false;
    for (const char c : text) {
      // Bytes from 0x80 up fail this on either kind of char: where it is signed they are negative
      // and so below 0x20, where unsigned they are above 0x7e. A NUL used as padding fails too.
      if (c < 0x20 || c > 0x7e) printable = false;
      if (c == ' ') blankSeen = true;
      if (c != ' ' && blankSeen) padded = false;
    }
    // The names of the systems are descriptive ("RGF93 v1"); a sub-grid's name and its
    // parent's, which are matched, and the other texts end at their first blank.
    const bool descriptive = labels[n] == "SYSTEM_F" || labels[n] == "SYSTEM_T";
    if (!printable || (!padded && !descriptive)) {
      findings.push_back(MakeFinding(
          Severity::kWarning, "header", subGrid,
          std::string(labels[n].substr(0, labels[n].find(' '))) + " " + QuotedBytes(text) +
              (printable ? " has text after its padding blanks"
                         : " is not printable ASCII padded with blanks")));
    }
  }
}

// A name without its trailing blanks and NULs, so that names padded either way compare equal; an
// all-blank field gives an empty name. The result still points into the record's bytes.
std::string_view TrimmedName(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::vector<CheckFinding> CheckNtv2Records(ByteSource& bytes) {
  std::vector<CheckFinding> findings;
  std::array<std::uint8_t, kRecords * kRecord> block{};
  if (!bytes.ReadAt(0, block)) {
    findings.push_back(MakeFinding(
        Severity::kError, "unreadable", std::nullopt,
        "the file ends within its overview records (" + std::to_string(bytes.Size()) + " bytes)"));
    return findings;
  }
  // NUM_OREC holds 11 in the file's byte order.
  const bool big = block[8] == 0 && block[11] == kRecords;
  // In big-endian order 11 is stored as 0, 0, 0, 11, which is what bytes 8 and 11 are tested for;
  // little-endian order puts the 11 in byte 8, and big stays false. The same order then serves
  // every sub-grid header.
  const Block overview(block, big);
  CheckLabels(overview, kOverviewLabels, kOverviewTexts, std::nullopt, findings);
  if (overview.Text(3) != "SECONDS ") {
    findings.push_back(MakeFinding(Severity::kWarning, "header", std::nullopt,
                                   "GS_TYPE is " + QuotedBytes(overview.Text(3)) +
                                       ", not 'SECONDS', the one unit PROJ reads"));
  }
  // Taken before the loop, because the first sub-grid header overwrites the buffer that overview
  // looks into.
  const std::uint32_t count = overview.Unsigned(2);
  bool miscounted = false;
  std::vector<std::string> names;
  std::int64_t at = static_cast<std::int64_t>(kRecords * kRecord);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!bytes.ReadAt(at, block)) {
      findings.push_back(MakeFinding(Severity::kError, "unreadable", i,
                                     "the file ends within the header of sub-grid " +
                                         std::to_string(i + 1) + " of " + std::to_string(count)));
      return findings;
    }
    const Block sub(block, big);
    const std::size_t before = findings.size();
    CheckLabels(sub, kSubGridLabels, kSubGridTexts, i, findings);
    const double south = sub.Real(4), north = sub.Real(5), east = sub.Real(6), west = sub.Real(7);
    const double dLat = sub.Real(8), dLon = sub.Real(9);
    const std::uint32_t nodes = sub.Unsigned(10);
    const std::string edges = "S_LAT " + Number(south) + ", N_LAT " + Number(north) + ", E_LONG " +
                              Number(east) + ", W_LONG " + Number(west);
    std::optional<std::int64_t> rows, columns;
    // The comparisons are negated so that a NaN, which compares false with everything, lands here
    // as well. Infinite edges can pass the comparisons, hence the test of their sum.
    if (!(dLat > 0) || !(dLon > 0) || !(south < north) || !(east < west) ||
        !std::isfinite(south + north + east + west)) {
      findings.push_back(MakeFinding(Severity::kError, "extent", i,
                                     edges + " with LAT_INC " + Number(dLat) + " and LONG_INC " +
                                         Number(dLon) +
                                         " enclose no lattice (longitudes positive west)"));
    } else {
      const double r = (north - south) / dLat;
      const double c = (west - east) / dLon;
      if (std::fabs(r - std::round(r)) > 1e-6 || std::fabs(c - std::round(c)) > 1e-6) {
        findings.push_back(MakeFinding(Severity::kError, "extent", i,
                                       edges + " are not a whole number of increments (LAT_INC " +
                                           Number(dLat) + ", LONG_INC " + Number(dLon) +
                                           ") apart"));
      } else if (r < 2147483647 && c < 2147483647) {
        // Nodes stand at both ends, hence the 1: edges 7200 apart at an increment of 3600 make 2
        // steps and 3 rows. With both quotients under 2147483647, rows and columns are at most
        // 2^31 and their product fits 64 bits. Beyond that both stay empty and the count is not
        // judged.
        rows = static_cast<std::int64_t>(std::round(r)) + 1;
        columns = static_cast<std::int64_t>(std::round(c)) + 1;
      }
    }
    if (rows && columns && static_cast<std::int64_t>(nodes) != *rows * *columns) {
      findings.push_back(MakeFinding(
          Severity::kError, "node-count", i,
          "GS_COUNT is " + std::to_string(nodes) + ", but its edges and " + "increments give " +
              std::to_string(*rows) + " rows x " + std::to_string(*columns) +
              " columns = " + std::to_string(*rows * *columns) + " nodes"));
    }
    // The next header is found by GS_COUNT, not by the edges, at 16 bytes a node: with 9 nodes the
    // step is 176 + 144 = 320. The cast comes before the product, which could overflow 32 bits.
    at += static_cast<std::int64_t>(kRecords * kRecord) + static_cast<std::int64_t>(nodes) * 16;
    // The sub-grid's name as its record gives it, for a file the reader may not open; its
    // parent and its name against the sub-grids before it.
    const std::string name(TrimmedName(sub.Text(0)));
    const std::string parent(TrimmedName(sub.Text(1)));
    if (std::find(names.begin(), names.end(), name) != names.end()) {
      findings.push_back(
          MakeFinding(Severity::kError, "duplicate-name", i,
                      "the name " + QuotedBytes(name) + " is that of an earlier sub-grid"));
    }
    // The sub-grid's own name is not in the list yet, so one that names itself as its parent is
    // reported, as is one whose parent comes later in the file.
    if (parent != "NONE" && std::find(names.begin(), names.end(), parent) == names.end()) {
      findings.push_back(
          MakeFinding(Severity::kError, "unknown-parent", i,
                      "its parent " + QuotedBytes(parent) +
                          " is no earlier sub-grid (PROJ takes it as a grid at the top)"));
    }
    names.push_back(name);
    // This sub-grid's findings were made before its name was at hand, some of them in CheckLabels;
    // those from index before onwards get it now.
    for (std::size_t k = before; k < findings.size(); ++k) findings[k].subGridName = name;
    miscounted =
        miscounted || (rows && columns && static_cast<std::int64_t>(nodes) != *rows * *columns);
  }
  // Where a count is wrong, the records after the nodes stand where that count puts them.
  if (miscounted) return findings;
  // One more record is read just past the last node, so this read also shows whether the nodes are
  // all there without reading them.
  std::array<std::uint8_t, kRecord> end{};
  if (!bytes.ReadAt(at, end)) {
    findings.push_back(MakeFinding(
        Severity::kError, "unreadable", std::nullopt,
        "the file ends before the nodes its headers count (" + std::to_string(bytes.Size()) +
            " bytes of " + std::to_string(at + static_cast<std::int64_t>(kRecord)) + ")"));
  } else if (std::string_view(reinterpret_cast<const char*>(end.data()), 8) != "END     ") {
    findings.push_back(MakeFinding(
        Severity::kWarning, "header", std::nullopt,
        "the record after the last sub-grid's nodes is " +
            QuotedBytes(std::string_view(reinterpret_cast<const char*>(end.data()), 8)) +
            ", not 'END'"));
  }
  return findings;
}

}  // namespace kestov
