// The table cells: labels and click actions by the value shown (help for nothing to show), a
// click before any Display, copies of an initialized cell, the date cell's pick, the toggle and
// items cells, the inline edit, and a field row that cannot be loaded.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App/UI/Popups/DescPopupScript.h"
#include "Kelvora.App/UI/TableWidgetTemplates.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/DateTimeOffset.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Engine/Time.h"
#include "Platform/Services/Fakes/FakeJavaBridge.h"
#include "Platform/Testing/ZonePin.h"
#include "tests/Kelvora.App/UI/WidgetTest.h"
#include "tests/Kelvora.Client/Client/FakeTransport.h"

namespace Kelvora::App::Testing {
namespace {

using Client::PermissionsFlags;
using Platform::DateTime;
using Platform::DateTimeKind;
using Platform::DateTimeOffset;
using Platform::TimeSpan;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The zero offset makes the date count as UTC, so a pick's start and its answer are compared as
// plain second counts.
std::int64_t UnixOf(DateTime utc) { return DateTimeOffset(utc, TimeSpan::Zero()).ToUnixTimeSeconds(); }

class CellButtonTest : public WidgetTest {
 protected:
  CellButtonTest() {
    // The time of day is deliberately not midnight: the date cell is expected to start its picker
    // at 00:00 of this day, so a start that kept 12:34 would fail.
    Platform::Time::SetWallClock(DateTime(2026, 12, 26, 12, 34, 0, DateTimeKind::Utc));
    // With no offset the local day and the UTC day are the same. The setting is static and would
    // outlive the fixture, so the destructor clears it.
    Platform::Time::SetLocalZone(TimeSpan::Zero());
    // The help row of every cell, for the help popup.
    auto transport = std::make_shared<Client::Testing::FakeTransport>();
    // Every request gets this same row, whatever it asks for. Its rowID 7 matches the helpCode 7
    // that Cell() writes into the field row.
    transport->SetResponder([](const Client::HttpRequest&) -> std::optional<Client::HttpResponse> {
      return Client::HttpResponse{200, R"j([{"rowID":7,"status":1,"shortDesc":"What it counts"}])j"};
    });
    database->client = std::make_shared<Client::KelvoraClient>(transport);
  }
  ~CellButtonTest() override { Platform::Time::SetLocalZone(std::nullopt); }

  // A built cell over the row name (Value1 "{0} items", Value2 "No items yet"), initialized.
  template <typename T, typename... Args>
  std::shared_ptr<T> Cell(const std::string& name, Args&&... args) {
    // The row goes in before the cell is initialized from it. Value1 is a format: a shown 3
    // becomes "3 items", while Value2 is shown as it stands.
    Row(name, {{"value1", "{0} items"}, {"value2", "No items yet"}, {"helpCode", 7}, {"minCharacters", 2}});
    auto cell = UI::BuildCellButton<T>(name, canvas, {0, 0.5f}, {1, 0.6f});
    // The arguments are those of T's own Initialize: one action for a plain or toggle cell, an
    // action and an add action for an items cell, none for an editable one.
    Await(cell->Initialize(std::forward<Args>(args)...));
    return cell;
  }
  // Returns void because a fatal gtest assertion returns from the function it stands in. A faulted
  // task is therefore recorded as a failure here, but the caller still goes on.
  void Await(Platform::Task<> task) {
    driver.RunUntil([&] { return task.IsCompleted(); });
    ASSERT_FALSE(task.IsFaulted());
  }
  static std::string Label(const UI::CellButtonScript& cell) { return cell.TextComponent()->GetText(); }
  // Clicks by path, then runs until idle, so that work started by the click has had its turn
  // before a test looks at the result.
  void ClickCell(const UI::CellButtonScript& cell) {
    driver.Click(cell.Owner()->Path());
    driver.RunUntilIdle();
  }
  static bool HelpShown() { return Platform::SceneManager::FindComponent<UI::Popups::DescPopupScript>() != nullptr; }
  // Scripts the picker: the n-th call gets the n-th answer, and an empty answer stands for a
  // cancel. More calls than answers throw from at().
  void AnswerPicks(std::vector<std::string> answers) {
    services.javaBridge->OnCall("showPicker", [this, answers = std::move(answers)](const Platform::JavaCall& call) {
      // Taken before the push, so the first call reads answer 0. The count is the fixture's and is
      // not reset, so a second AnswerPicks in one test would continue from it.
      const auto index = picks.size();
      picks.push_back(std::get<std::int64_t>(call.args.at(2)));
      const auto& answer = answers.at(index);
      services.messageReceivers->Send(std::get<std::string>(call.args.at(3)),
                                      answer.empty() ? "PickerCanceled" : "ItemPicked", answer);
    });
  }

