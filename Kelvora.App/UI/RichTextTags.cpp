/*
 * Scans rich text by hand for simple tags and image tags, and rewrites style tags around a
 * selection. Small matchers test one position and answer a length, 0 for no match; the run
 * searches chain them over neighbouring tags, and the caret correction and the rewriting build on
 * those runs. AdjustTags first settles where the existing opening and closing tags lie relative to
 * the selection, then wraps, moves, joins or cleans. Nothing is kept between calls, so an edit
 * must itself shift the caller's selection by the lengths it inserts and removes.
 */
#include "Kelvora.App/UI/RichTextTags.h"

#include <algorithm>

namespace Kelvora::App::UI {
namespace {

// ImageTagAt matches these pieces and ImageTagText writes them, so changing one alters both
// together, and texts already stored in the former shape would no longer be recognised.
constexpr std::u16string_view kImageOpen = u"<size=";
constexpr std::u16string_view kImageSprite = u"%><sprite=\"";
constexpr std::u16string_view kImageIndex = u"\" index=";
constexpr std::u16string_view kImageClose = u"></size>";

bool IsLower(char16_t c) { return c >= u'a' && c <= u'z'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsWord(char16_t c) {
  return IsLower(c) || IsDigit(c) || (c >= u'A' && c <= u'Z') || c == u'_';
}

int Size(std::u16string_view text) { return static_cast<int>(text.size()); }

// The length of the one tag "<name>" or "</name>" beginning at i, or 0.
int TagAt(std::u16string_view text, int i) {
  // An upper-case letter, a digit or an attribute before the closing bracket gives 0. Of an image
  // tag, therefore, just the closing size tag counts as a simple tag.
  const int n = Size(text);
  if (i < 0 || i >= n || text[static_cast<std::size_t>(i)] != u'<') return 0;
  int j = i + 1;
  if (j < n && text[static_cast<std::size_t>(j)] == u'/') ++j;
  const int letters = j;
  while (j < n && IsLower(text[static_cast<std::size_t>(j)])) ++j;
  if (j == letters || j >= n || text[static_cast<std::size_t>(j)] != u'>') return 0;
  return j + 1 - i;
}

// The length of the one tag ending right before e, or 0.
int TagBefore(std::u16string_view text, int e) {
  // The mirror of TagAt: e is the position after the tag, and the parts are read right to left. j
  // can reach -1, hence the checks before each read.
  if (e <= 0 || e > Size(text) || text[static_cast<std::size_t>(e - 1)] != u'>') return 0;
  int j = e - 2;
  while (j >= 0 && IsLower(text[static_cast<std::size_t>(j)])) --j;
  if (j == e - 2) return 0;  // no letters
  if (j >= 0 && text[static_cast<std::size_t>(j)] == u'/') --j;
  if (j < 0 || text[static_cast<std::size_t>(j)] != u'<') return 0;
  return e - j;
}

// The length of a run of digits at i (at least one), or 0.
int DigitsAt(std::u16string_view text, int i) {
  int j = i;
  while (j < Size(text) && IsDigit(text[static_cast<std::size_t>(j)])) ++j;
  return j - i;
}

bool LiteralAt(std::u16string_view text, int i, std::u16string_view literal) {
  // The bound on i is tested first because substr throws when its start is past the end.
  return i >= 0 && i <= Size(text) && text.substr(static_cast<std::size_t>(i)).starts_with(literal);
}

// The image tag beginning at i: its length and path, or 0.
int ImageTagAt(std::u16string_view text, int i, std::u16string& path) {
  // path is written once the last piece has matched, so a failed call leaves it as it was. The
  // path holds one dot: img/cat_1.png passes, while a.b.png stops at its second dot and cat.PNG
  // lacks a lower-case extension, so both give 0.
  if (!LiteralAt(text, i, kImageOpen)) return 0;
  int j = i + Size(kImageOpen);
  int digits = DigitsAt(text, j);
  if (digits == 0) return 0;
  j += digits;
  if (!LiteralAt(text, j, kImageSprite)) return 0;
  j += Size(kImageSprite);
  // The path: word characters and slashes, a dot, lower-case letters.
  const int pathStart = j;
  while (j < Size(text) && (IsWord(text[static_cast<std::size_t>(j)]) || text[static_cast<std::size_t>(j)] == u'/')) ++j;
  if (j == pathStart || j >= Size(text) || text[static_cast<std::size_t>(j)] != u'.') return 0;
  ++j;
  const int extension = j;
  while (j < Size(text) && IsLower(text[static_cast<std::size_t>(j)])) ++j;
  if (j == extension) return 0;
  const int pathEnd = j;
  if (!LiteralAt(text, j, kImageIndex)) return 0;
  j += Size(kImageIndex);
  digits = DigitsAt(text, j);
  if (digits == 0) return 0;
  j += digits;
  if (!LiteralAt(text, j, kImageClose)) return 0;
  j += Size(kImageClose);
  path.assign(text.substr(static_cast<std::size_t>(pathStart), static_cast<std::size_t>(pathEnd - pathStart)));
  return j - i;
}

std::u16string_view Of(std::u16string_view text, const RichTextTags::Match& m) {
  return text.substr(static_cast<std::size_t>(m.Start), static_cast<std::size_t>(m.Length));
}

void Remove(std::u16string& text, int at, std::u16string_view tag) {
  text.erase(static_cast<std::size_t>(at), tag.size());
}
void Insert(std::u16string& text, int at, std::u16string_view tag) {
  text.insert(static_cast<std::size_t>(at), tag.data(), tag.size());
}

enum class State { None, AtEdge, Inside };

}  // namespace

RichTextTags::Match RichTextTags::FindTagRun(std::u16string_view text, int from) {
  // Nothing left of from is read, so a start in the middle of a run yields the tags from there on.
  // A from past the end finds nothing.
  for (int p = std::max(0, from); p < Size(text); ++p) {
    int length = 0;
    while (const int tag = TagAt(text, p + length)) length += tag;
    if (length > 0) return {p, length};
  }
  return {};
}

RichTextTags::Match RichTextTags::FindTagRunBackward(std::u16string_view text, int from) {
  // Take ab, an opening b tag, cd and a closing b tag, 11 characters. From 10 lies within the
  // closing tag, so e walks down to 5, where the opening tag ends, and the answer is start 2,
  // length 3.
  for (int e = std::min(from, Size(text)); e > 0; --e) {
    int start = e;
    while (const int tag = TagBefore(text, start)) start -= tag;
    if (start < e) return {start, e - start};
  }
  return {};
}

std::vector<RichTextTags::Match> RichTextTags::TagRunsBackward(std::u16string_view text, int from) {
  std::vector<Match> runs;
  // The next search starts at the left end of the run just found, so the position strictly falls
  // and the loop ends.
  for (Match m = FindTagRunBackward(text, from); m.Found(); m = FindTagRunBackward(text, m.Start)) runs.push_back(m);
  return runs;
}

std::vector<RichTextTags::Match> RichTextTags::TagRunsForward(std::u16string_view text, int from) {
  std::vector<Match> runs;
  for (Match m = FindTagRun(text, from); m.Found(); m = FindTagRun(text, m.End())) runs.push_back(m);
  return runs;
}

std::vector<RichTextTags::ImageTag> RichTextTags::FindImageTags(std::u16string_view text) {
  std::vector<ImageTag> tags;
  std::u16string path;
  for (int i = 0; i < Size(text);) {
    if (const int length = ImageTagAt(text, i, path)) {
      tags.push_back({{i, length}, path});
      i += length;
    } else {
      ++i;
    }
  }
  return tags;
}

std::u16string RichTextTags::ImageTagText(int sizePct, std::u16string_view path) {
  std::u16string tag(kImageOpen);
  // A negative sizePct, or a path outside the pattern in ImageTagAt, gives text that FindImageTags
  // does not find.
  for (char c : std::to_string(sizePct)) tag += static_cast<char16_t>(c);
  tag += kImageSprite;
  tag += path;
  tag += kImageIndex;
  tag += u"0";
  tag += kImageClose;
  return tag;
}

bool RichTextTags::GetTagIndex(std::u16string_view text, const Match& group, std::u16string_view tag, int& tagIndex) {
  tagIndex = -1;
  if (!group.Found()) return false;
  // The search stays within the run, and the brackets belong to tag, so a b tag cannot match part
  // of a longer name. The offset found is relative to the run.
  const auto at = Of(text, group).find(tag);
  if (at == std::u16string_view::npos) return false;
  tagIndex = group.Start + static_cast<int>(at);
  return true;
}

bool RichTextTags::GetLastTagIndex(std::u16string_view text, const Match& group, std::u16string_view tag,
                                   int& tagIndex) {
  tagIndex = -1;
  if (!group.Found()) return false;
  const auto at = Of(text, group).rfind(tag);
  if (at == std::u16string_view::npos) return false;
  tagIndex = group.Start + static_cast<int>(at);
  return true;
}

ItemLocation RichTextTags::GetIndexLocationInImage(std::u16string_view text, int index, const Match& image) {
  // For an image tag at 10 with length 40, 10 and 50 give None. The closing size tag is 7 long, so
  // 43 gives Outside, and the other positions between give Inside.
  if (index >= image.End() || index <= image.Start) return ItemLocation::None;
  const int offset = index - image.Start;
  const Match run = FindTagRun(Of(text, image), offset);
  return run.Found() && run.Start == offset ? ItemLocation::Outside : ItemLocation::Inside;
}

RichTextTags::Selection RichTextTags::Clamped(std::u16string_view text, Selection selection) {
  // The ends are clamped separately, so a backward selection, with its anchor right of its focus,
  // stays backward.
  return {std::clamp(selection.Anchor, 0, Size(text)), std::clamp(selection.Focus, 0, Size(text))};
}

RichTextTags::Selection RichTextTags::CorrectSelection(std::u16string_view text, Selection s) {
  s = Clamped(text, s);
  if (s.Anchor == s.Focus) {
    // A caret right after a picture is moved here too, to just before the closing size tag. The
    // image loop below then sees it as Outside and puts it back at the picture's end, so this step
    // must come first.
    const Match run = FindTagRunBackward(text, s.Anchor);
    if (run.Found() && run.End() == s.Anchor) s.Anchor = s.Focus = s.Anchor - run.Length;
  }
  for (const auto& image : FindImageTags(text)) {
    const auto anchor = GetIndexLocationInImage(text, s.Anchor, image.Tag);
    const auto focus = GetIndexLocationInImage(text, s.Focus, image.Tag);
    if (anchor == ItemLocation::None && focus == ItemLocation::None) continue;
    auto moved = [&](int at, ItemLocation where) {
      return where == ItemLocation::Inside ? image.Tag.Start : where == ItemLocation::Outside ? image.Tag.End() : at;
    };
    s.Anchor = moved(s.Anchor, anchor);
    s.Focus = moved(s.Focus, focus);
    break;
  }
  return s;
}

void RichTextTags::AdjustTags(std::u16string& str, std::u16string_view firstTag, std::u16string_view secondTag,
                              Selection& selection) {
  // A deletion since the selection was recorded must not make an edit past the end.
  selection = Clamped(str, selection);
  const std::u16string text = str;  // the searches read the text as it was on entry
  int& a = selection.Anchor;
  int& f = selection.Focus;
  const int lo = std::min(a, f);
  int hi = std::max(a, f);
  const bool selected = a != f;
  const int o = Size(firstTag);
  const int c = Size(secondTag);

  // The opening tag at the selection's end, or inside it.
  int p = -1;
  State stateO = State::None;
  // p is where firstTag stands. A run touching the selection's end wins; otherwise the nearest run
  // to the left that holds the tag decides.
  if (const Match run = FindTagRun(text, hi); run.Found() && run.Start == hi && GetTagIndex(text, run, firstTag, p)) {
    stateO = State::AtEdge;
  } else {
    p = -1;
    if (selected)
      for (const auto& back : TagRunsBackward(text, hi))
        if (GetLastTagIndex(text, back, firstTag, p)) {
          // A tag exactly at lo already stands where the style should begin, and one further left
          // lies before the selection, so neither counts as Inside.
          stateO = lo < p ? State::Inside : State::None;
          break;
        }
  }

  // The closing tag at the selection's start, or inside it.
  int q = -1;
  State stateC = State::None;
  // The mirror search for secondTag, whose place is q: a run ending at the selection's start wins,
  // else the first one to the right that holds it.
  if (const Match run = FindTagRunBackward(text, lo);
      run.Found() && run.End() == lo && GetLastTagIndex(text, run, secondTag, q)) {
    stateC = State::AtEdge;
  } else {
    q = -1;
    if (selected)
      for (const auto& forward : TagRunsForward(text, lo))
        if (GetTagIndex(text, forward, secondTag, q)) {
          stateC = q < hi ? State::Inside : State::None;
          break;
        }
  }

  auto wrap = [&] {
    // The end goes first so that lo and hi both stay right. Bold on for 1 to 3 of abcd puts the
    // tags around bc and moves the selection to 4 and 6.
    Insert(str, hi, secondTag);
    Insert(str, lo, firstTag);
    a += o;
    f += o;
  };
  auto moveC = [&](bool endOnly) {
    // q lies left of hi, so it survives the insertion. With ab in bold followed by a selected cd
    // at 9 to 11, the closing tag goes from 5 to behind cd, and the selection becomes 5 to 7. With
    // endOnly the tag was inside the selection, so just the later end shifts.
    Insert(str, hi, secondTag);
    Remove(str, q, secondTag);
    if (!endOnly) {
      a -= c;
      f -= c;
    } else if (a >= f) {
      a -= c;
    } else {
      f -= c;
    }
  };
  auto moveO = [&](bool startOnly) {
    // p is never left of lo, so removing before inserting keeps lo right. When p equals lo the
    // text stays as it is and the caret simply steps behind the tag. With startOnly the later end
    // stays, since the removal and the insertion in front of it cancel out.
    if (p != lo) {
      Remove(str, p, firstTag);
      Insert(str, lo, firstTag);
    }
    if (!startOnly) {
      a += o;
      f += o;
    } else if (a < f) {
      a += o;
    } else {
      f += o;
    }
  };

  if (stateO == State::None) {
    if (stateC == State::None)
      wrap();
    else
      moveC(stateC == State::Inside);
  } else if (stateO == State::AtEdge) {
    if (stateC == State::None) {
      moveO(false);
    } else if (stateC == State::AtEdge) {
      // Between a closing and an opening tag of one style: the two runs join around it.
      Remove(str, p, firstTag);
      // q lies left of p, so erasing at p did not disturb it. Only this second removal is in front
      // of the selection, which therefore shifts by c.
      Remove(str, q, secondTag);
      a -= c;
      f -= c;
    } else {
      // The opening tag at the end belongs to the next styled stretch and stays; the closing tag
      // moves up to it.
      moveC(true);
    }
  } else if (stateC != State::Inside) {
    moveO(true);
  } else {
    // Clean and wrap: every opening, then every closing tag inside the selection goes, and one
    // pair wraps it.
    int removed = 0;
    // With ab, a bold cd and ef selected from 0 to 13, 3 and then 4 characters go, so hi falls to
    // 6. The new pair then wraps abcdef, and the selection ends as 3 to 9.
    Remove(str, p, firstTag);
    hi -= o;
    removed += o;
    auto removeAll = [&](std::u16string_view tag) {
      // Each pass searches again from lo because the erase has shifted the text; hi shrinks along
      // with it, so tags behind the selection are not touched.
      for (auto at = str.find(tag, static_cast<std::size_t>(lo));
           at != std::u16string::npos && static_cast<int>(at) < hi; at = str.find(tag, static_cast<std::size_t>(lo))) {
        Remove(str, static_cast<int>(at), tag);
        hi -= Size(tag);
        removed += Size(tag);
      }
    };
    removeAll(firstTag);
    removeAll(secondTag);
    if (a < f)
      f -= removed;
    else
      a -= removed;
    Insert(str, hi, secondTag);
    Insert(str, lo, firstTag);
    a += o;
    f += o;
  }
}

std::u16string RichTextTags::InsertImage(std::u16string_view text, Selection selection, std::u16string_view imageTag) {
  selection = Clamped(text, selection);
  // Without a selection lo equals hi and nothing is cut out. The caller's selection is not
  // shifted, as it came by value.
  const auto lo = static_cast<std::size_t>(std::min(selection.Anchor, selection.Focus));
  const auto hi = static_cast<std::size_t>(std::max(selection.Anchor, selection.Focus));
  std::u16string next(text.substr(0, lo));
  next += imageTag;
  next += text.substr(hi);
  return next;
}

}  // namespace Kelvora::App::UI
