#include <ft2build.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <string>
#include <string_view>

#include "Platform/Engine/UI/Text.h"
#include "Platform/Engine/UI/TextLayout.h"

namespace UITests {
namespace {

using namespace Platform;
using ::testing::ElementsAre;

// The font's own advance widths, read by FreeType in design units and scaled to a font size.
class FontAdvances {
 public:
  explicit FontAdvances(bool bold = false) {
    FT_Init_FreeType(&library_);
    if (FT_New_Face(library_, TextLayout::FontPath(bold, false).c_str(), 0, &face_) != 0) face_ = nullptr;
  }
  ~FontAdvances() {
    if (face_) FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  FontAdvances(const FontAdvances&) = delete;
  FontAdvances& operator=(const FontAdvances&) = delete;

  [[nodiscard]] bool Loaded() const { return face_ != nullptr; }
  // ASCII only.
  [[nodiscard]] float Width(std::string_view text, float size) const {
    float units = 0;
    for (char c : text) {
      FT_Fixed advance = 0;
      FT_Get_Advance(face_, FT_Get_Char_Index(face_, static_cast<FT_ULong>(c)), FT_LOAD_NO_SCALE, &advance);
      units += static_cast<float>(advance);
    }
    return units * size / static_cast<float>(face_->units_per_EM);
  }
  [[nodiscard]] float LineHeight(float size) const {
    return static_cast<float>(face_->height) * size / static_cast<float>(face_->units_per_EM);
  }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

std::vector<std::string> LineTexts(const TextMeasurement& m) {
  std::vector<std::string> lines;
  for (const auto& line : m.Lines) lines.push_back(line.Text);
  return lines;
}

TextStyle Size(float size) {
  TextStyle style;
  style.FontSize = size;
  return style;
}

TEST(TextLayout, WidthsAreTheFontsAdvancesAndLinesBreakAtWords) {
  ASSERT_TRUE(TextLayout::FontsAvailable());
  FontAdvances font;
  ASSERT_TRUE(font.Loaded());
  const float size = 30;
  auto one = TextLayout::Measure("mill shop", Size(size));
  EXPECT_NEAR(one.Width, font.Width("mill shop", size), 0.01);
  EXPECT_NEAR(one.Height, font.LineHeight(size), 0.01);
  EXPECT_NEAR(TextLayout::LineHeight(size), font.LineHeight(size), 0.01);

  // Room for "mill shop" but not for "mill shop mill": the break is at the second space.
  float room = font.Width("mill shop", size) + 1;
  auto wrapped = TextLayout::Measure("mill shop mill hum", Size(size), room);
  EXPECT_THAT(LineTexts(wrapped), ElementsAre("mill shop ", "mill hum"));
  EXPECT_NEAR(wrapped.Lines[0].Width, font.Width("mill shop", size), 0.01);  // the trailing space does not count
  EXPECT_NEAR(wrapped.Height, 2 * font.LineHeight(size), 0.01);

  // A word longer than the line breaks where it reaches the edge.
  auto broken = TextLayout::Measure("mmmmmmmmmm", Size(size), font.Width("mmmm", size) + 0.5f);
  EXPECT_THAT(LineTexts(broken), ElementsAre("mmmm", "mmmm", "mm"));
  EXPECT_THAT(LineTexts(TextLayout::Measure("mm", Size(size), 0)), ElementsAre("m", "m"));

  // Explicit breaks, line spacing and an empty text.
  TextStyle spaced = Size(size);
  spaced.LineSpacing = 1.5f;
  auto lines = TextLayout::Measure("mill\nshop\n", spaced);
  EXPECT_THAT(LineTexts(lines), ElementsAre("mill", "shop", ""));
  EXPECT_NEAR(lines.Height, 3 * 1.5f * font.LineHeight(size), 0.01);
  EXPECT_EQ(TextLayout::Measure("", Size(size)).Height, 0);
}

TEST(TextLayout, RichTextTagsStyleTheTextAndTakeNoRoom) {
  FontAdvances regular, bold(true);
  ASSERT_TRUE(regular.Loaded() && bold.Loaded());
  EXPECT_NEAR(TextLayout::Measure("<b>mill</b> shop", Size(20)).Width,
              bold.Width("mill", 20) + regular.Width(" shop", 20), 0.01);
  auto big = TextLayout::Measure("m<size=200%>m</size><size=10>m</size>", Size(20));
  EXPECT_NEAR(big.Width, regular.Width("m", 20) + regular.Width("m", 40) + regular.Width("m", 10), 0.01);
  EXPECT_NEAR(big.Height, regular.LineHeight(40), 0.01);  // the line is as tall as its largest text
  EXPECT_THAT(LineTexts(TextLayout::Measure("<color=#f00>red</color> <u>x</u>", Size(20))), ElementsAre("red x"));

  TextStyle plain = Size(20);
  plain.RichText = false;
  EXPECT_NEAR(TextLayout::Measure("<b>m</b>", plain).Width, regular.Width("<b>m</b>", 20), 0.01);
}

TEST(TextLayout, TheFontStyleIsTheFaceOfTheWholeTextAndTagsAddToIt) {
  FontAdvances regular, bold(true);
  ASSERT_TRUE(regular.Loaded() && bold.Loaded());
  TextStyle style = Size(20);
  style.Font = FontStyle::Bold;
  EXPECT_NEAR(TextLayout::Measure("mill shop", style).Width, bold.Width("mill shop", 20), 0.01);
  EXPECT_NEAR(TextLayout::Measure("mill</b> shop", style).Width, bold.Width("mill shop", 20), 0.01)
      << "a closing tag cannot undo the text's own style";
  style.RichText = false;
  EXPECT_NEAR(TextLayout::Measure("mill", style).Width, bold.Width("mill", 20), 0.01) << "also without rich text";

  // A Text measures with its style, and its characters carry it.
  Text text;
  text.SetText("a<b>b</b>");
  text.SetFontStyle(FontStyle::Italic);
  EXPECT_EQ(text.Style().Font, FontStyle::Italic);
  const auto characters = text.Characters();
  ASSERT_EQ(characters.size(), 2U);
  EXPECT_TRUE(characters[0].Italic && !characters[0].Bold);
  EXPECT_TRUE(characters[1].Italic && characters[1].Bold);
  text.SetFontStyle(FontStyle::Bold);
  EXPECT_NEAR(text.PreferredWidth(), bold.Width("ab", 36), 0.01) << "measured again after the change";
}

TEST(TextLayout, ALiteralSpanShowsItsTagsAsTypedAndItsLengthEndsIt) {
  FontAdvances regular, bold(true);
  ASSERT_TRUE(regular.Loaded() && bold.Loaded());
  // Even a closing marker or a half tag inside the value stays text, and styles outside hold.
  for (const std::string value : {"<b>Ana</b>", "x</lit>y", "<lit=99>", "<i"}) {
    SCOPED_TRACE(value);
    const std::string text = "<b>Hi</b> " + LiteralSpan(value) + " <b>end</b>";
    EXPECT_THAT(LineTexts(TextLayout::Measure(text, Size(20))), ElementsAre("Hi " + value + " end"));
    EXPECT_EQ(Text::StripTags(text), "Hi " + value + " end");
    EXPECT_NEAR(TextLayout::Measure(text, Size(20)).Width,
                bold.Width("Hi", 20) + regular.Width(" " + value + " ", 20) + bold.Width("end", 20), 0.01);
  }
  // A length past the end takes the rest; a malformed opening is an ordinary tag.
  EXPECT_EQ(Text::StripTags("<lit=50><b>x"), "<b>x");
  EXPECT_EQ(Text::StripTags("<lit=x>a<b>b"), "ab");
}

// An inline picture is one square box of its size, and makes its line as tall as that size.
TEST(TextLayout, InlinePicturesAreOneBoxOfTheirSize) {
  FontAdvances regular;
  ASSERT_TRUE(regular.Loaded());
  const auto m = TextLayout::Measure("a<size=600%><sprite=\"1/a.jpg\" index=0></size>b", Size(10));
  EXPECT_NEAR(m.Width, regular.Width("a", 10) + 60 + regular.Width("b", 10), 0.01);
  EXPECT_NEAR(m.Height, regular.LineHeight(60), 0.01);
  EXPECT_THAT(LineTexts(m), ElementsAre("a" + std::string(TextLayout::SpriteCharacter) + "b"));
  EXPECT_EQ(m.MissingGlyphs, 0);
}

TEST(TextLayout, CharactersTheFontLacksAreMeasuredAsBoxes) {
  for (std::string_view text : {"日本語のテキスト", "ok 😀 👍🏽", "\xff\xfe broken utf-8 \xc3"}) {
    SCOPED_TRACE(text);
    auto m = TextLayout::Measure(text, Size(20), 60);
    EXPECT_GT(m.Width, 0);
    EXPECT_LE(m.Width, 60.01);
    EXPECT_GE(m.Lines.size(), 2u);
  }
  EXPECT_GT(TextLayout::Measure("日本語", Size(20)).MissingGlyphs, 0);
  EXPECT_EQ(TextLayout::Measure("plain", Size(20)).MissingGlyphs, 0);
}

}  // namespace
}  // namespace UITests
