// The project-work row base on the project world: the View filter and its notice row, the
// permission queries one at a time with a shared set read once, the drag check of a reorderable
// list, and the role picker of the permissions screen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/LW/Base/ItemTemplates.h"
#include "Kelvora.App/UI/LW/Base/PermissionedItemScript.h"
#include "Kelvora.App/UI/LW/ListTemplates.h"
#include "Kelvora.App/UI/LW/PermissionsRoleItemScript.h"
#include "Kelvora.App/UI/LW/ReorderableProjectItemScript.h"
#include "Platform/Engine/UI/ReorderableList.h"
#include "tests/Integration/AppProjectWidgets/ProjectWorldTest.h"

namespace Kelvora::App::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Drives the row lists against the test service and checks both what the panel shows and which
// requests the app's client sent. ProjectRows builds a deliverable list, fills it and reads the
// visible children back as strings, so a whole panel compares with one expected list. Request
// checks note the number of searches first and then look only at those sent later. RolePicker
// reuses the fixture with a picker made from role ids and a counter of refreshes. A sign-in has to
// come before any list is built, because the canvas is found through the header of the shown
// screen.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

using DeliverablePtr = std::shared_ptr<Client::Tables::DbProjectDeliverables>;

// Deliverable rows of a project, filtered by View: the items the test hands the template.
class DeliverableRows final
    : public UI::LW::Base::PermissionedItemScript<Client::Tables::DbProjectMaster, DeliverablePtr, DeliverableRows> {
 public:
  DeliverableRows() = default;
  DeliverableRows(const DeliverableRows&) = default;

  // The rows come from `items`, not from the parent, so a test can list any subset or nothing at
  // all. `items` has to be set before this call.
  Platform::Task<> Initialize(ParentPtr parent, FieldPtr infoField, RefreshAction refreshDisplay) override {
    return PermissionedItemScript::Initialize(std::move(parent), std::move(infoField), std::move(refreshDisplay),
                                              items);
  }

  // Set by Build, or directly by a test that drives the task of Initialize itself.
  std::vector<DeliverablePtr> items;
  // Has to be set before a row is initialized: the row's Initialize writes through it without a
  // check.
  std::shared_ptr<UI::KVText> nameText;

  // The copy starts with the template's nameText pointer; RemapReferences then turns it to the
  // copy's own text.
  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<DeliverableRows>(*this);
  }

 protected:
  // Runs for one row, not for the list: Item() is that row's deliverable, and one without a name
  // shows as empty text.
  Platform::Task<> Initialize(ScriptPtr, RefreshAction) override {
    nameText->SetText(Item()->Name().value_or(""));
    co_return;
  }
  // The base redirects its own references, but it knows nothing of nameText. Without the second
  // call the copied rows would write their names into the template's text.
  void RemapReferences(const Platform::ReferenceMap& map) override {
    PermissionedItemScript::RemapReferences(map);
    map.Remap(nameText);
  }
};