  // As a member it is constructed before the constructor's body sets the clock and the zone, and
  // destroyed after the destructor's body.
  Platform::Testing::ZonePin pin_{"UTC0"};
  std::vector<std::int64_t> picks;
  int clicks = 0;
};

// One row of the table below. Label and click are separate expectations because zero shares its
// label format with three but its click with no value at all.
struct DisplayCase {
  const char* name;
  std::optional<int> count;  // none: Display(nullopt)
  const char* label;
  bool runsAction;
};

class CellDisplay : public CellButtonTest, public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(CellDisplay, TheLabelAndTheClickFollowTheValue) {
  const auto& c = GetParam();
  const auto cell = Cell<UI::CellButtonScript>("Items", [this] { ++clicks; });
  // The optional is unwrapped so that the cell is given either a plain int or nullopt, the two
  // forms of the call under test.
  if (c.count)
    cell->Display(*c.count);
  else
    cell->Display(std::nullopt);
  EXPECT_EQ(Label(*cell), c.label);
  ClickCell(*cell);
  // The popup's text comes through a client request, so idling alone is not relied on. When the
  // action is expected the condition would stay false, so there is no wait.
  if (!c.runsAction) driver.RunUntil(HelpShown);
  EXPECT_EQ(clicks, c.runsAction ? 1 : 0);
  // Checked in both directions: a click that runs the action must not open help as well.
  EXPECT_EQ(HelpShown(), !c.runsAction);
  EXPECT_THAT(Failures(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cells, CellDisplay,
                         ::testing::Values(DisplayCase{"NoneShowsValue2AndHelpDespiteTheAction", std::nullopt,
                                                       "No items yet", false},
                                           DisplayCase{"ZeroShowsValue1AndHelp", 0, "0 items", false},
                                           DisplayCase{"ThreeRunsTheAction", 3, "3 items", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CellButtonTest, ACellClickedBeforeItsFirstDisplayDoesNothingAndPermissionsLockIt) {
  const auto cell = Cell<UI::CellButtonScript>("Items", [this] { ++clicks; });
  // No value yet differs from a displayed nullopt: here neither the action nor help follows, while
  // the table above expects help for nullopt.
  ClickCell(*cell);
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(HelpShown());
  // A list is shown by its size, so two elements give "2 items".
  cell->Display(std::vector<int>{1, 2});
  EXPECT_EQ(Label(*cell), "2 items");
  cell->SetPermissions(PermissionsFlags::None);
  EXPECT_FALSE(cell->ButtonComponent()->Interactable());
  // View alone is enough for a plain cell, and granting it again undoes the lock.
  cell->SetPermissions(PermissionsFlags::View);
  EXPECT_TRUE(cell->ButtonComponent()->Interactable());
}

// The copy is taken after Initialize, when label, button and click handler are already bound. Each
// must belong to the copy afterwards, for all three kinds of cell.
TEST_F(CellButtonTest, ACopiedCellClicksItsOwnButtonAndWritesItsOwnLabel) {
  for (const auto& make : std::vector<std::function<std::shared_ptr<UI::CellButtonScript>()>>{
           [this] { return Cell<UI::CellButtonScript>("Items", [this] { ++clicks; }); },
           [this] { return Cell<UI::ItemsCellButtonScript>("Items", [this] { ++clicks; }, [] {}); },
           [this] { return Cell<UI::EditableCellButtonScript>("Items"); }}) {
    // The counter is shared by the rounds, so each starts from zero to make the later count of 1
    // exact.
    clicks = 0;
    const auto original = make();
    original->Display(1);
    const auto copyObject = Platform::GameObject::Instantiate(*original->Owner(), canvas);
    const auto copy = copyObject->GetComponent<UI::CellButtonScript>();
    ASSERT_NE(copy, original);
    EXPECT_EQ(copy->TextComponent()->Owner()->Parent(), copyObject);
    EXPECT_EQ(copy->ButtonComponent()->Owner(), copyObject);
    copy->Display(5);
    EXPECT_EQ(Label(*copy), "5 items");
    // The original still reads 1 after the copy was given 5, which shows that they do not write to
    // one label.
    EXPECT_EQ(Label(*original), "1 items");
    // An editable cell is built without an action, so its click is recognized by the edit field
    // opening, on the copy only.
    if (const auto editable = std::dynamic_pointer_cast<UI::EditableCellButtonScript>(copy)) {
      EXPECT_EQ(editable->fieldDisplay->Parent(), copyObject);
      copy->ButtonComponent()->OnClick().Raise();
      EXPECT_TRUE(editable->fieldDisplay->ActiveSelf());
      EXPECT_FALSE(std::dynamic_pointer_cast<UI::EditableCellButtonScript>(original)->fieldDisplay->ActiveSelf());
    } else {
      copy->ButtonComponent()->OnClick().Raise();
      // Both cells hold the same counting action, so 1 shows that it ran once but not for which
      // cell. For items cells the toggle state below tells them apart.
      EXPECT_EQ(clicks, 1);
      if (const auto items = std::dynamic_pointer_cast<UI::ItemsCellButtonScript>(copy)) {
        EXPECT_TRUE(items->IsOn());
        EXPECT_FALSE(std::dynamic_pointer_cast<UI::ItemsCellButtonScript>(original)->IsOn());
      }
    }
    // The next round builds another "Items" cell on the same canvas, so both objects go and a
    // frame passes first.
    Platform::Destroy(copyObject);
    Platform::Destroy(original->Owner());
    driver.Step();
  }
}

TEST_F(CellButtonTest, ADateCellPicksFromTodayStoresBeforeShowingAndACancelChangesNothing) {
  Row("Due", {{"value1", "Due {0:d}"}, {"value2", "No date"}});
  const auto cell = UI::BuildCellButton<UI::DateCellButtonScript>("Due", canvas, {0, 0.5f}, {1, 0.6f});
  std::optional<DateTime> stored;
  std::vector<std::string> labelsWhenStored;
  // The getter supplies the date to start from and the setter receives the pick. The setter also
  // notes the label at that moment, which is how the order of storing and showing is observed.
  Await(cell->Initialize([&] { return stored; },
                         [&](DateTime picked) {
                           labelsWhenStored.push_back(Label(*cell));
                           stored = picked;
                         }));
  cell->Display(std::optional<DateTime>());
  EXPECT_EQ(Label(*cell), "No date");
  // The first pick answers 1 March 2027, the second is canceled.
  AnswerPicks({std::to_string(UnixOf(DateTime(2027, 3, 1, DateTimeKind::Utc))), ""});
  driver.Click(cell->Owner()->Path());
  driver.RunUntil([&] { return stored.has_value(); });
  // The label is written after the store, so stopping as soon as the value is stored could be too
  // early to read it.
  driver.RunUntilIdle();
  EXPECT_EQ(picks.at(0), UnixOf(DateTime(2026, 12, 26, DateTimeKind::Utc))) << "today";
  EXPECT_THAT(labelsWhenStored, ElementsAre("No date")) << "stored first, shown after";
  EXPECT_EQ(Label(*cell), "Due 3/1/2027");

  driver.Click(cell->Owner()->Path());
  // A cancel stores nothing that could be waited for, so the wait is for the second picker call.
  driver.RunUntil([&] { return picks.size() == 2; });
  driver.RunUntilIdle();
  EXPECT_EQ(picks[1], UnixOf(DateTime(2027, 3, 1, DateTimeKind::Utc))) << "from the stored date";
  // Still the single entry of the first pick: the setter was not called for the cancel.
  EXPECT_EQ(labelsWhenStored.size(), 1U);
  EXPECT_EQ(Label(*cell), "Due 3/1/2027");

  // Unlike a plain cell, which View unlocks, a date cell changes its value on a click, so View
  // alone leaves it locked.
  cell->SetPermissions(PermissionsFlags::View);
  EXPECT_FALSE(cell->ButtonComponent()->Interactable());
  EXPECT_THAT(Failures(), IsEmpty());
}

TEST_F(CellButtonTest, AToggleCellKeepsItsToggleForHelpAndTurnsItOnForItsAction) {
  const auto cell = Cell<UI::ToggleCellButtonScript>("Items", [this] { ++clicks; });
  // Zero leads to help, so the toggle must stay off. The final count of 1 then belongs to the
  // second click alone, made with 2 shown.
  cell->Display(0);
  ClickCell(*cell);
  EXPECT_FALSE(cell->IsOn());
  cell->Display(2);
  ClickCell(*cell);
  EXPECT_TRUE(cell->IsOn());
  EXPECT_EQ(clicks, 1);
}

TEST_F(CellButtonTest, AnItemsCellShowsItsAddButtonOnlyWithAddAndLocksWithoutView) {
  int adds = 0;
  const auto cell = Cell<UI::ItemsCellButtonScript>("Items", [this] { ++clicks; }, [&] { ++adds; });
  // Edit does not stand in for Add: the add button stays hidden while the cell itself can be
  // clicked.
  cell->SetPermissions(PermissionsFlags::View | PermissionsFlags::Edit);
  EXPECT_FALSE(cell->addButton->Owner()->ActiveSelf());
  EXPECT_TRUE(cell->ButtonComponent()->Interactable());
  cell->SetPermissions(PermissionsFlags::View | PermissionsFlags::Add);
  EXPECT_TRUE(cell->addButton->Owner()->ActiveSelf());
  driver.Click(cell->addButton->Owner()->Path());
  EXPECT_EQ(adds, 1);
  // A click on the add button must not also reach the cell around it.
  EXPECT_EQ(clicks, 0);
  cell->SetAddInteractable(false);
  EXPECT_FALSE(cell->addButton->Interactable());
  cell->SetPermissions(PermissionsFlags::None);
  EXPECT_FALSE(cell->ButtonComponent()->Interactable());
}

TEST_F(CellButtonTest, AnInvalidInlineEditClosesTheFieldAndKeepsTheLabel) {
  const auto cell = Cell<UI::EditableCellButtonScript>("Items");
  ASSERT_NE(cell->InputField(), nullptr);
  // The text is used in two forms: raw "12" in the input field, and formatted by Value1 as "12
  // items" in the label and the placeholder.
  cell->Display(std::optional<UI::CellButtonScript::Value>(std::string("12")));
  EXPECT_EQ(Label(*cell), "12 items");
  EXPECT_EQ(cell->InputField()->Text(), "12");
  EXPECT_EQ(cell->placeholder->GetText(), "12 items");
  EXPECT_FALSE(cell->fieldDisplay->ActiveSelf());

  ClickCell(*cell);
  ASSERT_TRUE(cell->fieldDisplay->ActiveSelf());
  const auto path = cell->InputField()->Owner()->Path();
  // Emptied so that the typed 7 is the whole text, one character against the minimum of two.
  cell->InputField()->SetText("");
  driver.TypeText(path, "7");  // shorter than the row's minimum of 2
  driver.EndEdit(path);
  driver.RunUntilIdle();
  EXPECT_FALSE(cell->fieldDisplay->ActiveSelf());
  EXPECT_EQ(Label(*cell), "12 items");

  cell->SetPermissions(PermissionsFlags::View);
  EXPECT_FALSE(cell->ButtonComponent()->Interactable());
}

TEST_F(CellButtonTest, ARowThatCannotBeLoadedFailsInitializeAndLeavesTheCellWithoutTexts) {
  database->fields["CloseApplication/Missing"] =
      FieldTask::FromException(std::make_exception_ptr(Platform::InvalidOperationException("no such field")));
  const auto cell = UI::BuildCellButton<UI::CellButtonScript>("Missing", canvas, {0, 0.5f}, {1, 0.6f});
  // Not passed to Await, which would report the expected fault as a test failure.
  auto init = cell->Initialize([this] { ++clicks; });
  driver.RunUntil([&] { return init.IsCompleted(); });
  EXPECT_TRUE(init.IsFaulted());
  EXPECT_EQ(cell->Field(), nullptr);
  // A count of 3 would normally make the click run the action; without a loaded row it must not.
  cell->Display(3);
  ClickCell(*cell);
  EXPECT_EQ(clicks, 0);
}

}  // namespace
}  // namespace Kelvora::App::Testing
