// RichTextControlsScript on a field built with its tool strip: toggles that rewrite the tags
// around the recorded selection, the selection recorded and corrected after events and key
// releases, plain-text mode, the images of the text loaded at start and the add-image button.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Kelvora.App/UI/RichTextControlsScript.h"
#include "Platform/Async/Async.h"
#include "Platform/Async/SyncWait.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/UI/EventSystem.h"
#include "Platform/Engine/UI/Text.h"
#include "Platform/Media/Sprite.h"
#include "Platform/Media/Texture.h"
#include "tests/Kelvora.App/UI/WidgetTest.h"

namespace Kelvora::App::Testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::string kImage = "<size=600%><sprite=\"1/a.jpg\" index=0></size>";

class RichTextControls : public WidgetTest {
 protected:
  // A rich-text field with the strip, holding text from the start; started.
  void Make(const std::string& text = "", bool admin = true, int limit = 1000) {
    members->adminMode = admin;
    Row("Notes", {{"maxCharacters", limit}});
    field = Field("Notes", 1,
                  {.lineType = Platform::LineType::MultiLineNewline, .addRichTextControls = true, .richText = true});
    field->SetText(text);
    strip = field->Owner()->GetComponentInChildren<UI::RichTextControlsScript>(true);
    ASSERT_TRUE(strip);
    driver.Step(2);
  }
  // A tap that moved the selection without the field's events (as a pointer drag does).
  void TapTo(int anchor, int focus) {
    Platform::Input::InjectMouseButtonHeld(0, true);
    driver.Step();
    field->SetSelectionWithoutNotify(anchor, focus);
    Platform::Input::InjectMouseButtonHeld(0, false);
    driver.Step();
  }
  [[nodiscard]] std::string Path(const std::shared_ptr<Platform::Toggle>& toggle) const { return toggle->Owner()->Path(); }
  [[nodiscard]] std::pair<int, int> Selected() const { return {field->SelectionAnchor(), field->SelectionFocus()}; }

  std::shared_ptr<UI::KVInputField> field;
  std::shared_ptr<UI::RichTextControlsScript> strip;
};

TEST_F(RichTextControls, BoldOnASelectedWordWrapsItAndKeepsItSelected) {
  Make("make this bold");
  field->Select();
  field->SetSelection(5, 9);
  driver.SetToggle(Path(strip->boldToggle), true);
  EXPECT_EQ(field->Text(), "make <b>this</b> bold");
  EXPECT_EQ(Selected(), std::make_pair(8, 12));
  EXPECT_TRUE(field->IsFocused());  // the tap on the toggle kept the edit
  driver.SetToggle(Path(strip->boldToggle), false);
  EXPECT_EQ(field->Text(), "make this bold");
  EXPECT_EQ(Selected(), std::make_pair(5, 9));
  // Caret bold on and at once off again: both tags come and go, the caret between them.
  field->SetCaretPosition(4);
  driver.SetToggle(Path(strip->boldToggle), true);
  EXPECT_EQ(field->Text(), "make<b></b> this bold");
  EXPECT_EQ(Selected(), std::make_pair(7, 7));
  driver.SetToggle(Path(strip->boldToggle), false);
  EXPECT_EQ(field->Text(), "make this bold");
  EXPECT_EQ(Selected(), std::make_pair(4, 4));
  EXPECT_THAT(Failures(), IsEmpty());
}

// Tags that would take the text past the field's limit are not added: the field would cut the
// end of the text to fit them.
TEST_F(RichTextControls, TagsThatWouldPassTheLimitAreNotAdded) {
  Make("abcdefghij", true, 12);
  field->Select();
  field->SetSelection(0, 3);
  driver.SetToggle(Path(strip->boldToggle), true);
  EXPECT_EQ(field->Text(), "abcdefghij");
  EXPECT_FALSE(strip->boldToggle->IsOn());
  EXPECT_EQ(Selected(), std::make_pair(0, 3));
  EXPECT_EQ(Shown(*field), "Character limit reached (12)");
}

TEST_F(RichTextControls, AfterAKeyReleaseTheTogglesShowTheStyleAtTheCaret) {
  Make("ab<b>cd</b><i>ef</i>");
  field->Select();
  TapTo(6, 6);  // after "c"
  EXPECT_TRUE(strip->boldToggle->IsOn());
  EXPECT_FALSE(strip->italicsToggle->IsOn());
  EXPECT_EQ(strip->selectionStringAnchor, 6);
  TapTo(14, 16);  // "ef" selected: its first character
  EXPECT_FALSE(strip->boldToggle->IsOn());
  EXPECT_TRUE(strip->italicsToggle->IsOn());
  TapTo(1, 1);
  EXPECT_FALSE(strip->boldToggle->IsOn());
  EXPECT_FALSE(strip->italicsToggle->IsOn());
  // Setting the toggles itself changed no text.
  EXPECT_EQ(field->Text(), "ab<b>cd</b><i>ef</i>");
}

