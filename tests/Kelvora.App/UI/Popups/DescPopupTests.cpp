// The description popup: one popup per row, edit rights and administrator mode, the row's
// limits over the fields' own, and valid edits written to the row.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App/Data/IDescribedValidated.h"
#include "Kelvora.App/UI/Popups/DescPopupScript.h"
#include "Kelvora.App/UI/Popups/MessagePopupScript.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Engine/SceneManager.h"
#include "tests/Kelvora.App/UI/WidgetTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::Tables::DbFieldMaster;
using UI::Popups::DescPopupScript;
using UI::Popups::EditRights;
using ::testing::ElementsAre;

// A described object as a catalogue row is, optionally with limits.
class Described : public Data::IDescribedValidated {
 public:
  // The starting texts and limits go straight into the fields, not through the setters, so a new
  // row begins with an empty write log.
  explicit Described(std::string shortDesc = "Short", std::string longDesc = "Long",
                     Data::DescLimits limits = {})
      : shortDesc_(std::move(shortDesc)), longDesc_(std::move(longDesc)), limits_(limits) {}
  [[nodiscard]] const std::optional<std::string>& ShortDesc() const override { return shortDesc_; }
  // The entry is logged before the move, since value can no longer be relied on afterwards. A null
  // text is logged as "short:", the same as an empty string, so the log alone can't tell the two
  // apart.
  void SetShortDesc(std::optional<std::string> value) override {
    writes.push_back("short:" + value.value_or(""));
    shortDesc_ = std::move(value);
  }
  [[nodiscard]] const std::optional<std::string>& LongDesc() const override { return longDesc_; }
  void SetLongDesc(std::optional<std::string> value) override {
    writes.push_back("long:" + value.value_or(""));
    longDesc_ = std::move(value);
  }
  [[nodiscard]] Data::DescLimits Limits() const override { return limits_; }

  // Both setters append here, so the log holds the order of writes across the two descriptions as
  // well as their values. It is public so that a test can clear its own writes before checking
  // those of the popup.
  std::vector<std::string> writes;

 private:
  std::optional<std::string> shortDesc_;
  std::optional<std::string> longDesc_;
  Data::DescLimits limits_;
};

// Only the two descriptions, no limits.
class PlainDescribed : public Client::IDescribed {
 public:
  // Both descriptions read and write the one text_, so setting either changes the other. That is
  // enough for a row which is only opened to see which limits apply; a test of writes needs
  // Described.
  [[nodiscard]] const std::optional<std::string>& ShortDesc() const override { return text_; }
  void SetShortDesc(std::optional<std::string> value) override { text_ = std::move(value); }
  [[nodiscard]] const std::optional<std::string>& LongDesc() const override { return text_; }
  void SetLongDesc(std::optional<std::string> value) override { text_ = std::move(value); }

 private:
  std::optional<std::string> text_ = "Text";
};

class DescPopup : public WidgetTest {
 protected:
  // Shows a popup and binds it to the row in the way the app's callers would, then hands back the
  // script. The optional result receives what Initialize returned: false for a read-only popup and
  // also for a row that is already open, so a test has to know which of the two it provoked.
  std::shared_ptr<DescPopupScript> Open(const std::string& title, std::shared_ptr<Client::IDescribed> row,
                                        EditRights edit, bool* result = nullptr,
                                        const std::string& extraInfo = "FieldID: 12, HelpID: 7") {
    auto popup = AppManager::Popups()->Show<DescPopupScript>();
    const bool editable = popup->Initialize(title, extraInfo, std::move(row), edit);
    if (result) *result = editable;
    // The frames run after Initialize, so a popup turned away as a duplicate has already lost its
    // owner by the time Open returns.
    driver.Step(2);
    return popup;
  }
};

