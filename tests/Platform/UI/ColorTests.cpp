// HTML colour texts: the hexadecimal forms, names in any case, and what is refused.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Platform/Engine/UI/Color.h"

namespace Platform {
namespace {

TEST(UIColor, HtmlStringsParseAsHexDigitsOrNamesAndAnythingElseIsRefused) {
  struct Case {
    std::string text;
    // An empty optional marks a text that must be refused.
    std::optional<Color> parsed;
  };
  // Scales bytes to the range 0 to 1, so 128 becomes about 0.502. In the short form each digit
  // counts twice: the 8 of "#F008" is 0x88, or 136.
  const auto bytes = [](int r, int g, int b, int a = 255) { return Color{r / 255.F, g / 255.F, b / 255.F, a / 255.F}; };
  const std::vector<Case> cases = {
      {"#f00", Color{1, 0, 0, 1}},
      {"#F008", bytes(255, 0, 0, 0x88)},
      {"#3a7BD5", bytes(0x3a, 0x7b, 0xd5)},
      {"#3a7bd580", bytes(0x3a, 0x7b, 0xd5, 0x80)},
      {"red", Color{1, 0, 0, 1}},
      {"Grey", bytes(128, 128, 128)},
      {"BLACK", Color{0, 0, 0, 1}},
      {"", std::nullopt},
      {"#", std::nullopt},
      {"#ff", std::nullopt},
      {"#fffff", std::nullopt},
      {"#fffffffff", std::nullopt},
      {"#ggg", std::nullopt},
      {"ff0000", std::nullopt},
      {" red", std::nullopt},
      {"rebeccapurple-ish", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A starting value that none of the cases yields, so the last check also shows that a refused
    // text leaves the caller's colour alone, and an accepted one replaces it.
    const Color untouched{0.5F, 0.5F, 0.5F, 0.5F};
    Color color = untouched;
    EXPECT_EQ(Color::TryParseHtmlString(c.text, color), c.parsed.has_value());
    EXPECT_EQ(color, c.parsed.value_or(untouched));
  }
}

}  // namespace
}  // namespace Platform
