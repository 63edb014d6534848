// KVInputField: deferred calls in order once the row arrives, display-only fields, alerts in
// the bubble, the end-of-edit cleaning and focus hand-over, edit button, password toggle,
// limits and permissions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/KVText.h"
#include "Platform/Engine/Templates.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/EventSystem.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Toggle.h"
#include "tests/Kelvora.App/UI/WidgetTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::Tables::DbFieldMaster;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using DbKey = UI::KVInputField::DbKey;

// The validity rule most tests here pass in: "a@b" passes, "ab" and an empty text fail.
bool HasAt(const std::string& text) { return text.find('@') != std::string::npos; }

class KVInputFieldTest : public WidgetTest {};

// The row's task is left open, so the three calls below are queued. Once the row arrives they run
// in call order, and the row's own minimum is added after them.
TEST_F(KVInputFieldTest, DeferredCallsRunInCallOrderWhenTheRowArrivesThenTheRowsMinimum) {
  Platform::TaskCompletionSource<std::shared_ptr<DbFieldMaster>> row;
  database->fields["CloseApplication/Email"] = row.GetTask();
  const auto field = Field("Email");
  field->AddAlertedValidityTest(HasAt, DbKey::InvalidAlert);
  field->AddAlertedManualValidityTest([](const std::string&) { return false; }, DbKey::ExistsAlert);
  field->SetMinCharacters(6);
  EXPECT_THAT(field->AutoTestFailMessages(), IsEmpty()) << "queued until the row is there";

  row.SetResult(FieldRow({{"rowID", 7},
                          {"name", "Email"},
                          {"minCharacters", 3},
                          {"maxCharacters", 64},
                          {"value1", "Your e-mail"},
                          {"jsonValue", R"({"InvalidAlert": "Not an address", "ExistsAlert": "Taken",
                                            "MinAlert": "At least {0}"})"}}));
  // DbField() turning non-null is the sign that the row has been taken over; the checks after this
  // need it.
  driver.RunUntil([&] { return field->DbField() != nullptr; });
  // The alerts were read with the row already in place.
  EXPECT_THAT(field->AutoTestFailMessages(), ElementsAre("Not an address", "At least 6", "At least 3"));
  EXPECT_THAT(field->ManualTestFailMessages(), ElementsAre("Taken"));
  // The last minimum set wins here, the row's 3 over the queued 6, although the test for 6 stays
  // in the list above.
  EXPECT_EQ(field->MinCharacters(), 3);
  EXPECT_EQ(field->CharacterLimit(), 64);
  EXPECT_EQ(std::dynamic_pointer_cast<UI::KVText>(field->Placeholder())->GetText(), "Your e-mail");

  // Ready: calls run at once.
  field->SetMinCharacters(8);
  // A new minimum adds a test and replaces none, so the field now has three of them, for 6, 3 and
  // 8.
  EXPECT_THAT(field->AutoTestFailMessages(), ElementsAre("Not an address", "At least 6", "At least 3", "At least 8"));
  EXPECT_THAT(Failures(), IsEmpty());
}

TEST_F(KVInputFieldTest, AMinimumArrivingAfterTheFirstFrameCountsAtOnce) {
  Platform::TaskCompletionSource<std::shared_ptr<DbFieldMaster>> row;
  database->fields["CloseApplication/Name"] = row.GetTask();
  const auto field = Field("Name");
  // These frames let the field start and settle as valid before the row is there, so the change
  // below can only come from the late minimum.
  driver.Step(2);  // started without tests: an empty field is valid
  ASSERT_TRUE(field->IsValid());
  row.SetResult(FieldRow({{"rowID", 8}, {"name", "Name"}, {"minCharacters", 3}, {"maxCharacters", 40}}));
  driver.RunUntil([&] { return field->DbField() != nullptr; });
  // No text was typed or set since: adding the minimum has to test the current text again, and 0
  // characters are fewer than 3.
  EXPECT_FALSE(field->IsValid()) << "empty, below the row's minimum";
  EXPECT_EQ(field->TargetGraphic()->GetColor(), Settings::InvalidColor);
}

// With the row's task already completed, the field is ready when Field returns. No frame is run
// before the checks, and the later SetMinCharacters adds its test at once to the row's own.
TEST_F(KVInputFieldTest, ALoadedRowFinishesTheCreationInsideTheBuild) {
  Row("Name", {{"minCharacters", 2}, {"jsonValue", R"({"MinAlert": "Two or more"})"}});
  const auto field = Field("Name");
  EXPECT_THAT(field->AutoTestFailMessages(), ElementsAre("Two or more"));
  field->SetMinCharacters(3);
  EXPECT_EQ(field->AutoTestFailMessages().size(), 2U);
}

TEST_F(KVInputFieldTest, AFieldReadOnlyInItsTemplateIsADisplayFieldForLife) {
  // A row that would hide the object while nobody is signed in: the removed script never does.
  Row("Title", {{"minCharacters", 2}, {"membershipTypeList", {3}}});
  // The template's read-only flag is what makes this a display field; SetReadOnly(true) on an
  // ordinary field can be undone, as the permission test shows.
  const auto field = Field("Title", 0, {.readOnly = true});
  EXPECT_EQ(field->TextComponent()->Overflow(), Platform::TextOverflow::Truncate);
  // The script and the bubble are looked for only after these frames, which also give the row's
  // membership list time to hide the object if the script were still at work.
  driver.Step(2);
  EXPECT_EQ(field->Owner()->GetComponent<UI::FieldScript>(), nullptr);
  EXPECT_EQ(field->message, nullptr);
  EXPECT_TRUE(field->Owner()->ActiveSelf());

  // The next four calls leave a display field as it is: no minimum, no alerted test, and neither
  // SetReadOnly(false) nor the Edit flag opens it. A plain validity test is still accepted, and
  // None still hides the object.
  field->SetMinCharacters(3);
  field->AddAlertedValidityTest(HasAt, DbKey::InvalidAlert);
  field->SetReadOnly(false);
  field->SetPermissions(Client::PermissionsFlags::View | Client::PermissionsFlags::Edit);
  EXPECT_TRUE(field->ReadOnly());
  EXPECT_THAT(field->AutoTestFailMessages(), IsEmpty());
  field->AddValidityTest(HasAt);
  EXPECT_EQ(field->AutoTestFailMessages().size(), 1U);
  field->SetPermissions(Client::PermissionsFlags::None);
  EXPECT_FALSE(field->Owner()->ActiveSelf());
}

// Three calls are queued and the second one throws while reading the row's JSON. The first has
// taken effect by then, the third has not, and the field does not become ready afterwards.
TEST_F(KVInputFieldTest, AFailingQueuedCallStopsTheQueueThere) {
  Platform::TaskCompletionSource<std::shared_ptr<DbFieldMaster>> row;
  database->fields["CloseApplication/Code"] = row.GetTask();
  const auto field = Field("Code");
  field->AddValidityTest(HasAt);
  field->AddAlertedValidityTest(HasAt, DbKey::InvalidAlert);  // reads the JSON, which is broken
  field->SetReadOnly(true);
  row.SetResult(FieldRow({{"rowID", 3}, {"name", "Code"}, {"maxCharacters", 9}, {"jsonValue", "{not json"}}));
  // Waits for the reported failure and not for the row, because the failure is what ends the
  // queue.
  driver.RunUntil([&] { return !Failures().empty(); });
  EXPECT_EQ(field->AutoTestFailMessages().size(), 1U);
  EXPECT_FALSE(field->ReadOnly()) << "the call after the failing one never ran";
  field->SetReadOnly(true);
  EXPECT_FALSE(field->ReadOnly()) << "and the queue stays: later calls wait behind it";
}

TEST_F(KVInputFieldTest, ARowWithoutAMaximumLeavesTheFieldUnlimitedAndGoesOn) {
  database->fields["CloseApplication/Notes"] = FieldTask::FromResult(
      FieldRow({{"rowID", 12}, {"name", "Notes"}, {"minCharacters", 2}, {"value1", "Anything to add"}}));
  const auto field = Field("Notes");
  // 0 means no limit. The missing maximum costs one warning that names the field, and the steps
  // after it, the minimum and the placeholder, still run.
  EXPECT_EQ(field->CharacterLimit(), 0);
  EXPECT_EQ(field->AutoTestFailMessages().size(), 1U) << "the row's minimum was still added";
  EXPECT_EQ(std::dynamic_pointer_cast<UI::KVText>(field->Placeholder())->GetText(), "Anything to add");
  ASSERT_EQ(log.Warnings().size(), 1U);
  EXPECT_THAT(log.Warnings()[0], HasSubstr("Notes"));
  EXPECT_THAT(Failures(), IsEmpty());
}

// Typing appends: "ab" has 2 of the 3 characters and alerts, "c" makes it "abc" and the alert
// gives way to the icon.
TEST_F(KVInputFieldTest, TheMinimumColoursTheFieldAndAlertsInTheBubble) {
  Row("Name", {{"minCharacters", 3}, {"jsonValue", R"({"MinAlert": "At least {0} characters"})"}});
  const auto field = Field("Name");
  driver.Step();
  driver.TypeText("Canvas/Name", "ab");
  EXPECT_FALSE(field->IsValid());
  EXPECT_EQ(field->TargetGraphic()->GetColor(), Settings::InvalidColor);
  EXPECT_EQ(Shown(*field), "At least 3 characters");

  driver.TypeText("Canvas/Name", "c");
  EXPECT_TRUE(field->IsValid());
  EXPECT_EQ(field->TargetGraphic()->GetColor(), Settings::DefaultColor);
  EXPECT_EQ(Shown(*field), "(info)") << "focused and valid: the icon";

  // Emptied, the field never alerts: with focus the icon, without it the bubble fades.
  field->SetText("");
  EXPECT_EQ(Shown(*field), "(info)");
  driver.EndEdit("Canvas/Name");
  // Covers the last second that Hide leaves on the timer and the fade after it.
  driver.AdvanceGameTime(1.5);
  EXPECT_EQ(Shown(*field), "");
}

TEST_F(KVInputFieldTest, ACopyOfAStartedFieldAlertsInItsOwnBubble) {
  Row("Name", {{"minCharacters", 3}, {"jsonValue", R"({"MinAlert": "At least {0} characters"})"}});
  const auto field = Field("Name");
  // The original has to be started before it is copied, so that its bubble and subscriptions
  // exist; the copy must not go on using them.
  driver.Step();
  const auto copy = Platform::GameObject::Instantiate(*field->Owner(), canvas)->GetComponent<UI::KVInputField>();
  // The driver finds objects by path, and without its own name the copy could not be told from the
  // original.
  copy->Owner()->SetName("Copy");
  driver.Step();
  driver.TypeText("Canvas/Copy", "ab");
  EXPECT_EQ(Shown(*copy), "At least 3 characters");
  EXPECT_EQ(Shown(*field), "") << "the original's bubble is its own";
  EXPECT_NE(copy->message, field->message);
}

// A manual test runs only when UpdateManualValidity is called, and its result belongs to the text
// it ran on. Here it fails for "a@b", which passes the auto test, so each alert can be traced to
// one of the two kinds.
TEST_F(KVInputFieldTest, ManualAlertsShowOnlyForTheTextTheyRanOn) {
  Row("Email", {{"jsonValue", R"({"ExistsAlert": "Taken", "InvalidAlert": "Not an address"})"}});
  const auto field = Field("Email");
  field->AddAlertedValidityTest(HasAt, DbKey::InvalidAlert);
  field->AddAlertedManualValidityTest([](const std::string&) { return false; }, DbKey::ExistsAlert);
  driver.Step();
  driver.TypeText("Canvas/Email", "a@b");
  // The manual tests run as a task, so the driver has to step until it completes before the result
  // counts.
  auto run = field->UpdateManualValidity();
  driver.RunUntil([&] { return run.IsCompleted(); });
  field->SetText(field->Text());  // the same text: the manual alert leads
  EXPECT_EQ(Shown(*field), "Taken");
  // The text is now "a@bx", so the result for "a@b" no longer applies, even though the manual test
  // would fail here too.
  driver.TypeText("Canvas/Email", "x");
  EXPECT_EQ(Shown(*field), "(info)") << "a new text: only the auto tests count, and they pass";
  field->SetText("ab");
  EXPECT_EQ(Shown(*field), "Not an address");
}

TEST_F(KVInputFieldTest, AnEmailFieldKeepsTheLowerCaseFormAfterBothChanges) {
  Row("Email");
  const auto field = Field("Email", 0, {.contentType = Platform::ContentType::EmailAddress});
  std::vector<std::string> changes;
  auto token = field->OnChangedPreVal().Subscribe([&](const std::string& t) { changes.push_back(t); });
  driver.TypeText("Canvas/Email", "A");
  EXPECT_EQ(field->Text(), "a");
  // Subscribers hear the text as typed first and then the lower-case form, because putting the
  // corrected text into the field is a change of its own.
  EXPECT_THAT(changes, ElementsAre("A", "a"));
}

// One row of the cleaning table: what is typed, the two switches, and the text that has to remain
// once the edit ends.
struct CleaningCase {
  const char* typed;
  bool richText;
  bool trim;
  const char* kept;
};

class EndOfEditCleaning : public KVInputFieldTest, public ::testing::WithParamInterface<CleaningCase> {};

// Both events must carry the cleaned text, so the cleaning has to come before either is raised.
// The field has no minimum, which makes every row of the table end as a valid edit.
TEST_P(EndOfEditCleaning, TrimsAndRemovesEmptyTagPairs) {
  const auto& c = GetParam();
  Row("Bio");
  const auto field = Field("Bio", 0, {.richText = c.richText});
  field->trim = c.trim;
  std::vector<std::string> ended, valid;
  auto endToken = field->OnEndEdit().Subscribe([&](const std::string& t) { ended.push_back(t); });
  auto validToken = field->OnEndValidEdit().Subscribe([&](const std::string& t) { valid.push_back(t); });
  driver.TypeText("Canvas/Bio", c.typed);
  driver.EndEdit("Canvas/Bio");
  EXPECT_EQ(field->Text(), c.kept);
  EXPECT_THAT(ended, ElementsAre(c.kept));
  EXPECT_THAT(valid, ElementsAre(c.kept));
}

// In the first row the empty pair goes and the space before it is trimmed too. In the second,
// removing the inner pair leaves an empty outer pair, which goes as well. Upper-case tags stay, a
// field without rich text keeps its tags, and with trim off the tags stay along with the spaces.
INSTANTIATE_TEST_SUITE_P(KVInputField, EndOfEditCleaning,
                         ::testing::Values(CleaningCase{" word <b></b>", true, true, "word"},
                                           CleaningCase{"<b><i></i></b>x", true, true, "x"},
                                           CleaningCase{"<B></B>", true, true, "<B></B>"},
                                           CleaningCase{" <b></b> ", false, true, "<b></b>"},
                                           CleaningCase{" word <b></b>", true, false, " word <b></b>"}));

TEST_F(KVInputFieldTest, OnlyValidEditsAreReportedAsValid) {
  Row("Name", {{"minCharacters", 3}});
  const auto field = Field("Name");
  std::vector<std::string> ended, valid;
  auto endToken = field->OnEndEdit().Subscribe([&](const std::string& t) { ended.push_back(t); });
  auto validToken = field->OnEndValidEdit().Subscribe([&](const std::string& t) { valid.push_back(t); });
  // Three characters as typed would meet the minimum, but trimming leaves "ab". The edit counts as
  // invalid because the cleaned text is what is judged.
  driver.TypeText("Canvas/Name", "ab ");
  driver.EndEdit("Canvas/Name");
  EXPECT_THAT(ended, ElementsAre("ab"));
  EXPECT_THAT(valid, IsEmpty());
}

TEST_F(KVInputFieldTest, TabAndTheKeyboardsDoneKeyFocusTheFieldBelow) {
  Row("First");
  Row("Second");
  Row("Third");
  const auto first = Field("First", 0);
  const auto second = Field("Second", 1);
  const auto third = Field("Third", 2);
  first->SetSelectOnDown(second);
  second->SetSelectOnDown(third);
  driver.Step();
  // The keyboard support is a static setting shared by all tests, so the destructor switches it
  // off again, also when a failed assertion leaves the test early.
  struct Keyboards {
    Keyboards() { Platform::OnScreenKeyboard::SetSupported(true); }
    ~Keyboards() { Platform::OnScreenKeyboard::SetSupported(false); }
  } keyboards;

  driver.TypeText("Canvas/First", "x");
  driver.PressKey(Platform::KeyCode::Tab);
  driver.Step();
  EXPECT_FALSE(first->IsFocused());
  EXPECT_TRUE(second->IsFocused());
  // Tabbed() is static, shared by all fields; if it stayed set, a later end of edit would look
  // like a Tab and move the focus on.
  EXPECT_FALSE(UI::KVInputField::Tabbed()) << "for one frame only";

  driver.TypeText("Canvas/Second", "y");
  // Done moves the focus like Tab does, but through the status of the on-screen keyboard; Canceled
  // further down ends the edit without moving it.
  driver.EndEdit("Canvas/Second", Platform::KeyboardStatus::Done);
  driver.Step(3);
  EXPECT_TRUE(third->IsFocused());

  // Ended without either: focus goes nowhere.
  driver.EndEdit("Canvas/Third", Platform::KeyboardStatus::Canceled);
  driver.Step(3);
  EXPECT_EQ(Platform::EventSystem::CurrentSelectedGameObject(), nullptr);
}

TEST_F(KVInputFieldTest, AnEditButtonUnlocksTheFieldAndAnEndOfEditLocksItAgain) {
  Row("Phone");
  Row("Next");
  const auto field = Field("Phone", 0, {.addEditButton = true});
  // Gives Tab a field to go to, so the empty selection at the end shows that the lock came first
  // and not that there was no target.
  field->SetSelectOnDown(Field("Next", 1));
  // Allowing edits is not enough to open a field with an edit button: it offers the button, and
  // only the click makes the field interactable.
  field->SetReadOnly(false);
  driver.Step(3);
  ASSERT_NE(field->editButton, nullptr);
  EXPECT_TRUE(field->editButton->Owner()->ActiveSelf());
  EXPECT_FALSE(field->IsInteractable()) << "locked until the button is pressed";
  const auto viewport = field->TextViewport();
  EXPECT_FLOAT_EQ(viewport->SizeDelta().X, -20 - 60) << "the text ends where the button begins";

  driver.Click("Canvas/Phone/FieldEditButton");
  EXPECT_TRUE(field->IsInteractable());
  EXPECT_TRUE(field->IsFocused());
  driver.TypeText("Canvas/Phone", "5");
  driver.PressKey(Platform::KeyCode::Tab);  // locks instead of moving on
  driver.Step();
  EXPECT_FALSE(field->IsInteractable());
  EXPECT_EQ(Platform::EventSystem::CurrentSelectedGameObject(), nullptr);
}

TEST_F(KVInputFieldTest, ATapOnAKeepAliveControlKeepsTheEditGoing) {
  Row("Bio");
  const auto field = Field("Bio");
  auto bold = Platform::GameObject::Create("Bold", canvas);
  // The two buttons differ in this tag alone, so it is what decides whether a click ends the edit.
  bold->SetTag(std::string(Settings::KeepInputAliveTag));
  bold->AddComponent<Platform::Button>();
  auto other = Platform::GameObject::Create("Other", canvas);
  other->AddComponent<Platform::Button>();
  driver.TypeText("Canvas/Bio", "hello");
  driver.Click("Canvas/Bold");
  EXPECT_TRUE(field->IsFocused());
  // The selection is back on the field after the click, not left on the button; typing can go on
  // without another tap.
  EXPECT_EQ(Platform::EventSystem::CurrentSelectedGameObject(), field->Owner());
  driver.Click("Canvas/Other");
  EXPECT_FALSE(field->IsFocused());
}

TEST_F(KVInputFieldTest, ThePasswordToggleShowsAndMasksTheText) {
  Row("Password");
  const auto field = Field("Password", 0, {.contentType = Platform::ContentType::Password});
  driver.Step(3);
  driver.TypeText("Canvas/Password", "s3cret");
  // The text component holds what is drawn, one asterisk for each of the six characters, while
  // Text() keeps the real password whichever way the toggle stands.
  EXPECT_EQ(field->TextComponent()->GetText(), "******");
  driver.SetToggle("Canvas/Password/VisibilityToggle", true);
  EXPECT_EQ(field->TextComponent()->GetText(), "s3cret");
  EXPECT_TRUE(field->IsFocused()) << "the toggle keeps the edit going";
  driver.SetToggle("Canvas/Password/VisibilityToggle", false);
  EXPECT_EQ(field->TextComponent()->GetText(), "******");
  EXPECT_EQ(field->Text(), "s3cret");
}

TEST_F(KVInputFieldTest, TypingAtTheLimitSaysSo) {
  Row("Code", {{"maxCharacters", 4}});
  const auto field = Field("Code");
  int hits = 0;
  auto token = field->OnHitCharacterLimit().Subscribe([&] { ++hits; });
  driver.Step();  // started: its first validity announced
  // The first four characters fill the field; the fifth is dropped and raises the event once.
  // Reaching the limit with "abcd" does not count as a hit.
  driver.TypeText("Canvas/Code", "abcde");
  EXPECT_EQ(hits, 1);
  EXPECT_EQ(field->Text(), "abcd");
  EXPECT_EQ(Shown(*field), "Character limit reached (4)");
}

TEST_F(KVInputFieldTest, PermissionsShowHideAndLockTheField) {
  Row("Role");
  const auto field = Field("Role");
  // Collects the enabled state of all images of the field and its children, since View has to
  // switch off each of them and Edit has to bring each back.
  const auto images = [&] {
    std::vector<bool> enabled;
    for (const auto& image : field->Owner()->GetComponentsInChildren<Platform::Image>(true))
      enabled.push_back(image->Enabled());
    return enabled;
  };
  field->SetPermissions(Client::PermissionsFlags::View);
  EXPECT_TRUE(field->Owner()->ActiveSelf());
  EXPECT_TRUE(field->ReadOnly());
  EXPECT_THAT(images(), ::testing::Each(false));
  field->SetPermissions(Client::PermissionsFlags::View | Client::PermissionsFlags::Edit);
  EXPECT_FALSE(field->ReadOnly());
  EXPECT_THAT(images(), ::testing::Each(true));
  // None hides the whole object, while View above left it active and took away only the editing
  // and the images.
  field->SetPermissions(Client::PermissionsFlags::None);
  EXPECT_FALSE(field->Owner()->ActiveSelf());
}

TEST_F(KVInputFieldTest, RichTextControlsAreForMembersInAdministratorMode) {
  Row("Desc");
  Row("Notes");
  Row("Plain");
  members->adminMode = true;
  const auto admin = Field("Desc", 0, {.addRichTextControls = true, .richText = true});
  // The mode is read while a field is built: the first field keeps its rich text although the mode
  // is off again by the time it is checked.
  members->adminMode = false;
  const auto member = Field("Notes", 1, {.addRichTextControls = true, .richText = true});
  const auto plain = Field("Plain", 2, {.richText = true});
  EXPECT_TRUE(admin->RichText());
  EXPECT_FALSE(member->RichText());
  EXPECT_TRUE(plain->RichText()) << "only fields that offer rich-text controls";
}

}  // namespace
}  // namespace Kelvora::App::Testing
