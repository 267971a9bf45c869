/*
 * Builds short pieces of message text and finds the known name nearest to a mistyped one.
 * NearestName measures the typed word against each candidate with EditDistance and accepts a
 * distance only within Tolerance, which grows with the length of the word. The text builders use
 * neither of these, and nothing here keeps state between calls.
 */
#include "cli/Messages.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

namespace kestov::cli {
namespace {

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
bool Upper(char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; }

// Optimal string alignment distance: edits of single letters and swaps of two neighbours.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  const std::size_t m = b.size();
  // Cell (i, j) is the distance between the first i letters of a and the first j of b, kept row by
  // row in one vector. "ab" against "ba" ends at 1 through the swap branch, where single edits
  // alone would give 2.
  std::vector<std::size_t> d((n + 1) * (m + 1));
  const auto at = [&](std::size_t i, std::size_t j) -> std::size_t& { return d[i * (m + 1) + j]; };
  for (std::size_t i = 0; i <= n; ++i) at(i, 0) = i;
  for (std::size_t j = 0; j <= m; ++j) at(0, j) = j;
  for (std::size_t i = 1; i <= n; ++i) {
    for (std::size_t j = 1; j <= m; ++j) {
      const std::size_t cost = Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1;
      at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + cost});
      if (i > 1 && j > 1 && Lower(a[i - 1]) == Lower(b[j - 2]) &&
          Lower(a[i - 2]) == Lower(b[j - 1])) {
        at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
      }
    }
  }
  return at(n, m);
}

// For a name of dashes alone find_first_not_of returns npos; the min turns that into zero letters,
// where a bare subtraction would wrap.
std::size_t Tolerance(std::string_view name) {
  // The leading dashes of an option carry no meaning of their own.
  const std::size_t letters = name.size() - std::min(name.find_first_not_of('-'), name.size());
  return letters <= 4 ? 1 : letters <= 8 ? 2 : 3;
}

}  // namespace

std::string WithArticle(std::string_view phrase) {
  if (phrase.empty()) return std::string(phrase);
  const char first = phrase[0];
  const bool vowel = std::string_view("aeiouAEIOU").find(first) != std::string_view::npos;
  // An initialism is spoken letter by letter: F, H, L, M, N, R, S and X begin with a vowel sound.
  const bool initialism = phrase.size() > 1 && Upper(first) && Upper(phrase[1]);
  // "NTv2" starts with two capitals and N is in the list, so it takes "an"; "GeoTIFF" has a small
  // second letter and takes "a".
  const bool spokenVowel =
      initialism && std::string_view("FHLMNRSX").find(first) != std::string_view::npos;
  return std::string(vowel || spokenVowel ? "an " : "a ") + std::string(phrase);
}

std::string NotNumbersText(std::int64_t nanNodes, std::int64_t infiniteNodes) {
  const auto counted = [](std::int64_t n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? " node" : " nodes");
  };
  return "Not numbers:     " + counted(nanNodes, "NaN") + ", " +
         counted(infiniteNodes, "infinite") +
         " (the minimum and maximum skip NaN; the average and deviation take every node)";
}

std::string DegreesCount(std::int64_t count) {
  return std::to_string(count) + (count == 1 ? " degree" : " degrees");
}

std::optional<std::string> NearestName(std::string_view typed, std::span<const std::string> known) {
  std::optional<std::string> best;
  // Starting one past the tolerance lets the strict comparison below accept a distance equal to
  // it. On a tie the earlier name in `known` stays.
  std::size_t bestDistance = Tolerance(typed) + 1;
  for (const std::string& name : known) {
    const std::size_t distance = EditDistance(typed, name);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = name;
    }
  }
  return best;
}

}  // namespace kestov::cli