TEST_F(DescPopup, TheSameRowTwiceBringsTheOpenPopupToTheFrontAndClosesTheNewOne) {
  const auto row = std::make_shared<Described>();
  // Both flags start at the opposite of what is expected, so the checks below pass only if
  // Initialize's answer reached them.
  bool first = false, second = true;
  const auto open = Open("Sphere", row, EditRights::All, &first);
  // Two other popups go on top of the first one. Without them it would already be in front, and
  // bringing it forward would change nothing that could be seen.
  auto message1 = AppManager::Popups()->Show<UI::Popups::MessagePopupScript>();
  message1->Initialize("One", "first");
  auto message2 = AppManager::Popups()->Show<UI::Popups::MessagePopupScript>();
  message2->Initialize("Two", "second");
  const auto again = Open("Sphere", row, EditRights::All, &second);

  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
  // The shared pointer held here keeps the script object alive after its popup is gone, so a
  // missing owner is the sign of closing, not a null pointer.
  EXPECT_FALSE(again->Owner()) << "the new popup is gone";
  // Orders run from back to front in steps of 20. With three popups left, the two messages take
  // 2000 and 2020 and the reopened one takes 2040, so no gap remains from the popup that was
  // closed.
  EXPECT_EQ(message1->GetCanvas()->SortingOrder(), 2000);
  EXPECT_EQ(message2->GetCanvas()->SortingOrder(), 2020);
  EXPECT_EQ(open->GetCanvas()->SortingOrder(), 2040);
  EXPECT_EQ(UI::Popups::PopupBaseScript::CurrentPopups().back(), open);

  // Another row object with the same texts is another popup.
  bool third = false;
  Open("Sphere", std::make_shared<Described>(), EditRights::All, &third);
  EXPECT_TRUE(third);
  EXPECT_TRUE(Failures().empty());
}

TEST_F(DescPopup, EditRightsDecideWhetherTheFieldsAreEditableAndTheExtraInfoShows) {
  struct Case {
    EditRights edit;
    bool adminMode;
    bool editable;
  };
  // None stays read-only even in administrator mode, All is editable without it, and Admin is the
  // one right that follows the mode, hence its two cases.
  for (const Case c : {Case{EditRights::None, true, false}, Case{EditRights::Admin, false, false},
                       Case{EditRights::Admin, true, true}, Case{EditRights::All, false, true}}) {
    SCOPED_TRACE(Platform::ToString(c.edit) + (c.adminMode ? " in admin mode" : ""));
    // The mode must be set before Open, because Initialize already returns whether the popup is
    // editable.
    members->adminMode = c.adminMode;
    bool result = !c.editable;
    const auto popup = Open("Help", std::make_shared<Described>("What to write", "Say why."), c.edit, &result);
    EXPECT_EQ(result, c.editable);
    EXPECT_EQ(popup->ShownTitle(), "Help");
    EXPECT_EQ(popup->shortDescField->Text(), "What to write");
    EXPECT_EQ(popup->longDescField->Text(), "Say why.");
    EXPECT_EQ(popup->shortDescField->ReadOnly(), !c.editable);
    EXPECT_EQ(popup->longDescField->ReadOnly(), !c.editable);
    // Open passes the same extra info in each case, so an empty text here means the popup held it
    // back because the fields are read-only.
    EXPECT_EQ(popup->ExtraInfo(), c.editable ? "FieldID: 12, HelpID: 7" : "");
    popup->Close();
    driver.Step(2);
  }
  EXPECT_TRUE(Failures().empty());
}

