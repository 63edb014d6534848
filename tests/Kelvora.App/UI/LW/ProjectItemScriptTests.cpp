// The generic project-work row on a fresh world with the shell's fakes: builds one copy per item
// in order and one at a time, hides the template, resets to the scene state, keeps list state on
// the template, and leaves nothing behind when a build fails or its list goes; the add row.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App/UI/LW/Base/AddRowScript.h"
#include "Kelvora.App/UI/LW/Base/ItemTemplates.h"
#include "Kelvora.App/UI/LW/Base/ProjectItemScript.h"
#include "Kelvora.App/UI/LW/ListTemplates.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/GameObject.h"
#include "tests/Kelvora.App/UI/WidgetTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::Tables::DbProjectMaster;
using UI::LW::Base::AddRowScript;
using UI::LW::Base::ProjectItemScript;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What the rows of the test lists do, shared by the fixture and the rows.
struct Script {
  std::vector<std::string> started;                                        // items whose step began
  std::map<std::string, std::shared_ptr<Platform::TaskCompletionSource<void>>> gates;  // held steps
  std::optional<std::string> failAt;                                       // this item's step throws
};

// A list of names under a project; its rows show their name and may be held or fail.
class NameRow final : public ProjectItemScript<DbProjectMaster, std::string, NameRow> {
 public:
  NameRow() = default;
  NameRow(const NameRow&) = default;

  Platform::Task<> Initialize(ParentPtr parent, FieldPtr infoField, RefreshAction refreshDisplay) override {
    return ProjectItemScript::Initialize(std::move(parent), std::move(infoField), std::move(refreshDisplay), names);
  }
  using ProjectItemScript::AddLoadButton;
  using ProjectItemScript::rows;

  std::vector<std::string> names;       // the items, set by the test on the template
  std::shared_ptr<Script> script;       // a scene reference: shared by the copies
  std::shared_ptr<UI::KVText> nameText;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override { return Platform::CopyOf<NameRow>(*this); }

 protected:
  Platform::Task<> Initialize(ScriptPtr baseRow, RefreshAction) override {
    script->started.push_back(Item());
    if (script->failAt == Item()) throw Platform::InvalidOperationException("row " + Item() + " failed");
    EXPECT_EQ(baseRow->Parent(), Parent());
    nameText->SetText(Item());
    if (const auto gate = script->gates[Item()]) co_await gate->GetTask();
  }
  void RemapReferences(const Platform::ReferenceMap& map) override {
    ProjectItemScript::RemapReferences(map);
    map.Remap(nameText);
  }
};

// A row class whose list names another row class: its template cannot be built.
class OtherRow;
class WrongRow final : public ProjectItemScript<DbProjectMaster, std::string, OtherRow> {
 public:
  Platform::Task<> Initialize(ParentPtr parent, FieldPtr infoField, RefreshAction refreshDisplay) override {
    return ProjectItemScript::Initialize(std::move(parent), std::move(infoField), std::move(refreshDisplay),
                                         {"a", "b"});
  }
  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<WrongRow>(*this);
  }

 protected:
  Platform::Task<> Initialize(std::shared_ptr<OtherRow>, RefreshAction) override { co_return; }
};
class OtherRow final : public ProjectItemScript<DbProjectMaster, std::string, OtherRow> {
 public:
  Platform::Task<> Initialize(ParentPtr, FieldPtr, RefreshAction) override { co_return; }

 protected:
  Platform::Task<> Initialize(std::shared_ptr<OtherRow>, RefreshAction) override { co_return; }
};

class TestAddRow final : public AddRowScript {
 public:
  TestAddRow() = default;
  TestAddRow(const TestAddRow&) = default;
  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<TestAddRow>(*this);
  }
};

class ProjectItemRows : public WidgetTest {
 protected:
  ProjectItemRows() {
    screen = UI::AnchoredChild("Screen", canvas, {0, 0}, {1, 1});
    panel = UI::LW::Base::BuildListPanel("Names", screen);
    list = UI::LW::Base::BuildItemRow<NameRow>("NameRow", panel);
    list->script = script;
  }

  // Builds with names; answers the build's task after the frames it needs.
  Platform::Task<> Build(std::vector<std::string> names) {
    list->names = std::move(names);
    auto task = list->Initialize(project, nullptr, [] {});
    driver.Step();
    return task;
  }
  [[nodiscard]] std::vector<std::string> Shown() const {
    std::vector<std::string> shown;
    for (const auto& child : panel->Children())
      if (child->ActiveSelf() && !child->IsDestroyRequested())
        shown.push_back(child == list->Owner() ? "(template)" : child->GetComponent<NameRow>()->nameText->GetText());
    return shown;
  }

