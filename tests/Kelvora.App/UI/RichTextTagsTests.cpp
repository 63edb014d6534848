// The tag algebra of the rich-text controls: the tag-run scanners both ways, the image tags,
// the caret correction, the rewriting of style tags over its state table, and image insertion.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kelvora.App/UI/RichTextTags.h"
#include "Platform/Core/Utf16.h"

namespace Kelvora::App::UI {
namespace {

using Tags = RichTextTags;
using Selection = RichTextTags::Selection;

std::u16string U(const std::string& text) { return Platform::ToUtf16(text); }
std::string S(const std::u16string& text) { return Platform::FromUtf16(text); }

const std::string kImage = "<size=600%><sprite=\"1/a.jpg\" index=0></size>";  // 44 units

TEST(RichTextTags, TagRunsAreFoundForwardAndBackwardAsWholeRuns) {
  const auto text = U("a<b><i>c</i></b> <a href> <B> d");
  EXPECT_EQ(Tags::FindTagRun(text, 0).Start, 1);
  EXPECT_EQ(Tags::FindTagRun(text, 0).Length, 6);
  EXPECT_EQ(Tags::FindTagRun(text, 2).Start, 4);  // the longest run from the first place one begins
  EXPECT_EQ(Tags::FindTagRun(text, 9).Start, 12);
  EXPECT_FALSE(Tags::FindTagRun(text, 16).Found());  // attributes and capitals are no simple tags
  const auto back = Tags::FindTagRunBackward(text, 16);
  EXPECT_EQ(back.Start, 8);
  EXPECT_EQ(back.Length, 8);
  EXPECT_EQ(Tags::FindTagRunBackward(text, 7).Start, 1);
  EXPECT_EQ(Tags::FindTagRunBackward(text, 10).Start, 1);  // ends at or before the start point
  EXPECT_FALSE(Tags::FindTagRunBackward(text, 1).Found());
  std::vector<int> starts;
  for (const auto& run : Tags::TagRunsBackward(text, 31)) starts.push_back(run.Start);
  EXPECT_THAT(starts, ::testing::ElementsAre(8, 1));
  int at = 0;
  EXPECT_TRUE(Tags::GetLastTagIndex(text, back, u"</b>", at));
  EXPECT_EQ(at, 12);
  EXPECT_FALSE(Tags::GetTagIndex(text, back, u"<b>", at));
  EXPECT_EQ(at, -1);
  EXPECT_FALSE(Tags::GetTagIndex(text, {}, u"<b>", at));
}

TEST(RichTextTags, ImageTagsNameTheirPathAndLocatePositions) {
  const auto text = U("x" + kImage + "y<size=600%><sprite=\"/etc/x.png\" index=1></size>" +
                      "<size=600%><sprite=\"a.PNG\" index=0></size>");
  const auto images = Tags::FindImageTags(text);
  ASSERT_EQ(images.size(), 2u);  // an upper-case extension is no image tag
  EXPECT_EQ(S(images[0].Path), "1/a.jpg");
  EXPECT_EQ(images[0].Tag.Start, 1);
  EXPECT_EQ(images[0].Tag.Length, 44);
  EXPECT_EQ(S(images[1].Path), "/etc/x.png");  // admitted here; the loader checks the path
  EXPECT_EQ(S(Tags::ImageTagText(600, u"1/a.jpg")), kImage);
  const struct {
    int index;
    ItemLocation where;
  } cases[] = {{0, ItemLocation::None},  {1, ItemLocation::None},     {2, ItemLocation::Inside},
               {12, ItemLocation::Inside}, {37, ItemLocation::Inside}, {38, ItemLocation::Outside},
               {39, ItemLocation::Inside}, {45, ItemLocation::None}};
  for (const auto& c : cases)
    EXPECT_EQ(Tags::GetIndexLocationInImage(text, c.index, images[0].Tag), c.where) << c.index;
}

TEST(RichTextTags, CaretsLeaveTagRunsAndImageTags) {
  const struct {
    std::string text;
    Selection before, after;
  } cases[] = {
      {"<b>ab</b>cd", {9, 9}, {5, 5}},         // right after "</b>": before it
      {"a<b><i>c", {7, 7}, {1, 1}},            // before the whole run
      {"<b>ab</b>cd", {9, 11}, {9, 11}},       // a selection keeps its ends at runs
      {"x" + kImage + "y", {10, 10}, {1, 1}},  // inside an image: its start
      {"x" + kImage + "y", {38, 38}, {45, 45}},  // right before its "</size>": its end
      {"x" + kImage + "y", {45, 45}, {45, 45}},  // after it: stays after the picture
      {"x" + kImage + "y", {0, 20}, {0, 1}},
      {"x" + kImage + "y", {60, 60}, {46, 46}},  // clamped to the text
  };
  for (const auto& c : cases) EXPECT_EQ(Tags::CorrectSelection(U(c.text), c.before), c.after) << c.text;
}

// Every cell of the state table (the state of the opening tag at or before the selection's end
// by the state of the closing tag at or after its start), with the selection after the edit.
TEST(RichTextTags, AdjustTagsOverItsStateTable) {
  const struct {
    const char* cell;
    std::string text;
    Selection recorded;
    bool on;
    std::string result;
    Selection after;
  } cases[] = {
      {"caret, bold on", "abcd", {2, 2}, true, "ab<b></b>cd", {5, 5}},
      {"caret, bold off again", "ab<b></b>cd", {5, 5}, false, "abcd", {2, 2}},
      {"none/none: wrap", "ab cd", {0, 2}, true, "<b>ab</b> cd", {3, 5}},
      {"none/at-start: move C", "<b>ab</b>cd", {9, 11}, true, "<b>abcd</b>", {5, 7}},
      {"none/inside: move C, end only", "<b>abc</b>de", {4, 11}, true, "<b>abcd</b>e", {4, 7}},
      {"none/inside, focus first", "<b>abc</b>de", {11, 4}, true, "<b>abcd</b>e", {7, 4}},
      {"at-end/none: move O", "ab<b>cd</b>", {0, 2}, true, "<b>abcd</b>", {3, 5}},
      {"at-end/at-start: merge", "<b>a</b>word<b>c</b>", {8, 12}, true, "<b>awordc</b>", {4, 8}},
      {"at-end/at-start: bold off a whole run", "<b>ab</b>", {3, 5}, false, "ab", {0, 2}},
      {"at-end/inside: move C, end only", "<b>x</b>y<b>z</b>", {3, 9}, true, "<b>xy</b><b>z</b>", {3, 5}},
      {"inside/none: move O, start only", "a<b>bc</b>", {0, 5}, true, "<b>abc</b>", {3, 5}},
      {"inside/at-start: move O, start only", "<b>a</b>b<b>c", {8, 13}, true, "<b>a</b><b>bc", {11, 13}},
      {"inside/inside: clean and wrap", "x<b>y</b>z<b>w</b>", {0, 18}, true, "<b>xyzw</b>", {3, 7}},
      {"bold off inside bold", "<b>abcd</b>", {4, 6}, false, "<b>a</b>bc<b>d</b>", {8, 10}},
      {"recorded past a shortened text", "ab", {5, 9}, true, "ab<b></b>", {5, 5}},
  };
  for (const auto& c : cases) {
    auto text = U(c.text);
    Selection selection = c.recorded;
    if (c.on)
      Tags::AdjustTags(text, Tags::Bold, Tags::BoldEnd, selection);
    else
      Tags::AdjustTags(text, Tags::BoldEnd, Tags::Bold, selection);
    EXPECT_EQ(S(text), c.result) << c.cell;
    EXPECT_EQ(selection, c.after) << c.cell;
  }
  auto italic = U("<b>ab</b>");
  Selection word{3, 5};
  Tags::AdjustTags(italic, Tags::Italic, Tags::ItalicEnd, word);
  EXPECT_EQ(S(italic), "<b><i>ab</i></b>");
  EXPECT_EQ(word, (Selection{6, 8}));
}

TEST(RichTextTags, AnImageReplacesTheSelectionOrGoesAtTheCaret) {
  const auto tag = Tags::ImageTagText(600, u"9/p.jpg");
  EXPECT_EQ(S(Tags::InsertImage(u"abcd", {2, 2}, tag)), "ab" + S(tag) + "cd");
  EXPECT_EQ(S(Tags::InsertImage(u"abcd", {3, 1}, tag)), "a" + S(tag) + "d");
  EXPECT_EQ(S(Tags::InsertImage(u"ab", {7, 7}, tag)), "ab" + S(tag));  // a text shortened since
}

}  // namespace
}  // namespace Kelvora::App::UI
