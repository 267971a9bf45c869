// Pieces of the command line's messages: articles, counted units, and the nearest known name
// of a mistyped one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kestov::cli {

// The noun phrase with "a" or "an" as it is spoken: "a binary", "an ASCII transfer",
// "an NTv2", "a GeoTIFF", "an information report".
std::string WithArticle(std::string_view phrase);

// The version of the layout of info --json, the "schemaVersion" its schema describes: raised
// when a key changes meaning or goes; keys added beside the others keep it.
inline constexpr int kInfoSchemaVersion = 1;

// "Not numbers:     2 NaN nodes, 1 infinite node (...)": info's line on the nodes of a window
// that are not numbers.
std::string NotNumbersText(std::int64_t nanNodes, std::int64_t infiniteNodes);

// "1 degree", "6 degrees", "0 degrees".
std::string DegreesCount(std::int64_t count);

// The known name closest to `typed` (fewest insertions, deletions, substitutions and swaps of
// neighbours, letters compared without case), when it is close enough to be what was meant:
// at most one edit for names of up to four characters, two up to eight, three beyond.
std::optional<std::string> NearestName(std::string_view typed, std::span<const std::string> known);

}  // namespace kestov::cli