  std::shared_ptr<Script> script = std::make_shared<Script>();
  std::shared_ptr<DbProjectMaster> project = Client::DbRow::Create<DbProjectMaster>(Client::DbStatusMasterKeys::Active);
  std::shared_ptr<Platform::GameObject> screen, panel;
  std::shared_ptr<NameRow> list;
};

TEST_F(ProjectItemRows, BuildsOneCopyPerItemInOrderOneAtATimeThenHidesTheTemplate) {
  for (const auto& name : {"b", "a"}) script->gates[name] = std::make_shared<Platform::TaskCompletionSource<void>>();
  auto build = Build({"b", "a", "c"});
  // The second copy is not made before the first row's step has ended.
  EXPECT_THAT(script->started, ElementsAre("b"));
  script->gates["b"]->SetResult();
  driver.Step(2);
  EXPECT_THAT(script->started, ElementsAre("b", "a"));
  EXPECT_TRUE(list->Owner()->ActiveSelf());
  script->gates["a"]->SetResult();
  driver.RunUntil([&] { return build.IsCompleted(); });
  build.Result();

  EXPECT_THAT(Shown(), ElementsAre("b", "a", "c"));
  EXPECT_FALSE(list->Owner()->ActiveSelf());
  ASSERT_EQ(list->Rows().size(), 3U);
  std::string item;
  EXPECT_TRUE(list->Rows()[1]->BoxedItem().TryGet(item));
  EXPECT_EQ(item, "a");
  EXPECT_EQ(driver.ReadText("Canvas/Screen/Names/#3/nameText"), "c");  // copies share the template's name
  // Copies own their texts, start with no rows, and have the list's parent.
  for (const auto& row : *list->rows) {
    EXPECT_NE(row->nameText, list->nameText);
    EXPECT_EQ(row->nameText->Owner()->Parent(), row->Owner());
    EXPECT_THAT(row->Rows(), IsEmpty());
    EXPECT_EQ(row->Parent(), project);
    EXPECT_EQ(row->script, script);
  }
  EXPECT_EQ(list->Parent(), project);

  // No items: no row, and the template is still hidden.
  list->ResetDisplay();
  driver.Step();
  Build({}).Result();
  EXPECT_THAT(Shown(), IsEmpty());
  EXPECT_THAT(list->Rows(), IsEmpty());
}

TEST_F(ProjectItemRows, ResetReturnsToTheSceneStateAlsoUnbuiltAndAfterARowRemovedItself) {
  // Never built: the template shows and the panel hides.
  list->ResetDisplay();
  EXPECT_TRUE(list->Owner()->ActiveSelf());
  EXPECT_FALSE(panel->ActiveSelf());
  EXPECT_EQ(panel->ChildCount(), 1U);

  panel->SetActive(true);
  Build({"a", "b", "c"}).Result();
  Platform::Destroy(list->rows->at(1)->Owner());  // a row that removed itself
  driver.Step();
  list->ResetDisplay();
  driver.Step();
  EXPECT_THAT(list->Rows(), IsEmpty());
  EXPECT_EQ(panel->ChildCount(), 1U);
  EXPECT_TRUE(list->Owner()->ActiveSelf());
  EXPECT_FALSE(panel->ActiveSelf());
  EXPECT_THAT(Failures(), IsEmpty());
}

TEST_F(ProjectItemRows, AWrongClassTemplateFailsBeforeAnyCopy) {
  auto wrong = UI::LW::Base::BuildItemRow<WrongRow>("WrongRow", panel);
  auto build = wrong->Initialize(project, nullptr, [] {});
  driver.Step();
  try {
    build.Result();
    FAIL() << "built";
  } catch (const Platform::InvalidCastException& e) {
    EXPECT_STREQ(e.what(), "Unable to cast object of type 'WrongRow' to type 'OtherRow'.");
  }
  EXPECT_EQ(panel->ChildCount(), 2U);
  EXPECT_TRUE(wrong->Owner()->ActiveSelf());
}

TEST_F(ProjectItemRows, AFailedBuildLeavesTheSceneStateSoARetryListsEachItemOnce) {
  script->failAt = "c";
  auto failed = Build({"a", "b", "c", "d"});
  EXPECT_THROW(failed.Result(), Platform::InvalidOperationException);
  driver.Step();
  EXPECT_THAT(Shown(), ElementsAre("(template)"));
  EXPECT_THAT(list->Rows(), IsEmpty());

  // The host retries while the template shows.
  script->failAt.reset();
  Build({"a", "b", "c", "d"}).Result();
  driver.Step();
  EXPECT_THAT(Shown(), ElementsAre("a", "b", "c", "d"));
}

