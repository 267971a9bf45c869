/*
 * Hooks into libtiff at two points: a tag extender that serves the whole process, and message
 * handlers that belong to one file's open options. RegisterTiffTags has to run before a file is
 * opened, since libtiff calls the extender while it sets up a handle.
 */
#include "gridfiles/TiffLibrary.hpp"

#include <xtiffio.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>

namespace kestov {
namespace {

// The extender found at registration, after XTIFFInitialize has installed libgeotiff's; calling it
// on keeps the GeoTIFF tags defined.
TIFFExtendProc previousExtender = nullptr;

void RegisterGdalMetadataTag(TIFF* tif) {
  static const TIFFFieldInfo info[] = {{kGdalMetadataTag, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0,
                                        const_cast<char*>("GDALMetadata")}};
  TIFFMergeFieldInfo(tif, info, 1);
  if (previousExtender != nullptr) previousExtender(tif);
}

int KeepError(TIFF*, void* user, const char* module, const char* format, va_list arguments) {
  auto* messages = static_cast<TiffMessages*>(user);
  // The first message names the cause, so later ones are dropped; errno is copied before the
  // formatting can change it.
  if (messages->error.empty()) {
    messages->errorNumber = errno;
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    messages->error = module != nullptr ? std::string(module) + ": " + text : std::string(text);
  }
  // A nonzero result tells libtiff the message is dealt with, so its global handler does not print
  // it.
  return 1;
}

int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

void RegisterTiffTags() {
  static const bool registered = [] {
    XTIFFInitialize();
    previousExtender = TIFFSetTagExtender(RegisterGdalMetadataTag);
    return true;
  }();
  (void)registered;
}

TIFFOpenOptions* OptionsKeepingMessages(TiffMessages& messages) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, KeepError, &messages);
  TIFFOpenOptionsSetWarningHandlerExtR(options, IgnoreWarning, nullptr);
  return options;
}

}  // namespace kestov
