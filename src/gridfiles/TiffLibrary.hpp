// What every use of libtiff in KESTOV shares, the reader of GeoTIFF files and both GeoTIFF
// writers: the GDAL metadata tag made known to the library, and libtiff's messages for one file
// kept (never printed), so that a failure is told in KESTOV's own words.
#pragma once

#include <tiffio.h>

#include <string>

namespace kestov {

// GDAL's metadata tag, which carries the band descriptions, units and sign of a shift grid.
constexpr ttag_t kGdalMetadataTag = 42112;

// Makes the GDAL metadata tag and libgeotiff's tags known to libtiff, once for the process.
void RegisterTiffTags();

// libtiff's first error for one file, and the system's error number at that moment: a write
// that failed (a full disk, a file-size limit) is told as the other outputs tell it.
struct TiffMessages {
  std::string error;
  int errorNumber = 0;
};

// Open options that keep the file's errors in `messages` and drop its warnings; the caller
// frees them (TIFFOpenOptionsFree) once the file is open.
TIFFOpenOptions* OptionsKeepingMessages(TiffMessages& messages);

}  // namespace kestov
