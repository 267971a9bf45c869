// What every GeoTIFF export states besides its samples, written the same way by the writer of a
// pair's window and by the writer of a grid file's sub-grids: the output file itself, the
// descriptive TIFF tags, the GDAL metadata items of the options, the geographic CRS keys, and the
// cloud-optimized order of directories before data.
#pragma once

#include <geotiffio.h>
#include <tiffio.h>

#include <optional>
#include <string>
#include <string_view>

#include "gridfiles/TiffLibrary.hpp"
#include "io/Channels.hpp"
#include "output/WindowWriters.hpp"

namespace kestov {

// A GeoTIFF output: the channel's temporary file, written by libtiff through a duplicate of its
// descriptor, so that it takes its name when the channel is closed, like every output. Its
// failures end the run with one message.
class TiffOutput {
 public:
  TiffOutput(Channels& channels, std::string_view name);
  ~TiffOutput();
  TiffOutput(const TiffOutput&) = delete;
  TiffOutput& operator=(const TiffOutput&) = delete;
  TIFF* tif() { return tif_; }
  // A system call that failed is a write that failed, whatever libtiff was doing (opening
  // writes the TIFF header); otherwise libtiff's own message gives the reason.
  [[noreturn]] void Fail(const char* operation);
  // Writes what libtiff still holds and closes the file (the channel keeps it until it is
  // closed in its turn).
  void Close();

 private:
  std::string name_;
  TiffMessages messages_;
  TIFF* tif_ = nullptr;
};

// One item of the GDAL metadata, its value escaped twice as GDAL writes it (GDAL reads the
// XML, then unescapes the value).
std::string GdalMetadataItem(std::string_view name, std::string_view value);

// The dataset items the options give: area_of_use where given; the target CRS as
// target_crs_epsg_code, of --target-crs or of the target the input states by a code, else as
// target_crs_wkt where the input states a target on an ellipsoid other than GRS 80 (a
// user-defined CRS on it, UserDefinedCrsOn); none otherwise (GRS 80, as the NTv2 export states
// where it knows nothing).
std::string OptionMetadataItems(const ExportOptions& options,
                                const std::optional<StatedCrs>& statedTarget);

// The ImageDescription, Copyright and DateTime tags of the options, where given.
void SetDescriptiveTags(TIFF* tif, const ExportOptions& options);

// The geographic CRS keys: the EPSG code of a geographic 2D CRS, or for 0 a user-defined
// geographic CRS (UserDefinedCrsOn) on the ellipsoid of the `stated` axes, by its EPSG code
// where PROJ knows it, else by its axes; on GRS 80 where none are stated (the ellipsoid the
// NTv2 export states then), so that GDAL does not take an unknown CRS for WGS 84.
void SetGeographicCrsKeys(GTIF* keys, int epsgCode, const EllipsoidAxes& stated);

// Writes the current directory with its arrays of strip or tile offsets and sizes deferred (as
// empty entries); false when libtiff fails.
bool WriteDirectoryDeferred(TIFF* tif);

// After every directory is written: emits the deferred arrays of directories 0 .. count - 1, so
// that they too come before the data; the current directory is then the last. False when
// libtiff fails.
bool EmitDeferredArrays(TIFF* tif, tdir_t count);

}  // namespace kestov