class ProjectRows : public ProjectWorldTest {
 protected:
  // The shown screen's canvas.
  static std::shared_ptr<Platform::GameObject> Canvas() {
    // The header sits directly on the canvas, so the canvas is its owner's parent. Needs a shown
    // screen that has a header.
    return Platform::SceneManager::FindComponent<UI::ScreenHeaderScript>()->Owner()->Parent();
  }
  // A deliverable list on the shown screen: its panel, template and notice row.
  std::shared_ptr<DeliverableRows> NewList(bool reorderable = false) {
    auto panel = UI::LW::Base::BuildListPanel("Deliverables", Canvas());
    auto list = UI::LW::Base::BuildItemRow<DeliverableRows>("DeliverableRow", panel);
    // The drag host goes on the template's object, so that the rows copied from it get one too.
    // Tests fetch it with GetComponent, hence the dropped result.
    if (reorderable) (void)UI::LW::BuildReorderableList(list->Owner());
    // Rows copied from the template keep pointing at this one notice row; the drag test checks
    // that.
    list->someHiddenRow = UI::LW::Base::BuildSomeHiddenRow(panel);
    return list;
  }
  void Build(const std::shared_ptr<DeliverableRows>& list, std::shared_ptr<Client::Tables::DbProjectMaster> parent,
             std::vector<DeliverablePtr> items) {
    list->items = std::move(items);
    // No info field and a refresh that does nothing: callers look only at the resulting rows.
    Run(list->Initialize(std::move(parent), nullptr, [] {}));
    driver.Step();
  }
  // What the panel shows, in order: row names and "(notice)".
  static std::vector<std::string> Shown(const std::shared_ptr<DeliverableRows>& list) {
    std::vector<std::string> shown;
    for (const auto& child : list->rowParent->Children()) {
      // The template carries the same component as the rows, so it is left out by identity,
      // whether or not it is active. Children waiting for their destruction no longer count as
      // shown.
      if (!child->ActiveSelf() || child->IsDestroyRequested() || child == list->Owner()) continue;
      if (child == list->someHiddenRow) {
        shown.push_back("(notice)");
      } else if (auto row = child->GetComponent<DeliverableRows>()) {
        shown.push_back(row->nameText->GetText());
      }
    }
    return shown;
  }
  // The returned rows belong to the app's client, so a permission set put on one of them is what
  // the widgets then see.
  std::vector<DeliverablePtr> AppDeliverables(const std::shared_ptr<Client::Tables::DbProjectMaster>& appProject) {
    return Run(appProject->ProjectDeliverablesList()->TypedGetActive());
  }
  // The searches of permission sets the app's client sent since `from`.
  std::vector<std::string> SetReads(std::size_t from = 0) const {
    std::vector<std::string> reads;
    // `from` is a count of searches taken earlier, which makes it the index of the first search
    // sent after that moment.
    const auto searches = transport->Searches();
    for (std::size_t i = from; i < searches.size(); ++i)
      if (searches[i].find("\"pm\"") != std::string::npos || searches[i].find("pm.") != std::string::npos)
        reads.push_back(searches[i]);
    return reads;
  }
};