// The fields' rows (maximum 400) may arrive after Initialize: the row's limits still win.
TEST_F(DescPopup, TheRowsLimitsGoOverTheFieldsOwnAndARowWithoutLimitsAddsNone) {
  // This source keeps the short field's row pending while the popup opens. The test can then
  // deliver it after Initialize has applied the row's limits, which is the order in which the 400
  // could overwrite the 20.
  Platform::TaskCompletionSource<std::shared_ptr<DbFieldMaster>> shortRow;
  database->fields["App/Short Desc"] = shortRow.GetTask();
  // The long minimum is left unset while the other three have values, so the checks also cover a
  // partly limited row: the unset bound reads as 0 below.
  const Data::DescLimits limits{.ShortMinChars = 3, .ShortMaxChars = 20, .LongMinChars = {}, .LongMaxChars = 300};
  const auto limited = Open("Reason", std::make_shared<Described>("Short", "Long", limits), EditRights::All);
  shortRow.SetResult(FieldRow({{"rowID", 81}, {"name", "Short Desc"}, {"maxCharacters", 400}}));
  // Waits for the late row to reach the field, then runs one more frame before the limits are
  // read. Checking earlier could pass merely because the 400 had not arrived yet.
  driver.RunUntil([&] { return limited->shortDescField->DbField() != nullptr; });
  driver.Step();
  EXPECT_EQ(limited->shortDescField->CharacterLimit(), 20);
  EXPECT_EQ(limited->shortDescField->MinCharacters(), 3);
  EXPECT_EQ(limited->longDescField->CharacterLimit(), 300);
  EXPECT_EQ(limited->longDescField->MinCharacters(), 0);
  limited->Close();
  driver.Step(2);

  // The short field's task is complete by now, so this popup needs no wait. Its row type has no
  // Limits method, so the maximum of 400 stands, and nothing of the 20 and 300 from the closed
  // popup carries over.
  const auto plain = Open("Help", std::make_shared<PlainDescribed>(), EditRights::All);
  EXPECT_EQ(plain->shortDescField->CharacterLimit(), 400) << "the field row's own";
  EXPECT_EQ(plain->shortDescField->MinCharacters(), 0);
  EXPECT_EQ(plain->longDescField->CharacterLimit(), 400);
  EXPECT_EQ(plain->longDescField->MinCharacters(), 0);
}

TEST_F(DescPopup, AValidEndOfEditWritesTheRowAndAnInvalidOneNothing) {
  // Only the short text has a minimum. The long one is unbounded by the row, so its edit below
  // goes through whatever its length.
  const auto row =
      std::make_shared<Described>("", "", Data::DescLimits{.ShortMinChars = 4, .ShortMaxChars = {}, .LongMinChars = {}, .LongMaxChars = {}});
  Open("Role", row, EditRights::All);
  driver.TypeText("DescPopup/ShortDesc", "abc");
  driver.EndEdit("DescPopup/ShortDesc");
  EXPECT_TRUE(row->writes.empty()) << "three characters fail the minimum of four";
  // This call goes through the logging setter and adds "short:" itself. The log is therefore
  // cleared straight after it, leaving only what the popup writes from here on.
  row->SetShortDesc("");
  row->writes.clear();
  driver.TypeText("DescPopup/ShortDesc", "abcd");
  driver.EndEdit("DescPopup/ShortDesc");
  driver.TypeText("DescPopup/LongDesc", "All about it");
  driver.EndEdit("DescPopup/LongDesc");
  // ElementsAre takes neither extra nor missing entries, so each finished edit must write once, in
  // the order the edits ended. A write for each typed character would fail here too.
  EXPECT_THAT(row->writes, ElementsAre("short:abcd", "long:All about it"));
  EXPECT_EQ(row->ShortDesc(), "abcd");
}

// Admin rights give a read-only popup here because the test does not switch administrator mode on.
// The field's text and the row's log are both checked, since a refused edit must neither show nor
// be written.
TEST_F(DescPopup, AReadOnlyPopupTakesNoTyping) {
  const auto row = std::make_shared<Described>("Fixed", "Text");
  const auto popup = Open("Help", row, EditRights::Admin);
  driver.TypeText("DescPopup/ShortDesc", "more");
  driver.EndEdit("DescPopup/ShortDesc");
  EXPECT_EQ(popup->shortDescField->Text(), "Fixed");
  EXPECT_TRUE(row->writes.empty());
}

}  // namespace
}  // namespace Kelvora::App::Testing
