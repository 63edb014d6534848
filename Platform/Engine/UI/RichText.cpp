/*
 * Splits a string into pieces and folds its tags into a running style. ReadRichTextPiece tries a
 * literal span, then a tag, then a single byte, moving the caller's index past what it read. The
 * caller passes a tag's inside to RichTextStyle::Apply, and one that Apply refuses can still be
 * tested with IsSpriteTag. Pieces are views into the source, which must outlive them.
 */
#include "Platform/Engine/UI/RichText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "Platform/Engine/UI/TextLayout.h"

namespace Platform {

namespace {

// On false, i and inside are untouched, so the caller can read the same "<" as text. In "<b<i>"
// the first "<" is text, because another opens before the ">", and "<i>" is then read as a tag.
bool ReadTag(std::string_view text, std::size_t& i, std::string_view& inside) {
  if (text[i] != '<' || i + 1 >= text.size()) return false;
  const unsigned char first = static_cast<unsigned char>(text[i + 1]);
  if (!std::isalpha(first) && first != '/' && first != '#') return false;
  const auto close = text.find('>', i + 1);
  const auto nextOpen = text.find('<', i + 1);
  if (close == std::string_view::npos || (nextOpen != std::string_view::npos && nextOpen < close)) return false;
  inside = text.substr(i + 1, close - i - 1);
  i = close + 1;
  return true;
}

// The size a "size=..." tag asks for: pixels, or a percentage of the base size.
float SizeOf(std::string_view value, float base, float current) {
  // Quotes go before the percent test, so "150%" in quotes still reads as a percentage: 54 for a
  // base of 36.
  if (!value.empty() && (value.front() == '"' || value.front() == '\'')) value.remove_prefix(1);
  if (!value.empty() && (value.back() == '"' || value.back() == '\'')) value.remove_suffix(1);
  const bool percent = !value.empty() && value.back() == '%';
  if (percent) value.remove_suffix(1);
  float number = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // The whole value must be a number, so "12px" keeps the current size. from_chars also accepts
  // "inf" and "nan", hence the finite test.
  if (error != std::errc() || end != value.data() + value.size() || !std::isfinite(number) || number < 0)
    return current;
  return percent ? base * number / 100 : number;
}

}  // namespace

RichTextPiece ReadRichTextPiece(std::string_view text, std::size_t& i) {
  RichTextPiece piece;
  piece.Begin = i;
  if (ReadLiteralSpan(text, i, piece.Bytes)) {
    piece.Kind = RichTextPiece::Literal;
  } else if (ReadTag(text, i, piece.Bytes)) {
    piece.Kind = RichTextPiece::Tag;
  } else {
    // One byte may be only part of a UTF-8 character; a caller that needs whole characters must
    // decode from piece.Begin.
    piece.Bytes = text.substr(i++, 1);
  }
  return piece;
}

bool IsTagNamed(std::string_view inside, std::string_view name) {
  return inside.size() == name.size() && std::equal(inside.begin(), inside.end(), name.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool IsSpriteTag(std::string_view inside) { return inside.size() >= 6 && IsTagNamed(inside.substr(0, 6), "sprite"); }

std::string_view SpriteName(std::string_view inside) {
  std::string_view name = inside.substr(std::min<std::size_t>(6, inside.size()));
  if (name.starts_with('=')) name.remove_prefix(1);
  if (!name.empty() && (name.front() == '"' || name.front() == '\'')) {
    const char quote = name.front();
    name.remove_prefix(1);
    // Without a closing quote, find gives npos and the rest of the tag is the name.
    return name.substr(0, name.find(quote));
  }
  return name.substr(0, name.find(' '));
}

// Bold and italic are depths, so after "<b><b></b>" the text is still bold, and a stray closing
// tag stops at zero. Sizes are a stack: an unreadable size pushes the current one again, so that
// its closing tag removes its own entry.
bool RichTextStyle::Apply(std::string_view inside) {
  if (IsTagNamed(inside, "b"))
    ++bold_;
  else if (IsTagNamed(inside, "/b"))
    bold_ = std::max(0, bold_ - 1);
  else if (IsTagNamed(inside, "i"))
    ++italic_;
  else if (IsTagNamed(inside, "/i"))
    italic_ = std::max(0, italic_ - 1);
  else if (inside.size() > 5 && IsTagNamed(inside.substr(0, 5), "size="))
    sizes_.push_back(SizeOf(inside.substr(5), base_, sizes_.back()));
  else if (IsTagNamed(inside, "/size")) {
    // The bottom entry is the base size and stays, which keeps sizes_.back() valid in Size().
    if (sizes_.size() > 1) sizes_.pop_back();
  } else
    return false;
  return true;
}

}  // namespace Platform