TEST_F(ProjectRows, TheViewFilterListsViewableItemsInOrderWithTheNoticeRowLast) {
  // The stranger has no part in the project, so what it may view hangs on the everyone flags of
  // the sets alone.
  SignInAs(stranger);
  const auto appProject = AppProject();
  const auto items = AppDeliverables(appProject);
  // The loop below indexes the items by the sets of a case, which are three at most.
  ASSERT_EQ(items.size(), 3U);
  struct Case {
    const char* name;
    std::vector<std::shared_ptr<Client::Tables::DbPermissionsMaster>> sets;  // per deliverable; none: empty list
    std::vector<std::string> shown;
  };
  // In "some", Plan and Ship get the closed set, so Build stays and the notice follows it. "empty"
  // hides nothing, as there is nothing to hide, and so shows no notice either.
  const std::vector<Case> cases = {
      {"all", {open, open, editable}, {"Plan", "Build", "Ship"}},
      {"none", {closed, closed, closed}, {"(notice)"}},
      {"some", {closed, open, closed}, {"Build", "(notice)"}},
      {"empty", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share the same three live rows and overwrite their sets. "empty" leaves the sets
    // of the case before, which has no effect because no item is passed.
    for (std::size_t i = 0; i < c.sets.size(); ++i) items[i]->SetPermissionsID(c.sets[i]->RowID());
    auto list = NewList();
    Build(list, appProject, c.sets.empty() ? std::vector<DeliverablePtr>{} : items);
    EXPECT_THAT(Shown(list), ElementsAreArray(c.shown));
    EXPECT_FALSE(list->Owner()->ActiveSelf());
    if (list->someHiddenRow->ActiveSelf()) {
      // ChildCount() includes the inactive template, so this asks for the last place among all
      // children, not just the shown ones.
      EXPECT_EQ(list->someHiddenRow->SiblingIndex(), list->rowParent->ChildCount() - 1);
    }
    // Takes the rows and the notice along with the panel; the step after it lets the destruction
    // happen before the next case builds.
    Platform::Destroy(list->rowParent);
    driver.Step();
  }
}

TEST_F(ProjectRows, PermissionQueriesRunOneAtATimeInItemOrderAndASharedSetIsReadOnce) {
  auto large = DbProjectMaster::Create(writer, S::Active);
  large->SetMemberRoleID(owner.role->MemberRoleID());
  large->SetName("Large");
  Client::PermissionUtils::SetPermissions(*large, *open);
  Client::ServiceTesting::Wait(writer.Insert(large));
  // D1 to D20 get no permission set here, so the read-once check at the end rests on the project's
  // set.
  for (int i = 1; i <= 20; ++i) {
    auto row = Client::DbRow::Create<DbProjectDeliverables>(S::Active);
    row->SetName("D" + std::to_string(i));
    Client::ServiceTesting::Wait(large->ProjectDeliverablesList()->Add(row));
  }
  // The twenty rows must be on the service before the app reads them, or the later size check
  // could see fewer.
  EXPECT_TRUE(Client::ServiceTesting::Wait(writer.WaitUntilFinished()).empty());
  SignInAs(stranger);
  const auto appProject = AppProject();
  const auto items = AppDeliverables(appProject);
  // Three different ids, one per item, so that no read can be saved by sharing a set.
  const std::vector<std::int64_t> sets = {closed->RowID(), open->RowID(), editable->RowID()};
  for (std::size_t i = 0; i < items.size(); ++i) items[i]->SetPermissionsID(sets[i]);
  // Work still pending from the lines above must not add searches after the count taken below.
  driver.RunUntilIdle();

  // Each set read is held; the next item's query may start only once it is answered.
  const auto isSetRead = [](const Client::HttpRequest& request) {
    return request.Path == "search" && request.Body.find("pm.") != std::string::npos;
  };
  const auto before = transport->Searches().size();
  transport->Hold(isSetRead);
  auto list = NewList();
  list->items = items;
  // The task is kept rather than run to its end, so that the test can step frames while a read is
  // held.
  auto build = list->Initialize(appProject, nullptr, [] {});
  // In round 0 the test waits for the first read, steps on and still finds exactly one, for the
  // closed set. Only after the release may the read for the open set appear, which makes two in
  // round 1.
  for (std::size_t round = 0; round < sets.size(); ++round) {
    driver.RunUntil([&] { return SetReads(before).size() > round; });
    driver.Step(5);  // room for a second query to start, if one could
    const auto reads = SetReads(before);
    ASSERT_EQ(reads.size(), round + 1);
    EXPECT_THAT(reads.back(), HasSubstr(std::to_string(sets[round])));
    transport->Release();
    // Set again before any frame is stepped, so the next item's read is caught as well. After the
    // last round nothing is held and the build can finish.
    if (round + 1 < sets.size()) transport->Hold(isSetRead);
  }
  Run(std::move(build));
  driver.Step();
  EXPECT_THAT(Shown(list), ElementsAre("Build", "Ship", "(notice)"));

  // Twenty rows under one project's set: it is read at most once.
  const auto appLarge = Run(database->Client()->GetRow<DbProjectMaster>(large->RowID(), false));
  const auto twenty = AppDeliverables(appLarge);
  ASSERT_EQ(twenty.size(), 20U);
  // Counted after the project and its rows have been read, so only the build itself is measured.
  const auto from = transport->Searches().size();
  auto all = NewList();
  Build(all, appLarge, twenty);
  EXPECT_EQ(Shown(all).size(), 20U);
  // No read at all is right too: the open set was already read for Build in the first list.
  EXPECT_LE(SetReads(from).size(), 1U);
}

TEST_F(ProjectRows, DraggingFollowsEditAndTheRowCountAndHidingThePanelRerunsNothing) {
  struct Case {
    const char* name;
    const Member* viewer;
    std::size_t rows;
    bool handles, draggable;
  };
  for (const Case& c : {Case{"no Edit", &stranger, 2, false, false}, Case{"Edit, one row", &owner, 1, true, false},
                        Case{"Edit, two rows", &owner, 2, true, true}}) {
    SCOPED_TRACE(c.name);
    SignInAs(*c.viewer);
    const auto appProject = AppProject();
    auto items = AppDeliverables(appProject);
    // Keeps the first one or two deliverables; the row count is what separates the two owner
    // cases.
    items.resize(c.rows);
    auto list = NewList(true);
    const auto host = list->Owner()->GetComponent<UI::LW::ReorderableProjectItemScript>();
    Build(list, appProject, items);
    // The stranger's rights need the service: until they come, nothing may be dragged.
    driver.RunUntil([&] { return c.handles || !list->Rows().back()->GetGameObject()->FindChild("dragHandle")->ActiveSelf(); },
                    kManyFrames);
    driver.RunUntilIdle();
    ASSERT_EQ(list->Rows().size(), c.rows);
    for (const auto& row : list->Rows()) EXPECT_EQ(row->GetGameObject()->FindChild("dragHandle")->ActiveSelf(), c.handles);
    // Edit alone is not enough: the owner with one row sees the handle, but the list cannot be
    // dragged.
    EXPECT_EQ(host->reorderableList->IsDraggable(), c.draggable);
    // The rows are the reorderable list's elements; each copy has its own handle and the shared list.
    for (const auto& row : list->Rows()) {
      const auto rowHost = row->GetGameObject()->GetComponent<UI::LW::ReorderableProjectItemScript>();
      EXPECT_EQ(row->GetGameObject()->Parent(), host->reorderableList->Content());
      EXPECT_EQ(rowHost->reorderableList, host->reorderableList);
      EXPECT_EQ(rowHost->dragHandle->Parent(), row->GetGameObject());
      EXPECT_EQ(std::dynamic_pointer_cast<DeliverableRows>(row)->someHiddenRow, list->someHiddenRow);
    }

    std::vector<std::pair<int, int>> drops;
    // `drops` is declared before the token, so it outlives the subscription whose callback writes
    // into it.
    auto token = host->reorderableList->OnElementDropped().Subscribe(
        [&](const Platform::ReorderableListEventStruct& e) { drops.emplace_back(e.FromIndex, e.ToIndex); });
    // Tried in all cases, including the one-row list that has no element 1: a list that is not
    // draggable must report no drop.
    driver.Drop(host->reorderableList->Path(), 1, 0);
    if (c.draggable) {
      EXPECT_THAT(drops, ElementsAre(std::pair{1, 0}));
      // Rows() keeps the order of the build, so Rows()[1] is the row that was dragged to the
      // front.
      EXPECT_EQ(host->reorderableList->Content()->GetChild(0), list->Rows()[1]->GetGameObject());
    } else {
      EXPECT_THAT(drops, IsEmpty());
    }

    // Hiding and showing the panel asks nothing again.
    const auto requests = transport->Requests().size();
    list->rowParent->SetActive(false);
    driver.Step();
    list->rowParent->SetActive(true);
    // Run to idle, so that a request started late by showing the panel would still be counted.
    driver.RunUntilIdle();
    EXPECT_EQ(transport->Requests().size(), requests);
    Platform::Destroy(list->rowParent);
    members->SignOut();
    driver.Step();
  }
}

class RolePicker : public ProjectRows {
 protected:
  // Builds a picker for the project as the app reads it; answers it after the build.
  std::shared_ptr<UI::LW::PermissionsRoleItemScript> Picker(std::vector<std::int64_t> roleIDs,
                                                             std::shared_ptr<UI::FieldScript> info = nullptr) {
    const auto appProject = AppProject();
    // Set on the app's live row, so each test picks its own ids, including ones that match no
    // active role.
    appProject->RoleIDList()->SetItems(roleIDs);
    auto picker = UI::LW::BuildPermissionsRoleList(Canvas());
    Run(picker->Initialize(appProject, std::move(info), [this] { ++refreshes; }));
    driver.Step();
    return picker;
  }
  static std::vector<std::string> Names(const std::shared_ptr<UI::LW::PermissionsRoleItemScript>& picker) {
    std::vector<std::string> names;
    for (const auto& row : picker->Rows())
      names.push_back(std::dynamic_pointer_cast<UI::LW::PermissionsRoleItemScript>(row)->nameText->GetText());
    return names;
  }
  // Raised by the picker's refresh action. Building does not raise it: the first toggle in the
  // test below brings it to 1.
  int refreshes = 0;
};

TEST_F(RolePicker, RoleTogglesChooseTheirRoleAndRefreshOnceAndTheAnyMemberRowOnlyWhenOff) {
  // Has to be written before UpdateCaches, which loads the field rows that GetField reads.
  ScreenField(ScreenName::LWProjectPermissions, "Roles Info", "Whose permissions");
  Run(database->UpdateCaches());
  SignInAs(owner);
  Run(app()->LoadScreen(ScreenName::LWProjectPermissions, {AppProject()}));
  Settle();
  // The home screen of the sign-in has no recorder, so only the screen loaded here is listed.
  ASSERT_EQ(LWOpened().size(), 1U);
  EXPECT_EQ(LWOpened()[0].screen, ScreenName::LWProjectPermissions);
  const auto info = Platform::GameObject::Create("RolesInfo", Canvas())->AddComponent<UI::FieldScript>();
  EXPECT_EQ(Run(info->GetField())->Value1(), "Whose permissions");

  const auto picker = Picker({lead->RowID(), helper->RowID()}, info);
  EXPECT_THAT(Names(picker), ElementsAre("Lead", "Helper"));
  EXPECT_EQ(picker->field, info);
  const auto panel = picker->Owner()->Parent()->Path();
  EXPECT_FALSE(picker->Owner()->ActiveSelf());

  // Children count from zero: #0 is the any-member row, #1 the template, #2 Lead and #3 Helper.
  driver.SetToggle(panel + "/#2", true);  // the any-member row, the template, then the rows
  EXPECT_EQ(picker->SelectedRole()->RowID(), lead->RowID());
  EXPECT_EQ(refreshes, 1);
  driver.SetToggle(panel + "/#3", true);  // the group turns Lead off: that runs nothing
  EXPECT_EQ(picker->SelectedRole()->RowID(), helper->RowID());
  EXPECT_EQ(refreshes, 2);
  // Turning off the chosen role is not a choice of its own: Helper stays selected and nothing is
  // refreshed.
  driver.GetComponent<Platform::Toggle>(panel + "/#3")->SetIsOn(false);
  EXPECT_EQ(picker->SelectedRole()->RowID(), helper->RowID());
  EXPECT_EQ(refreshes, 2);

  EXPECT_TRUE(picker->SelectAnyMembersRow());
  EXPECT_EQ(picker->SelectedRole(), nullptr);
  EXPECT_EQ(refreshes, 3);
  // Already selected, so it answers false and does not refresh a second time.
  EXPECT_FALSE(picker->SelectAnyMembersRow());
  EXPECT_EQ(refreshes, 3);
  EXPECT_FALSE(driver.GetComponent<Platform::Toggle>(panel + "/#2")->IsOn());
}

TEST_F(RolePicker, NoRolesListOnlyTheAnyMemberRowAndARetiredRoleIsLeftOutWithAWarning) {
  SignInAs(owner);
  auto none = Picker({});
  EXPECT_THAT(none->Rows(), IsEmpty());
  EXPECT_TRUE(none->anyMembersRow->Owner()->ActiveSelf());
  EXPECT_FALSE(none->Owner()->ActiveSelf());
  // Removes the whole panel, so the second picker is built on a canvas without the first.
  Platform::Destroy(none->Owner()->Parent());
  driver.Step();

  log.Clear();
  // Two ids must fall out: the retired role is inactive, and 987654 is no role of this world. Each
  // gives one warning, in list order, while Lead and Helper keep their places.
  auto some = Picker({lead->RowID(), retired->RowID(), helper->RowID(), 987654});
  EXPECT_THAT(Names(some), ElementsAre("Lead", "Helper"));
  std::vector<std::string> leftOut;
  for (const auto& warning : log.Warnings())
    if (warning.find("left out") != std::string::npos) leftOut.push_back(warning);
  EXPECT_THAT(leftOut, ElementsAre(HasSubstr(std::to_string(retired->RowID())), HasSubstr("987654")));
}

}  // namespace
}  // namespace Kelvora::App::Testing
