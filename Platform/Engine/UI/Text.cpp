#include "Platform/Engine/UI/Text.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "Platform/Core/Utf16.h"
#include "Platform/Engine/UI/RectTransform.h"

namespace Platform {

void Text::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  Layout::MarkDirty(*this);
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

namespace {
// The length of the tag at i ("<...>" whose inside starts with a letter, "/" or "#" and holds
// no further "<"), or 0.
std::size_t TagLength(std::string_view text, std::size_t i) {
  if (text[i] != '<' || i + 1 >= text.size()) return 0;
  unsigned char first = static_cast<unsigned char>(text[i + 1]);
  if (!std::isalpha(first) && first != '/' && first != '#') return 0;
  auto close = text.find('>', i + 1);
  auto nextOpen = text.find('<', i + 1);
  if (close == std::string_view::npos || (nextOpen != std::string_view::npos && nextOpen < close)) return 0;
  return close + 1 - i;
}
}  // namespace

std::vector<RenderedCharacter> Text::RenderedCharacters(std::string_view text, bool richText) {
  std::vector<RenderedCharacter> characters;
  int bold = 0, italic = 0;
  int unit = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (richText) {
      if (std::size_t length = TagLength(text, i)) {
        std::string_view inside = text.substr(i + 1, length - 2);
        if (inside == "b")
          ++bold;
        else if (inside == "/b")
          bold = std::max(0, bold - 1);
        else if (inside == "i")
          ++italic;
        else if (inside == "/i")
          italic = std::max(0, italic - 1);
        const int units = static_cast<int>(Utf16Length(text.substr(i, length)));
        if (inside.starts_with("sprite")) characters.push_back({unit, units, bold > 0, italic > 0, true});
        unit += units;
        i += length;
        continue;
      }
    }
    const char32_t c = DecodeUtf8(text, i);
    const int units = c > 0xFFFF ? 2 : 1;
    characters.push_back({unit, units, bold > 0, italic > 0, false});
    unit += units;
  }
  return characters;
}

std::string Text::StripTags(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::string_view literal;
    if (ReadLiteralSpan(text, i, literal)) {
      out += literal;
      continue;
    }
    if (text[i] == '<' && i + 1 < text.size()) {
      unsigned char first = static_cast<unsigned char>(text[i + 1]);
      if (std::isalpha(first) || first == '/' || first == '#') {
        auto close = text.find('>', i + 1);
        auto nextOpen = text.find('<', i + 1);
        if (close != std::string_view::npos && (nextOpen == std::string_view::npos || nextOpen > close)) {
          i = close + 1;
          continue;
        }
      }
    }
    out += text[i++];
  }
  return out;
}

}  // namespace Platform
