// The toggle group and the reorderable list, with the Driver's drop and its index steps in paths.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Engine/UI/EventSystem.h"
#include "Platform/Engine/UI/ReorderableList.h"
#include "Platform/Engine/UI/Toggle.h"
#include "Platform/Engine/UI/ToggleGroup.h"
#include "Platform/Testing/EngineTest.h"

namespace UITests {
namespace {

using namespace Platform;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class UIToggleGroup : public Testing::EngineTest {};
class UIReorderableList : public Testing::EngineTest {};

TEST_F(UIToggleGroup, OneMemberOnAndCopiesJoinTheSameGroup) {
  auto panel = GameObject::Create("Panel");
  auto group = panel->AddComponent<ToggleGroup>();
  auto first = GameObject::Create("First", panel)->AddComponent<Toggle>();
  first->SetGroup(group);
  std::vector<std::string> changes;
  auto token = first->OnValueChanged().Subscribe([&](bool on) { changes.push_back(on ? "first on" : "first off"); });

  // A copy of the member (a template row) names the group outside it and joins on waking.
  auto copy = GameObject::Instantiate(*first->Owner(), panel)->GetComponent<Toggle>();
  EXPECT_EQ(copy->Group(), group);
  auto copyToken = copy->OnValueChanged().Subscribe([&](bool on) { changes.push_back(on ? "copy on" : "copy off"); });

  driver.SetToggle("Panel/#0", true);
  driver.SetToggle("Panel/#1", true);
  EXPECT_THAT(changes, ElementsAre("first on", "first off", "copy on"));
  EXPECT_THAT(group->ActiveToggles(), ElementsAre(copy));

  // A click on the member that is on leaves it on, unless the group allows switching off.
  changes.clear();
  EventSystem::Click(*copy->Owner());
  EXPECT_TRUE(copy->IsOn());
  group->SetAllowSwitchOff(true);
  EventSystem::Click(*copy->Owner());
  EXPECT_THAT(changes, ElementsAre("copy off"));
  EXPECT_FALSE(group->AnyTogglesOn());

  // A member that is hidden leaves the group until it shows again.
  first->SetIsOn(true);
  first->Owner()->SetActive(false);
  copy->SetIsOn(true);
  EXPECT_TRUE(first->IsOn());
  first->Owner()->SetActive(true);
  first->SetIsOn(false);
  first->SetIsOn(true);
  EXPECT_FALSE(copy->IsOn());
}

struct Dropped {
  std::string name;
  int from, to;
  bool sameList, clone;
  bool operator==(const Dropped&) const = default;
};
void PrintTo(const Dropped& d, std::ostream* os) { *os << d.name << " " << d.from << "->" << d.to; }

class ListFixture {
 public:
  ListFixture() {
    auto panel = GameObject::Create("Panel");
    list = panel->AddComponent<ReorderableList>();
    auto content = GameObject::Create("Rows", panel);
    list->SetContent(content);
    for (const char* name : {"a", "b", "c"}) GameObject::Create("Row", content)->SetName(name);
    token = list->OnElementDropped().Subscribe([this](const ReorderableListEventStruct& e) {
      EXPECT_EQ(e.DroppedObject, e.SourceObject);
      drops.push_back({e.DroppedObject->Name(), e.FromIndex, e.ToIndex, e.FromList == list && e.ToList == list,
                       e.IsAClone});
      // The element has moved before the event is raised.
      EXPECT_EQ(static_cast<int>(e.DroppedObject->SiblingIndex()), e.ToIndex);
    });
  }
  [[nodiscard]] std::string Order() const {
    std::string order;
    for (const auto& child : list->Content()->Children()) order += child->Name();
    return order;
  }
  std::shared_ptr<ReorderableList> list;
  std::vector<Dropped> drops;
  Subscription token;
};

TEST_F(UIReorderableList, DropMovesTheElementThenReportsOnceAndNothingWhileNotDraggable) {
  ListFixture f;
  driver.Drop("Panel", 2, 0);
  EXPECT_EQ(f.Order(), "cab");
  driver.Drop("Panel", 0, 99);  // clamped to the last place
  EXPECT_EQ(f.Order(), "abc");
  EXPECT_THAT(f.drops, ElementsAre(Dropped{"c", 2, 0, true, false}, Dropped{"c", 0, 2, true, false}));

  f.drops.clear();
  f.list->SetIsDraggable(false);
  driver.Drop("Panel", 0, 1);
  f.list->SetIsDraggable(true);
  f.list->Owner()->SetActive(false);
  driver.Drop("Panel", 0, 1);
  f.list->Owner()->SetActive(true);
  EXPECT_FALSE(f.list->Drop(3, 0));  // no such element
  EXPECT_EQ(f.Order(), "abc");
  EXPECT_THAT(f.drops, IsEmpty());
}

TEST_F(UIReorderableList, APointerDragMovesAsItGoesAndReportsOnlyWhereItEnds) {
  ListFixture f;
  auto handle = GameObject::Create("Handle", f.list->Content()->GetChild(1));
  ASSERT_TRUE(f.list->BeginDrag(*handle));  // a press on a child of the element
  f.list->DragTo(2);
  EXPECT_EQ(f.Order(), "acb");
  f.list->DragTo(0);
  EXPECT_EQ(f.Order(), "bac");
  f.list->EndDrag();
  EXPECT_THAT(f.drops, ElementsAre(Dropped{"b", 1, 0, true, false}));

  // Back where it began: nothing to report. Hidden mid-drag: back, unreported.
  f.drops.clear();
  ASSERT_TRUE(f.list->BeginDrag(*handle));
  f.list->DragTo(2);
  f.list->DragTo(0);
  f.list->EndDrag();
  ASSERT_TRUE(f.list->BeginDrag(*handle));
  f.list->DragTo(2);
  f.list->Owner()->SetActive(false);
  f.list->Owner()->SetActive(true);
  f.list->EndDrag();
  EXPECT_EQ(f.Order(), "bac");
  EXPECT_THAT(f.drops, IsEmpty());
  EXPECT_FALSE(f.list->BeginDrag(*f.list->Owner()));  // not an element
}

TEST_F(UIReorderableList, IndexStepsInPathsTellCopiesApart) {
  ListFixture f;
  for (auto& row : f.list->Content()->Children()) {
    auto name = GameObject::Create("Name", row);
    name->SetName("Name");
    row->SetName("Row");
    GameObject::Create(row == f.list->Content()->GetChild(1) ? "second" : "other", name);
  }
  EXPECT_EQ(driver.Get("Panel/Rows/#1/Name")->GetChild(0)->Name(), "second");
  EXPECT_EQ(driver.Get("Panel/Rows/#1"), f.list->Content()->GetChild(1));
  EXPECT_EQ(driver.Find("Panel/Rows/#3"), nullptr);
  EXPECT_EQ(driver.Find("Panel/Rows/#x"), nullptr);
  f.list->Content()->GetChild(2)->SetActive(false);
  EXPECT_EQ(SceneManager::Find("Panel/Rows/#2", false), nullptr);
  EXPECT_NE(SceneManager::Find("Panel/Rows/#2", true), nullptr);
  // An object really named "#1" is found by its name.
  GameObject::Create("#1", f.list->Content());
  EXPECT_EQ(driver.Get("Panel/Rows/#1")->Name(), "#1");
}

}  // namespace
}  // namespace UITests
