/*
 * Decides whether chosen output names would replace the input pair, by comparing basenames for the
 * input's own form and by asking the file system whether two names reach one file.
 */
#include "output/OutputNames.hpp"

#include <filesystem>
#include <string>
#include <system_error>

namespace kestov {
namespace {

bool SameExistingFile(std::string_view a, std::string_view b) {
  std::error_code error;
  // With an error code this reports failure instead of throwing, so an output name that does not
  // exist yet counts as different.
  const bool same = std::filesystem::equivalent(std::filesystem::path(std::string(a)),
                                                std::filesystem::path(std::string(b)), error);
  return !error && same;
}

}  // namespace

bool DenotesInputFile(std::string_view output, std::string_view inLat, std::string_view inLon) {
  return SameExistingFile(output, inLat) || SameExistingFile(output, inLon);
}

bool OutputNamesRefused(const OutputKindRow& output, InputForm form, bool sameBasename,
                        std::string_view outLat, std::string_view outLon, std::string_view inLat,
                        std::string_view inLon) {
  if (IsInputsOwnForm(output, form) && sameBasename) return true;
  if (DenotesInputFile(outLat, inLat, inLon)) return true;
  // An empty `outLon` is skipped, as such an output has no second file.
  return !outLon.empty() && DenotesInputFile(outLon, inLat, inLon);
}

}  // namespace kestov
