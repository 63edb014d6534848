#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/Core/EnumNames.h"
#include "Platform/Core/Exceptions.h"
#include "TovixTools/Utils.h"

namespace TovixUtilsFixture {
enum class Keys { NotInterested = -10, Active = 1, ArtsAndCulture = 2, InProgress = 60, NonProfitOrganizations = 70 };
PLATFORM_ENUM_NAMES(Keys, NotInterested, Active, ArtsAndCulture, InProgress, NonProfitOrganizations)
}  // namespace TovixUtilsFixture

namespace {

using TovixTools::Utils;
using TovixUtilsFixture::Keys;

struct SpacingCase {
  std::string input;
  std::string expected;
};

class TovixUtilsCamelSpace : public ::testing::TestWithParam<SpacingCase> {};

TEST_P(TovixUtilsCamelSpace, InsertsSpacesAtWordStarts) {
  EXPECT_EQ(Utils::CamelSpace(GetParam().input), GetParam().expected) << "input [" << GetParam().input << "]";
}

INSTANTIATE_TEST_SUITE_P(
    Ascii, TovixUtilsCamelSpace,
    ::testing::Values(SpacingCase{"ArtsAndCulture", "Arts And Culture"}, SpacingCase{"InProgress", "In Progress"},
                      SpacingCase{"NonProfitOrganizations", "Non Profit Organizations"},
                      SpacingCase{"ABCDef", "ABC Def"}, SpacingCase{"IDCard", "ID Card"}, SpacingCase{"URL", "URL"},
                      SpacingCase{"URLs", "UR Ls"}, SpacingCase{"ABc", "ABc"}, SpacingCase{"XABc", "XA Bc"},
                      SpacingCase{"MyABc", "My ABc"}, SpacingCase{"Item2", "Item 2"}, SpacingCase{"Item22", "Item 22"},
                      SpacingCase{"A2b", "A 2b"}, SpacingCase{"2Item", "2 Item"}, SpacingCase{"A_B", "A _ B"},
                      SpacingCase{"AB Cd", "AB  Cd"}, SpacingCase{"Email (1)", "Email (1)"},
                      // Degenerate texts and the first character.
                      SpacingCase{"", ""}, SpacingCase{"A", "A"}, SpacingCase{"_", "_"}, SpacingCase{"Item", "Item"},
                      SpacingCase{" A", " A"}, SpacingCase{"-5", "-5"},
                      // Spaces already present are kept; tab is white space.
                      SpacingCase{"  In  Progress ", "  In  Progress "}, SpacingCase{"A\tB", "A\tB"}));

INSTANTIATE_TEST_SUITE_P(
    NonAscii, TovixUtilsCamelSpace,
    ::testing::Values(SpacingCase{"ÜberGröße", "Über Größe"}, SpacingCase{"ПриветМир", "Привет Мир"},
                      SpacingCase{"ΑλφαΒήτα", "Αλφα Βήτα"},
                      // A non-ASCII capital ends an upper-case run like an ASCII one.
                      SpacingCase{"ÉCOLEÉté", "ÉCOLE Été"},
                      // Other letters (no case) are letters: a capital after one starts a word,
                      // and they take no space after a letter.
                      SpacingCase{"日本Tokyo", "日本 Tokyo"}, SpacingCase{"Tokyo日本", "Tokyo日本"},
                      // Title-case is a letter but not upper-case.
                      SpacingCase{"aǅ", "aǅ"}, SpacingCase{"ǅA", "ǅ A"},
                      // A digit of another script is a non-letter.
                      SpacingCase{"Item٣", "Item ٣"},
                      // No-break space and line separator are white space.
                      SpacingCase{"AB\u00A0Cd", "AB\u00A0 Cd"}, SpacingCase{"A\u2028B", "A\u2028B"},
                      // Outside the basic plane a character is two UTF-16 units and never a letter,
                      // even a mathematical capital.
                      SpacingCase{"A𝐀", "A 𝐀"}, SpacingCase{"𝐀B", "𝐀 B"}, SpacingCase{"x😀y", "x 😀y"},
                      // A malformed byte is kept as it is and counts as a non-letter.
                      SpacingCase{"A\xFF"
                                  "B",
                                  "A \xFF B"}));

TEST(TovixUtils, ToStringSpacedSpacesTheMemberName) {
  EXPECT_EQ(Utils::ToStringSpaced(Keys::InProgress), "In Progress");
  EXPECT_EQ(Utils::ToStringSpaced(Keys::ArtsAndCulture), "Arts And Culture");
  EXPECT_EQ(Utils::ToStringSpaced(Keys::NotInterested), "Not Interested");
  EXPECT_EQ(Utils::ToStringSpaced(Keys::Active), "Active");
  EXPECT_EQ(Utils::ToStringSpaced(Keys::NonProfitOrganizations), Utils::CamelSpace("NonProfitOrganizations"));
  // A value without a named member is its decimal number.
  EXPECT_EQ(Utils::ToStringSpaced(static_cast<Keys>(42)), "42");
  EXPECT_EQ(Utils::ToStringSpaced(static_cast<Keys>(-7)), "-7");
}

TEST(TovixUtils, LastItemGivesTheLastElement) {
  EXPECT_EQ(Utils::LastItem(std::vector<int>{4, 5, 6}), 6);
  EXPECT_EQ(Utils::LastItem(std::vector<std::string>{"only"}), "only");
  auto row = std::make_shared<int>(1);
  EXPECT_EQ(Utils::LastItem(std::vector<std::shared_ptr<int>>{std::make_shared<int>(0), row}), row);
}

TEST(TovixUtils, LastItemOfAnEmptyListIsOutOfRange) {
  try {
    (void)Utils::LastItem(std::vector<int>{});
    FAIL() << "expected ArgumentOutOfRangeException";
  } catch (const Platform::ArgumentOutOfRangeException& e) {
    EXPECT_EQ(e.ParamName(), "index");
    EXPECT_EQ(e.Message(), "Index was out of range. Must be non-negative and less than the size of the collection.");
  }
}

TEST(TovixUtils, RemoveAllDropsAcceptedEntriesAndAsksOncePerEntry) {
  const std::unordered_map<std::string, int> original{{"a", 1}, {"b", -2}, {"c", 3}, {"d", -4}, {"e", 0}};

  auto map = original;
  std::map<std::string, int> asked;
  Utils::RemoveAll(map, [&](const std::pair<const std::string, int>& entry) {
    ++asked[entry.first];
    return entry.second < 0;
  });
  EXPECT_EQ(map, (std::unordered_map<std::string, int>{{"a", 1}, {"c", 3}, {"e", 0}}));
  EXPECT_EQ(asked, (std::map<std::string, int>{{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}, {"e", 1}}));

  map = original;
  Utils::RemoveAll(map, [](const auto&) { return false; });
  EXPECT_EQ(map, original);

  map = original;
  Utils::RemoveAll(map, [](const auto&) { return true; });
  EXPECT_TRUE(map.empty());

  std::unordered_map<int, int> empty;
  Utils::RemoveAll(empty, [](const auto&) { return true; });
  EXPECT_TRUE(empty.empty());
}

}  // namespace