TEST_F(RichTextControls, TheCaretLeavesTagRunsAndImageTags) {
  Make("<b>ab</b>cd" + kImage);
  field->Select();
  field->SetCaretPosition(9);  // right after "</b>"
  EXPECT_EQ(Selected(), std::make_pair(5, 5));
  EXPECT_TRUE(strip->boldToggle->IsOn());
  field->SetCaretPosition(20);  // inside the image tag
  EXPECT_EQ(Selected(), std::make_pair(11, 11));
  field->SetCaretPosition(11 + 37);  // right before its "</size>"
  EXPECT_EQ(Selected(), std::make_pair(55, 55));
  EXPECT_EQ(strip->selectionStringAnchor, 55);
}

TEST_F(RichTextControls, AnEmptyRenderedTextLeavesTheToggles) {
  Make("<b></b>");
  strip->boldToggle->SetIsOnWithoutNotify(true);
  field->Select();
  field->SetCaretPosition(3);
  EXPECT_TRUE(strip->boldToggle->IsOn());
  EXPECT_EQ(Selected(), std::make_pair(3, 3));  // not corrected
  EXPECT_EQ(strip->selectionStringAnchor, 3);   // but recorded
}

TEST_F(RichTextControls, PlainTextModeShowsTagsAndNeitherRecordsNorCorrects) {
  Make("<b>ab</b>cd");
  EXPECT_FALSE(strip->rtfToggle->IsOn());
  field->Select();
  field->SetCaretPosition(2);
  driver.SetToggle(Path(strip->rtfToggle), true);
  EXPECT_FALSE(field->RichText());
  EXPECT_FALSE(strip->boldToggle->Owner()->ActiveSelf());
  EXPECT_FALSE(strip->italicsToggle->Owner()->ActiveSelf());
  EXPECT_EQ(Selected(), std::make_pair(0, 0));
  const int recorded = strip->selectionStringAnchor;
  field->SetCaretPosition(9);
  EXPECT_EQ(Selected(), std::make_pair(9, 9));
  EXPECT_EQ(strip->selectionStringAnchor, recorded);
  driver.SetToggle(Path(strip->rtfToggle), false);
  EXPECT_TRUE(field->RichText());
  EXPECT_TRUE(strip->boldToggle->Owner()->ActiveSelf());
}

TEST_F(RichTextControls, AFieldOfAMemberNotInAdministratorModeHasPlainTextAndNoImageButton) {
  Make("<b>ab</b>", false);
  EXPECT_FALSE(field->RichText());
  EXPECT_TRUE(strip->rtfToggle->IsOn());
  EXPECT_FALSE(strip->boldToggle->Owner()->ActiveSelf());
  EXPECT_FALSE(strip->addImageButton->Owner()->ActiveSelf());
  photos->picked = Platform::Sprite::Create(std::make_shared<Platform::Texture>(4, 3));
  Platform::SyncWait(strip->OnAddImageClicked(), std::chrono::seconds(5));
  EXPECT_THAT(photos->Calls(), IsEmpty());  // not even a pick
}

// The images of the text load at start, each path once and all together, then the text is
// drawn again; a path that is no storage key stays in the text unloaded.
TEST_F(RichTextControls, TheTextsImagesLoadTogetherAtStart) {
  Platform::TaskCompletionSource<> first, second;
  photos->spriteLoads["1/a.jpg"] = first.GetTask();
  photos->spriteLoads["2/b.png"] = second.GetTask();
  const std::string unsafe = "<size=600%><sprite=\"/etc/x.png\" index=0></size>";
  const std::string text = kImage + "x<size=600%><sprite=\"2/b.png\" index=0></size>" + kImage + unsafe;
  members->adminMode = true;
  Row("Notes", {{"maxCharacters", 1000}});
  field = Field("Notes", 1, {.addRichTextControls = true, .richText = true});
  field->SetText(text);
  strip = field->Owner()->GetComponentInChildren<UI::RichTextControlsScript>(true);
  driver.Step(2);
  EXPECT_THAT(photos->Calls(), ElementsAre("LoadSpriteAsset:1/a.jpg", "LoadSpriteAsset:2/b.png"));
  EXPECT_TRUE(driver.Logged(Platform::LogKind::Warning, "/etc/x.png"));
  const int before = field->TextComponent()->ChangeCount();
  first.SetResult();
  driver.Step(3);
  EXPECT_EQ(field->TextComponent()->ChangeCount(), before);
  EXPECT_TRUE(popupManager->IsLoading());
  second.SetResult();
  driver.RunUntil([&] { return strip->Started().IsCompleted(); });
  EXPECT_EQ(field->TextComponent()->ChangeCount(), before + 1);
  EXPECT_EQ(field->Text(), text);
}

TEST_F(RichTextControls, APickThatYieldsNothingOnlySelectsTheFieldAgain) {
  Make("abc");
  field->Select();
  field->SetCaretPosition(1);
  field->DeactivateInputField();
  photos->picked = nullptr;
  Platform::Forget(strip->OnAddImageClicked());
  driver.Step();
  EXPECT_THAT(photos->Calls(), ElementsAre("PickPhoto"));
  EXPECT_EQ(field->Text(), "abc");
  EXPECT_TRUE(field->IsFocused());
  // Select-all on focus was off for the focus, and comes back a frame later.
  EXPECT_EQ(Selected(), std::make_pair(3, 3));
  driver.Step(2);
  EXPECT_TRUE(field->OnFocusSelectAll());
  EXPECT_THAT(Failures(), IsEmpty());
}

}  // namespace
}  // namespace Kelvora::App::Testing
