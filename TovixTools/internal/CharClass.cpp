#include "TovixTools/internal/CharClass.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace TovixTools::internal {
namespace {

struct Run {
  std::uint16_t first;
  std::uint8_t charClass;
};

// Runs of equal class over U+0000..U+FFFF, ascending by first unit.
constexpr Run kRuns[] = {
#include "TovixTools/internal/CharClassTable.inc"
};

}  // namespace

CharClass ClassOf(char32_t codePoint) {
  if (codePoint > 0xFFFF) return CharClass::Other;
  auto unit = static_cast<std::uint16_t>(codePoint);
  // The last run whose first unit is <= unit; the table starts at U+0000, so one exists.
  auto next = std::upper_bound(std::begin(kRuns), std::end(kRuns), unit,
                               [](std::uint16_t u, const Run& run) { return u < run.first; });
  return static_cast<CharClass>(std::prev(next)->charClass);
}

}  // namespace TovixTools::internal
