// RichTextTags: the tag algebra of the rich-text controls, pure and fed with positions: runs of
// simple tags found forwards and backwards, the inline image tags, where a position lies in an
// image tag, the caret correction, the rewriting of style tags around a selection and the
// insertion of an image tag.
//
//   std::u16string text = u"ab<b>cd</b>";
//   RichTextTags::Selection recorded{2, 2};
//   RichTextTags::AdjustTags(text, u"<b>", u"</b>", recorded);   // bold on at the caret
//   auto run = RichTextTags::FindTagRunBackward(text, 11);         // {7, 4}: "</b>"
//
// Positions are indices into the stored text (tags counted) in UTF-16 units, so the text is
// handled as UTF-16. A tag run is one or more tags "<name>" or "</name>" of lower-case letters
// without attributes; an image tag is "<size=N%><sprite=\"path\" index=N></size>" whose path is
// word characters and slashes, a dot and a lower-case extension.
//
// Thread rule: any thread (no state). Ownership: none.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Platform/Core/EnumNames.h"

namespace Kelvora::App::UI {

// Where a text index lies relative to one image tag.
enum class ItemLocation { None = 0, Outside = 1, Inside = 2 };
PLATFORM_ENUM_NAMES(ItemLocation, None, Outside, Inside)

class RichTextTags final {
 public:
  RichTextTags() = delete;

  // A found stretch of the text; Found() is false for none.
  struct Match {
    int Start = -1;
    int Length = 0;
    [[nodiscard]] bool Found() const noexcept { return Start >= 0; }
    [[nodiscard]] int End() const noexcept { return Start + Length; }
  };
  struct ImageTag {
    Match Tag;
    std::u16string Path;
  };
  // A recorded selection: anchor and focus as string positions.
  struct Selection {
    int Anchor = 0;
    int Focus = 0;
    friend bool operator==(const Selection&, const Selection&) = default;
  };

  static constexpr std::u16string_view Bold = u"<b>";
  static constexpr std::u16string_view BoldEnd = u"</b>";
  static constexpr std::u16string_view Italic = u"<i>";
  static constexpr std::u16string_view ItalicEnd = u"</i>";

  // The longest tag run that begins at the first position at or after from where one begins.
  [[nodiscard]] static Match FindTagRun(std::u16string_view text, int from);
  // The run found searching right to left from `from`: the one ending at the last position at
  // or before from where a tag ends, reaching as far left as the tags go.
  [[nodiscard]] static Match FindTagRunBackward(std::u16string_view text, int from);
  // Every run, from `from` leftwards: each search continues at the start of the run before.
  [[nodiscard]] static std::vector<Match> TagRunsBackward(std::u16string_view text, int from);
  // Every run from `from` rightwards.
  [[nodiscard]] static std::vector<Match> TagRunsForward(std::u16string_view text, int from);
  // The image tags of the text, left to right.
  [[nodiscard]] static std::vector<ImageTag> FindImageTags(std::u16string_view text);
  // The image tag "<size=sizePct%><sprite=\"path\" index=0></size>".
  [[nodiscard]] static std::u16string ImageTagText(int sizePct, std::u16string_view path);

  // When the match succeeded and its text holds tag: its first (last) place in the text.
  [[nodiscard]] static bool GetTagIndex(std::u16string_view text, const Match& group, std::u16string_view tag,
                                        int& tagIndex);
  [[nodiscard]] static bool GetLastTagIndex(std::u16string_view text, const Match& group, std::u16string_view tag,
                                            int& tagIndex);

  // Where index lies in the image tag: None outside it or at its ends, Outside right before its
  // closing "</size>" (just after the picture), else Inside.
  [[nodiscard]] static ItemLocation GetIndexLocationInImage(std::u16string_view text, int index, const Match& image);

  // The caret and selection correction: a caret right after a tag run goes before it; then the
  // first image tag holding either end moves that end to the tag's start (Inside) or end
  // (Outside). Answers the corrected selection.
  [[nodiscard]] static Selection CorrectSelection(std::u16string_view text, Selection selection);

  // Rewrites the tags of `text` so that the recorded selection gets (firstTag = opening tag) or
  // loses (firstTag = closing tag) the style, and shifts the selection to cover the same
  // characters. The selection is clamped to the text first.
  static void AdjustTags(std::u16string& text, std::u16string_view firstTag, std::u16string_view secondTag,
                         Selection& selection);

  // Puts the image tag in place of the recorded selection (at the caret without one), the
  // selection clamped to the text first; answers the new text.
  [[nodiscard]] static std::u16string InsertImage(std::u16string_view text, Selection selection,
                                                  std::u16string_view imageTag);

  [[nodiscard]] static Selection Clamped(std::u16string_view text, Selection selection);
};

}  // namespace Kelvora::App::UI
