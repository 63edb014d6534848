// TextLayout: measures a text the way the UI draws it, with the DejaVu Sans fonts shaped by
// HarfBuzz and read by FreeType: the text's font style, rich-text styles, line breaks at word boundaries (anywhere
// in a word longer than the line), explicit line breaks, font size and line spacing.
//
//   TextStyle style;  style.FontSize = 28;
//   auto m = TextLayout::Measure("<b>Name</b> and a longer description", style, 300);
//   m.Width;  m.Height;  m.Lines[0].Text;      // the parsed characters of the first line
//
// A character the fonts lack is measured as the font's replacement box (and counted in
// MissingGlyphs); malformed UTF-8 is measured as replacement characters. Without the font
// files (the fonts-dejavu-core package) a text is estimated at 0.55 em per character and a
// warning is logged once.
// Rich-text tags, when on: <b>, <i>, <size=N> and <size=N%> (closed by </b>, </i>, </size>)
// change the style; an inline picture (<sprite=...>) is one square box of the current size, shown
// in the lines as SpriteCharacter; every other tag is removed as Text::StripTags removes it.
// A literal span, "<lit=N>" and then exactly N bytes, shows those bytes as typed: tags inside it
// are text. Its length, not a closing marker, ends it, so no text inside can end it early;
// LiteralSpan writes one around any value (a name a member typed, say).
//
// Thread rule: any thread (one lock guards the fonts). Ownership: the fonts are loaded once
// per process and kept.
#pragma once

#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Core/EnumNames.h"

namespace Platform {

// The face a whole text is drawn in; rich-text tags style parts of it on top ("<b>" in an
// italic text is bold italic, "</i>" cannot make it upright).
enum class FontStyle { Normal, Bold, Italic, BoldItalic };
PLATFORM_ENUM_NAMES(FontStyle, Normal, Bold, Italic, BoldItalic)

[[nodiscard]] constexpr bool IsBold(FontStyle style) noexcept {
  return style == FontStyle::Bold || style == FontStyle::BoldItalic;
}
[[nodiscard]] constexpr bool IsItalic(FontStyle style) noexcept {
  return style == FontStyle::Italic || style == FontStyle::BoldItalic;
}

struct TextStyle {
  float FontSize = 36;
  // A multiple of the font's own line height.
  float LineSpacing = 1;
  bool RichText = true;
  FontStyle Font = FontStyle::Normal;
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

struct TextLine {
  std::string Text;  // the characters on the line, without tags and without the line break
  float Width = 0;   // without trailing spaces
  float Height = 0;
};

struct TextMeasurement {
  float Width = 0;  // the widest line
  float Height = 0;
  std::vector<TextLine> Lines;
  int MissingGlyphs = 0;
};

// The literal span holding value as typed.
[[nodiscard]] std::string LiteralSpan(std::string_view value);
// Reads a literal span at text[i]: answers its bytes and moves i past it, or nothing (i stays).
// A length running past the end takes the rest of the text.
bool ReadLiteralSpan(std::string_view text, std::size_t& i, std::string_view& literal);

class TextLayout final {
 public:
  TextLayout() = delete;

  // What stands for an inline picture in the measured lines: U+FFFC, the object replacement.
  static constexpr std::string_view SpriteCharacter = "\xEF\xBF\xBC";

  // Lays text out in lines no wider than maxWidth (unbounded by default; a line always holds
  // at least one character, so a zero or negative width puts one on each line; NaN does not
  // wrap). An empty text has no lines and no height.
  [[nodiscard]] static TextMeasurement Measure(std::string_view text, const TextStyle& style,
                                               float maxWidth = std::numeric_limits<float>::infinity());
  // The height of one line of the regular font at fontSize, before line spacing.
  [[nodiscard]] static float LineHeight(float fontSize);
  // The font file of a style, e.g. "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf".
  [[nodiscard]] static std::string FontPath(bool bold, bool italic);
  [[nodiscard]] static bool FontsAvailable();
};

}  // namespace Platform