TEST_F(ProjectItemRows, AListDestroyedWhileItsBuildAwaitsStopsTouchingNothing) {
  script->gates["a"] = std::make_shared<Platform::TaskCompletionSource<void>>();
  auto build = Build({"a", "b"});
  Platform::Destroy(screen);
  driver.Step();
  ASSERT_FALSE(list->Exists());
  script->gates["a"]->SetResult();
  driver.RunUntil([&] { return build.IsCompleted(); });
  build.Result();
  EXPECT_THAT(script->started, ElementsAre("a"));
  EXPECT_THAT(Failures(), IsEmpty());
}

// Rows made while the list's panel is hidden never wake, so no OnDestroy of their own runs: when
// the list goes they still go with it, in a reorderable list too (no row keeps alive the panel
// or the reorderable content that holds it).
TEST_F(ProjectItemRows, RowsBuiltInAHiddenPanelGoWithTheList) {
  for (const bool reorderable : {false, true}) {
    SCOPED_TRACE(reorderable ? "reorderable" : "plain");
    auto hidden = UI::LW::Base::BuildListPanel("Hidden", screen);
    auto rows = UI::LW::Base::BuildItemRow<NameRow>("NameRow", hidden);
    rows->script = script;
    if (reorderable) (void)UI::LW::BuildReorderableList(rows->Owner());
    rows->ResetDisplay();
    rows->names = {"a", "b"};
    auto build = rows->Initialize(project, nullptr, [] {});
    driver.RunUntil([&] { return build.IsCompleted(); });
    build.Result();
    std::vector<std::weak_ptr<Platform::GameObject>> made;
    for (const auto& row : rows->Rows()) made.push_back(row->GetGameObject());
    ASSERT_EQ(made.size(), 2U);
    ASSERT_FALSE(made[0].lock()->ActiveInHierarchy());

    Platform::Destroy(hidden);
    driver.Step();
    rows.reset();
    hidden.reset();
    for (const auto& row : made) EXPECT_TRUE(row.expired());
  }
  EXPECT_THAT(Failures(), IsEmpty());
}

TEST_F(ProjectItemRows, AClickOnARowStartsItsActionAndItsFailureReachesTheSink) {
  Build({"a", "b"}).Result();
  std::vector<std::string> clicked;
  for (const auto& row : *list->rows) {
    const auto name = row->Item();
    row->AddLoadButton([name, &clicked]() -> Platform::Task<> {
      clicked.push_back(name);
      if (name == "b") throw Platform::InvalidOperationException("no screen for b");
      co_return;
    });
  }
  driver.Click("Canvas/Screen/Names/#2");
  driver.Click("Canvas/Screen/Names/#1");
  driver.RunUntilIdle();
  EXPECT_THAT(clicked, ElementsAre("b", "a"));
  EXPECT_THAT(Failures(), ElementsAre(::testing::HasSubstr("no screen for b")));
}

TEST_F(ProjectItemRows, AnAddRowShowsOnlyWithAddAndStartsEmptyEachTimeItShows) {
  Row("NewName");
  auto add = UI::LW::Base::BuildAddRow<TestAddRow>("AddNameRow", "NewName", screen);
  using F = Client::PermissionsFlags;
  for (const auto& [flags, shown] : std::vector<std::pair<F, bool>>{
           {F::None, false}, {F::View, false}, {F::Add, true}, {F::View | F::Edit | F::Delete, false}, {F::All, true}}) {
    add->Field()->SetText("left over");
    add->Owner()->SetActive(false);
    add->SetPermissions(flags);
    EXPECT_EQ(add->Owner()->ActiveSelf(), shown) << static_cast<int>(flags);
    if (shown) {
      EXPECT_EQ(add->Field()->Text(), "") << static_cast<int>(flags);
    }
  }
  add->Select();
  driver.Step();
  EXPECT_TRUE(add->Field()->IsFocused());
}

TEST_F(ProjectItemRows, TheRolePickerWantsItsRefreshBeforeAnyRequest) {
  auto roles = UI::LW::BuildPermissionsRoleList(screen);
  auto initialized = roles->Initialize(project, nullptr, nullptr);
  try {
    initialized.Result();
    FAIL() << "initialized";
  } catch (const Platform::ArgumentNullException& e) {
    EXPECT_EQ(e.ParamName(), "refreshDisplay");
  }
  // The fake database slot has no client: any request would have failed otherwise.
  EXPECT_EQ(database->client, nullptr);
}

}  // namespace
}  // namespace Kelvora::App::Testing
