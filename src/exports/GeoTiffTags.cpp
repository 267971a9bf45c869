/*
 * Opens a GeoTIFF on a duplicate of the channel's descriptor and supplies the tags, metadata items
 * and keys that go into its directories. A writer sets the tags and keys of one image, calls
 * WriteDirectoryDeferred, and repeats this for each image. It then calls EmitDeferredArrays once,
 * and only after that returns to each directory to write its data. libtiff's messages gather in
 * messages_, from which Fail builds the message that ends the run.
 */
#include "exports/GeoTiffTags.hpp"

#include <unistd.h>
#include <xtiffio.h>

#include <cerrno>
#include <cstring>

#include "exports/ExportCrs.hpp"
#include "io/Fatal.hpp"
#include "textrec/Utf8Text.hpp"

namespace kestov {

TiffOutput::TiffOutput(Channels& channels, std::string_view name) : name_(name) {
  RegisterTiffTags();
  TextOutputFile& file = channels[channels.units().outLat].CreateTextOutput(name);
  // XTIFFClose closes the descriptor libtiff was given, so libtiff gets a duplicate and the
  // channel's own stays open.
  const int descriptor = dup(file.Descriptor());
  if (descriptor < 0) Fail("creating the output file");
  TIFFOpenOptions* options = OptionsKeepingMessages(messages_);
  errno = 0;  // the error number libtiff's message keeps is that of its own call
  // The mode "wl" creates the file in little-endian order whatever the machine.
  tif_ = TIFFFdOpenExt(descriptor, name_.c_str(), "wl", options);
  TIFFOpenOptionsFree(options);
  if (tif_ == nullptr) {
    // libtiff leaves the descriptor to its caller when the open fails, and Fail does not return,
    // so the duplicate is closed first.
    close(descriptor);
    Fail("creating the output file");
  }
}

TiffOutput::~TiffOutput() {
  if (tif_ != nullptr) XTIFFClose(tif_);
}

void TiffOutput::Fail(const char* operation) {
  if (messages_.errorNumber != 0) {
    FatalIoError("write", FileLabel(name_), std::strerror(messages_.errorNumber));
  }
  FatalIoError(operation, FileLabel(name_),
               messages_.error.empty() ? std::string("the TIFF library failed") : messages_.error);
}

void TiffOutput::Close() {
  TIFF* tif = tif_;
  // Cleared before the close so that the destructor does not close the handle a second time.
  tif_ = nullptr;
  XTIFFClose(tif);
}
namespace {

std::string XmlText(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

// The value as valid UTF-8 (a grid named after a file or a sub-grid holds whatever bytes those
// hold), since GDAL reads its metadata as XML text.
std::string GdalMetadataItem(std::string_view name, std::string_view value) {
  // Escaping twice turns a<b into a&lt;b and then into a&amp;lt;b. The name is not escaped, so
  // callers must pass one that is plain XML already.
  return "  <Item name=\"" + std::string(name) + "\">" + XmlText(XmlText(AsUtf8(value))) +
         "</Item>\n";
}

std::string OptionMetadataItems(const ExportOptions& options,
                                const std::optional<StatedCrs>& statedTarget) {
  std::string items;
  if (!options.areaOfUse.empty()) items += GdalMetadataItem("area_of_use", options.areaOfUse);
  // A stated target may itself carry code 0, which leads to the WKT branch below.
  const int code = options.targetCrs != 0 ? options.targetCrs
                   : statedTarget         ? statedTarget->epsgCode
                                          : 0;
  if (code != 0) {
    items += GdalMetadataItem("target_crs_epsg_code", std::to_string(code));
  } else if (statedTarget && !UserDefinedCrsOn(statedTarget->axes).grs80) {
    items += GdalMetadataItem("target_crs_wkt", CrsWkt(0, statedTarget->axes, true));
  }
  return items;
}

void SetDescriptiveTags(TIFF* tif, const ExportOptions& options) {
  for (const auto& [tag, text] : {std::pair{TIFFTAG_IMAGEDESCRIPTION, &options.description},
                                  {TIFFTAG_COPYRIGHT, &options.copyright},
                                  {TIFFTAG_DATETIME, &options.dateTime}}) {
    if (!text->empty()) TIFFSetField(tif, tag, text->c_str());
  }
}

void SetGeographicCrsKeys(GTIF* keys, int epsgCode, const EllipsoidAxes& stated) {
  // The code alone defines datum, ellipsoid and units, so no other key is written beside it.
  if (epsgCode != 0) {
    GTIFKeySet(keys, GeographicTypeGeoKey, TYPE_SHORT, 1, epsgCode);
    return;
  }
  const UserDefinedCrs crs = UserDefinedCrsOn(stated);
  GTIFKeySet(keys, GeographicTypeGeoKey, TYPE_SHORT, 1, KvUserDefined);
  GTIFKeySet(keys, GeogCitationGeoKey, TYPE_ASCII, 0, crs.name.c_str());
  GTIFKeySet(keys, GeogGeodeticDatumGeoKey, TYPE_SHORT, 1, KvUserDefined);
  if (crs.grs80) {
    GTIFKeySet(keys, GeogEllipsoidGeoKey, TYPE_SHORT, 1, Ellipse_GRS_1980);
  } else if (crs.ellipsoidCode != 0) {
    GTIFKeySet(keys, GeogEllipsoidGeoKey, TYPE_SHORT, 1, crs.ellipsoidCode);
  } else {
    GTIFKeySet(keys, GeogEllipsoidGeoKey, TYPE_SHORT, 1, KvUserDefined);
    GTIFKeySet(keys, GeogLinearUnitsGeoKey, TYPE_SHORT, 1, Linear_Meter);
    // The axes are in metres, as the linear unit key just above declares.
    GTIFKeySet(keys, GeogSemiMajorAxisGeoKey, TYPE_DOUBLE, 1, crs.axes.major);
    GTIFKeySet(keys, GeogSemiMinorAxisGeoKey, TYPE_DOUBLE, 1, crs.axes.minor);
  }
  GTIFKeySet(keys, GeogPrimeMeridianGeoKey, TYPE_SHORT, 1, PM_Greenwich);
  GTIFKeySet(keys, GeogAngularUnitsGeoKey, TYPE_SHORT, 1, Angular_Degree);
}

bool WriteDirectoryDeferred(TIFF* tif) {
  // The order matters: the deferral must be set before the directory is written, and
  // TIFFWriteCheck sets up the tile arrays the directory refers to. After TIFFWriteDirectory the
  // handle stands on a new, empty directory, ready for the next image's tags.
  return TIFFDeferStrileArrayWriting(tif) && TIFFWriteCheck(tif, TIFFIsTiled(tif), "GeoTIFF") &&
         TIFFWriteDirectory(tif);
}

bool EmitDeferredArrays(TIFF* tif, tdir_t count) {
  for (tdir_t k = 0; k < count; ++k) {
    if (!TIFFSetDirectory(tif, k) || !TIFFForceStrileArrayWriting(tif)) return false;
  }
  return true;
}

}  // namespace kestov
