/*
 * Measures a text and maps its rendered characters back to the source. Preferred sizes, visible
 * lines and truncation all draw on Measure, which caches its results. RenderedCharacters and
 * StripTags walk the source piece by piece with ReadRichTextPiece, so both agree on what is a tag.
 */
#include "Platform/Engine/UI/Text.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "Platform/Core/Utf16.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "Platform/Engine/UI/RichText.h"

namespace Platform {

void Text::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  Layout::MarkDirty(*this);
  // Raised last, so listeners already find the new text stored and the layout marked.
  textChanged_.Raise(text_);
}

std::vector<RenderedCharacter> Text::Characters() const {
  auto characters = RenderedCharacters(text_, richText_);
  for (auto& c : characters) {
    c.Bold = c.Bold || IsBold(fontStyle_);
    c.Italic = c.Italic || IsItalic(fontStyle_);
  }
  return characters;
}

std::string Text::GetParsedText() const { return richText_ ? StripTags(text_) : text_; }

// Unwrapped and wrapped results have separate slots, so asking for the preferred width does not
// evict the wrapped lines. The reference returned lasts until MarkChanged clears the cache or a
// differing request refills its slot; copy what must live longer.
const TextMeasurement& Text::Measure(float width) const {
  bool unwrapped = !(width < std::numeric_limits<float>::infinity());  // also NaN
  std::size_t slot = unwrapped ? 0 : 1;
  if (measured_.size() < 2) measured_.resize(2);
  auto& entry = measured_[slot];
  TextStyle style = Style();
  bool same = entry.valid && entry.text == text_ && entry.style == style && (unwrapped || entry.width == width);
  if (!same) {
    entry.valid = true;
    entry.text = text_;
    entry.style = style;
    entry.width = unwrapped ? std::numeric_limits<float>::infinity() : width;
    entry.result = TextLayout::Measure(text_, style, entry.width);
  }
  return entry.result;
}

std::vector<TextLine> Text::VisibleLines() const {
  auto rect = GetComponent<RectTransform>();
  const auto& measured = Measure(rect ? rect->Width() : std::numeric_limits<float>::infinity());
  if (overflow_ != TextOverflow::Truncate || !rect) return measured.Lines;
  std::vector<TextLine> lines;
  float height = 0;
  // A small tolerance, so a rectangle sized to its text keeps its last line.
  const float room = rect->Height() + 0.5f;
  for (const auto& line : measured.Lines) {
    height += line.Height;
    if (height > room) break;
    lines.push_back(line);
  }
  return lines;
}

bool Text::IsTruncated() const {
  if (overflow_ != TextOverflow::Truncate || !GetComponent<RectTransform>()) return false;
  auto rect = GetComponent<RectTransform>();
  return VisibleLines().size() < Measure(rect->Width()).Lines.size();
}

float Text::PreferredWidth() const { return Measure(std::numeric_limits<float>::infinity()).Width; }

float Text::PreferredHeight() const {
  if (preferredHeight_) return *preferredHeight_;
  auto rect = GetComponent<RectTransform>();
  return Measure(rect ? rect->Width() : std::numeric_limits<float>::infinity()).Height;
}

// The unit count runs over the source in UTF-16, tags included, so each StringIndex points into
// the unstripped text. In "<b>A</b>B", A is bold at 3 and B is regular at 8.
std::vector<RenderedCharacter> Text::RenderedCharacters(std::string_view text, bool richText) {
  std::vector<RenderedCharacter> characters;
  // The base size is 0 because only bold and italic are read from this style.
  RichTextStyle style(0);
  int unit = 0;
  // The character at bytes[at], all of its bytes, in the current style.
  auto addCharacter = [&](std::string_view bytes, std::size_t& at) {
    const int units = DecodeUtf8(bytes, at) > 0xFFFF ? 2 : 1;
    characters.push_back({unit, units, style.Bold(), style.Italic(), false});
    unit += units;
  };
  for (std::size_t i = 0; i < text.size();) {
    if (!richText) {
      addCharacter(text, i);
      continue;
    }
    const std::size_t begin = i;
    const RichTextPiece piece = ReadRichTextPiece(text, i);
    if (piece.Kind == RichTextPiece::Text) {
      // The piece covers one byte, so the index goes back and the whole character is decoded from
      // its start.
      i = begin;
      addCharacter(text, i);
    } else if (piece.Kind == RichTextPiece::Literal) {
      // The distance between the two pointers is the length of the opening markup, which counts as
      // units but gives no character. It relies on Bytes being a view into text.
      const auto opening = static_cast<std::size_t>(piece.Bytes.data() - text.data()) - begin;  // "<lit=N>"
      unit += static_cast<int>(Utf16Length(text.substr(begin, opening)));
      for (std::size_t at = 0; at < piece.Bytes.size();) addCharacter(piece.Bytes, at);
    } else {
      const int units = static_cast<int>(Utf16Length(text.substr(begin, i - begin)));
      // Apply goes first, so a style tag changes the style and adds no character. A sprite tag
      // becomes one character as long as its whole tag, and other tags only advance the count.
      if (!style.Apply(piece.Bytes) && IsSpriteTag(piece.Bytes))
        characters.push_back({unit, units, style.Bold(), style.Italic(), true});
      unit += units;
    }
  }
  return characters;
}

std::string Text::StripTags(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const RichTextPiece piece = ReadRichTextPiece(text, i);
    // Text arrives byte by byte, but appending in order restores multi-byte characters, as no byte
    // inside one equals "<".
    if (piece.Kind != RichTextPiece::Tag) out += piece.Bytes;
  }
  return out;
}

}  // namespace Platform
