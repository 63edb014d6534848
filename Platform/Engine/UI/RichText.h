// RichText: reads a rich text the one way the layout, the caret and the page all read it.
//
//   RichTextStyle style(text.FontSize());
//   for (std::size_t i = 0; i < source.size();) {
//     RichTextPiece piece = ReadRichTextPiece(source, i);
//     if (piece.Kind == RichTextPiece::Tag) { style.Apply(piece.Bytes); continue; }
//     ...piece.Bytes are shown characters in style.Bold(), style.Italic(), style.Size()
//   }
//
// A piece is a literal span's bytes (shown as typed, tags in it are text; see LiteralSpan), a
// tag ("<" then a letter, "/" or "#", up to the first ">" with no "<" before it; Bytes is its
// inside) or one byte of text. Tag names are read regardless of case. The style follows <b>,
// <i>, <size=N>, <size=N%> (a number that does not read keeps the current size) and their
// closing tags; an inline picture is a tag named "sprite".
//
// Thread rule: plain values, no shared state.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace Platform {

struct RichTextPiece {
  enum KindType { Text, Literal, Tag } Kind = Text;
  std::string_view Bytes;  // the shown bytes, or the tag's inside
  std::size_t Begin = 0;   // where the piece starts in the source, markup included
};

// Reads the piece at text[i] and moves i past it (i < text.size()).
[[nodiscard]] RichTextPiece ReadRichTextPiece(std::string_view text, std::size_t& i);

// Whether a tag's name is name, regardless of case.
[[nodiscard]] bool IsTagNamed(std::string_view inside, std::string_view name);
// Whether the tag is an inline picture, and its picture's name ("<sprite=name>",
// "<sprite name=\"name\">"...: the first word or quoted value after the tag's name).
[[nodiscard]] bool IsSpriteTag(std::string_view inside);
[[nodiscard]] std::string_view SpriteName(std::string_view inside);

class RichTextStyle {
 public:
  explicit RichTextStyle(float baseSize) : base_(baseSize), sizes_{baseSize} {}

  // Follows a style tag; answers false (and changes nothing) for any other tag.
  bool Apply(std::string_view inside);

  [[nodiscard]] bool Bold() const { return bold_ > 0; }
  [[nodiscard]] bool Italic() const { return italic_ > 0; }
  [[nodiscard]] float Size() const { return sizes_.back(); }

 private:
  float base_;
  int bold_ = 0, italic_ = 0;
  std::vector<float> sizes_;
};

}  // namespace Platform
