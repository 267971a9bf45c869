/*
 * Renders the header facts and accuracy statistics of a grid file in two ways, as aligned lines of
 * text on a stream and as JSON values. Both ways draw on the same helpers, so that Samples, for
 * one, groups GeoTIFF items by sample for the text and the JSON alike. Texts taken from the file
 * pass through AsUtf8 on their way into JSON, since the library refuses to write strings that are
 * not valid UTF-8. A missing GeoTIFF description or unit becomes null in JSON, while an empty GGXF
 * field is left out.
 */
#include "cli/InfoFacts.hpp"

#include <cstdio>
#include <map>
#include <utility>

#include "cli/CommandOutput.hpp"
#include "exports/ExportCrs.hpp"
#include "gridfiles/GridFileText.hpp"
#include "textrec/Utf8Text.hpp"
#include "window/DegreesText.hpp"

namespace kestov::cli {
namespace {

// Bounds the metadata values quoted in the text lines; the JSON carries them whole.
constexpr std::size_t kMostShownBytes = 200;

// A header text as the file holds it; "(blank)" where it holds none.
std::string Field(const std::string& text) { return text.empty() ? "(blank)" : text; }

// The names of the axis fields travel with the values because the two systems of an NTv2 header
// use different ones, such as MAJOR_F and MAJOR_T.
struct Ellipsoid {
  const char* majorField;
  const char* minorField;
  double major, minor;
};

void WriteSystemLine(std::ostream& text, const std::string& label, const std::string& system,
                     const Ellipsoid& e) {
  const std::string name = EllipsoidOfAxes(e.major, e.minor);
  // The record's label as the file holds it, which the header's labels line up with.
  const std::string field = AsUtf8(label) + ":";
  // Values start at column 17: the label SYSTEM_F with its colon takes 9 bytes and gets 8 spaces.
  // A field of 17 bytes or more gets one space, and the test also keeps the unsigned subtraction
  // from wrapping round.
  text << field << std::string(field.size() < 17 ? 17 - field.size() : 1, ' ') << Field(system)
       << ", ellipsoid " << e.majorField << " " << ShortestText(e.major) << ", " << e.minorField
       << " " << ShortestText(e.minor) << " metres ("
       << (name.empty() ? std::string("no ellipsoid of PROJ's database has these axes") : name)
       << ")\n";
}

nlohmann::json EllipsoidJson(double major, double minor) {
  const std::string name = EllipsoidOfAxes(major, minor);
  // The axes are given even when no known ellipsoid has them; only the name is then null.
  return {{"major", JsonNumber(major)},
          {"minor", JsonNumber(minor)},
          {"name", name.empty() ? nlohmann::json(nullptr) : nlohmann::json(name)}};
}

// One sample of a GeoTIFF image: its DESCRIPTION and UNITTYPE, and its other items.
struct SampleItems {
  std::string description;
  std::string unit;
  std::vector<std::pair<std::string, std::string>> others;
};

std::map<int, SampleItems> Samples(const std::vector<GeoTiffMetadataItem>& items) {
  std::map<int, SampleItems> samples;
  for (const GeoTiffMetadataItem& item : items) {
    // A negative sample number marks an item of the whole image, which the callers list apart. The
    // map puts samples in the order of their numbers, and a sample without items has no entry.
    if (item.sample < 0) continue;
    SampleItems& s = samples[item.sample];
    if (item.name == "DESCRIPTION") {
      s.description = item.value;
    } else if (item.name == "UNITTYPE") {
      s.unit = item.value;
    } else {
      s.others.emplace_back(item.name, item.value);
    }
  }
  return samples;
}

std::string Item(const std::string& name, const std::string& value) {
  return AsUtf8(name) + "=" + QuotedBytes(value, kMostShownBytes);
}

// Lines under one label, the label on the first.
void WriteLines(std::ostream& text, const char* label, const std::vector<std::string>& lines) {
  // An empty list writes nothing, not even the label. Later lines start with blanks in place of
  // the label.
  for (std::size_t k = 0; k < lines.size(); ++k) {
    text << (k == 0 ? label : "                 ") << lines[k] << "\n";
  }
}

// A JSON object of name-value pairs (a later item of the same name replaces an earlier one).
nlohmann::json Items(const std::vector<std::pair<std::string, std::string>>& items) {
  // Started as an object so that an empty list gives {} and not null.
  nlohmann::json j = nlohmann::json::object();
  for (const auto& [name, value] : items) j[AsUtf8(name)] = AsUtf8(value);
  return j;
}

nlohmann::json AccuracyJson(const AccuracyComponent& c) {
  // With no known node there is no minimum or maximum to show, so both become null; the two counts
  // are still written.
  const bool known = c.nodes > 0;
  return {{"nodes", c.nodes},
          {"unknownNodes", c.unknown},
          {"minimum", known ? ShortestJsonNumber(c.minimum) : nlohmann::json(nullptr)},
          {"maximum", known ? ShortestJsonNumber(c.maximum) : nlohmann::json(nullptr)},
          {"mean", JsonNumber(c.Mean())},
          {"rms", JsonNumber(c.Rms())}};
}

std::string AccuracyLine(const AccuracyComponent& c) {
  if (c.nodes == 0) return "no known value";
  char text[160];
  // The strings made by DecimalText live until the end of this statement, so their c_str()
  // pointers hold for the call. snprintf cuts a line that would not fit the buffer.
  std::snprintf(text, sizeof text, "minimum %s, maximum %s, mean %.6g, RMS %.6g",
                DecimalText(c.minimum).c_str(), DecimalText(c.maximum).c_str(), c.Mean(), c.Rms());
  return text;
}

}  // namespace

void WriteNtv2OverviewText(std::ostream& text, const Ntv2Overview& o) {
  text << "VERSION:         " << Field(o.version) << "\n";
  WriteSystemLine(text, o.systemFromLabel, o.systemFrom,
                  {"MAJOR_F", "MINOR_F", o.majorFrom, o.minorFrom});
  WriteSystemLine(text, o.systemToLabel, o.systemTo, {"MAJOR_T", "MINOR_T", o.majorTo, o.minorTo});
}

nlohmann::json Ntv2OverviewJson(const Ntv2Overview& o) {
  return {{"version", AsUtf8(o.version)},
          {"systemFrom", AsUtf8(o.systemFrom)},
          {"systemTo", AsUtf8(o.systemTo)},
          {"systemFromLabel", AsUtf8(o.systemFromLabel)},
          {"systemToLabel", AsUtf8(o.systemToLabel)},
          {"ellipsoidFrom", EllipsoidJson(o.majorFrom, o.minorFrom)},
          {"ellipsoidTo", EllipsoidJson(o.majorTo, o.minorTo)}};
}

void WriteSubGridHeaderText(std::ostream& text, GridFileForm form, const SubGridFacts& grid) {
  if (form == GridFileForm::kNtv2) {
    text << "CREATED:         " << Field(grid.created) << "\n"
         << "UPDATED:         " << Field(grid.updated) << "\n";
  }
  if (!grid.geotiff) return;
  std::vector<std::string> lines;
  for (const GeoTiffMetadataItem& item : grid.metadata) {
    // Only the image's own items go here; those of a sample follow under their own label.
    if (item.sample < 0) lines.push_back(Item(item.name, item.value));
  }
  WriteLines(text, "Metadata:        ", lines);
  lines.clear();
  for (const auto& [sample, s] : Samples(grid.metadata)) {
    // A sample 0 with a description, a unit and one more item reads: 0: 'latitude_offset' in
    // 'arc-second', scale='1'. The unit and the further items are left out when absent.
    std::string line = std::to_string(sample) + ": " +
                       (s.description.empty() ? std::string("(no DESCRIPTION)")
                                              : QuotedBytes(s.description, kMostShownBytes));
    if (!s.unit.empty()) line += " in " + QuotedBytes(s.unit, kMostShownBytes);
    for (const auto& [name, value] : s.others) line += ", " + Item(name, value);
    lines.push_back(std::move(line));
  }
  WriteLines(text, "Samples:         ", lines);
  lines.clear();
  for (const auto& [name, value] : grid.tiffTags) lines.push_back(Item(name, value));
  WriteLines(text, "TIFF tags:       ", lines);
}

// Adds keys to the object the caller has begun. A form that is neither NTv2 nor GeoTIFF leaves it
// unchanged.
void AddSubGridHeaderJson(nlohmann::json& j, GridFileForm form, const SubGridFacts& grid) {
  if (form == GridFileForm::kNtv2) {
    j["created"] = AsUtf8(grid.created);
    j["updated"] = AsUtf8(grid.updated);
  }
  if (!grid.geotiff) return;
  std::vector<std::pair<std::string, std::string>> image;
  for (const GeoTiffMetadataItem& item : grid.metadata) {
    if (item.sample < 0) image.emplace_back(item.name, item.value);
  }
  nlohmann::json samples = nlohmann::json::array();
  for (const auto& [sample, s] : Samples(grid.metadata)) {
    // The sample's number is stored as a member because its place in the array may differ: if only
    // samples 0 and 2 have items, 2 stands at index 1.
    samples.push_back(
        {{"sample", sample},
         {"description",
          s.description.empty() ? nlohmann::json(nullptr) : nlohmann::json(AsUtf8(s.description))},
         {"unit", s.unit.empty() ? nlohmann::json(nullptr) : nlohmann::json(AsUtf8(s.unit))},
         {"metadata", Items(s.others)}});
  }
  j["geotiff"] = {{"metadata", Items(image)},
                  {"samples", std::move(samples)},
                  {"tiffTags", Items(grid.tiffTags)}};
}

nlohmann::json GgxfHeaderJson(const GgxfHeader& header) {
  nlohmann::json j = nlohmann::json::object();
  const std::pair<const char*, const std::string*> fields[] = {
      {"title", &header.title},
      {"summary", &header.summary},
      {"productVersion", &header.productVersion},
      {"sourceCrsWkt", &header.sourceCrsWkt},
      {"targetCrsWkt", &header.targetCrsWkt},
      {"interpolationCrsWkt", &header.interpolationCrsWkt},
      {"uncertaintyUnit", &header.uncertaintyUnit}};
  for (const auto& [key, value] : fields) {
    // An empty field has no key, so a reader must test for the key; a header with no texts gives
    // {}.
    if (!value->empty()) j[key] = AsUtf8(*value);
  }
  return j;
}

void WriteAccuracyStatisticsText(std::ostream& text, const AccuracyStatistics& statistics,
                                 const std::string& unit) {
  text << "\nAccuracy statistics ("
       << (unit.empty() ? std::string("in a unit the file does not state")
                        : "in " + QuotedBytes(unit))
       << "):\n"
       << "  Latitude:      " << AccuracyLine(statistics.lat) << "\n"
       << "  Longitude:     " << AccuracyLine(statistics.lon) << "\n";
  // The line appears as soon as either component has an unknown value, and then shows both counts,
  // a zero included.
  if (statistics.lat.unknown + statistics.lon.unknown > 0) {
    text << "  Unknown:       " << statistics.lat.unknown << " latitude and "
         << statistics.lon.unknown << " longitude values (negative or not a number)\n";
  }
}

// The unit is not part of this object, unlike in the text, which names it in the heading.
nlohmann::json AccuracyStatisticsJson(const AccuracyStatistics& statistics) {
  return {{"latitude", AccuracyJson(statistics.lat)}, {"longitude", AccuracyJson(statistics.lon)}};
}

}  // namespace kestov::cli
