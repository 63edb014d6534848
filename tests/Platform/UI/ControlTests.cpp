/*
 * Drives the UI controls through small object trees and checks which events they raise and what
 * state remains. A test creates its objects, adds components, subscribes to a control's event and
 * then acts through EventSystem or on the control directly. Each subscription's token is held in a
 * local variable while the test listens. The fixture supplies the event recorder and the driver
 * whose step follows a Destroy. The later tests cover pointer enter and exit along a tree and the
 * copying of objects with their controls.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/CanvasGroup.h"
#include "Platform/Engine/UI/Dropdown.h"
#include "Platform/Engine/UI/EventSystem.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "Platform/Engine/UI/ScrollRect.h"
#include "Platform/Engine/UI/Slider.h"
#include "Platform/Engine/UI/Text.h"
#include "Platform/Engine/UI/Toggle.h"
#include "Platform/Testing/EngineTest.h"

namespace UITests {
namespace {

using namespace Platform;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class UIButton : public Testing::EngineTest {};
class UIToggle : public Testing::EngineTest {};
class UIValueControls : public Testing::EngineTest {};
class UIRectTransform : public Testing::EngineTest {};
class UIScrollRect : public Testing::EngineTest {};

TEST_F(UIButton, ClickRaisesOnlyWhenActiveEnabledAndInteractable) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything; the objects
    // of the current case are passed to them instead.
    void (*prepare)(GameObject& canvas, GameObject& object, Button& button);
    bool raises;
  };
  const Case cases[] = {
      {"usable", [](GameObject&, GameObject&, Button&) {}, true},
      {"not interactable", [](GameObject&, GameObject&, Button& b) { b.SetInteractable(false); }, false},
      {"component disabled", [](GameObject&, GameObject&, Button& b) { b.SetEnabled(false); }, false},
      {"object inactive", [](GameObject&, GameObject& o, Button&) { o.SetActive(false); }, false},
      {"parent inactive", [](GameObject& c, GameObject&, Button&) { c.SetActive(false); }, false},
      {"group not interactable",
       [](GameObject& c, GameObject&, Button&) { c.AddComponent<CanvasGroup>()->SetInteractable(false); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case builds its own tree, because the changes made by prepare would otherwise carry
    // over into the next one.
    auto canvas = GameObject::Create("Canvas");
    auto object = GameObject::Create("Back", canvas);
    auto button = object->AddComponent<Button>();
    int clicks = 0;
    auto token = button->OnClick().Subscribe([&] { ++clicks; });
    c.prepare(*canvas, *object, *button);
    // Clicks twice by different routes: once through the event system and once on the button. A
    // usable button therefore counts 2, and in the other cases both routes must stay silent.
    EventSystem::Click(*object);
    EXPECT_EQ(button->Click(), c.raises);
    EXPECT_EQ(clicks, c.raises ? 2 : 0);
    Destroy(canvas);
    driver.Step();
  }
}

TEST_F(UIButton, ClickOnAChildReachesTheButtonAboveIt) {
  auto object = GameObject::Create("Back");
  auto label = GameObject::Create("Label", object);
  label->AddComponent<Text>()->SetText("Back");
  auto button = object->AddComponent<Button>();
  auto token = events.Listen(button->OnClick(), "clicked");
  // The label has only a Text, which does not take the click, so the event climbs to the parent
  // that holds the button.
  EventSystem::Click(*label);
  EXPECT_THAT(events.Events(), ElementsAre("clicked"));
}

TEST_F(UIButton, DestroyedButtonIgnoresClicks) {
  auto object = GameObject::Create("Back");
  auto button = object->AddComponent<Button>();
  auto token = events.Listen(button->OnClick(), "clicked");
  Destroy(object);
  driver.Step();
  // The handle is still held after its object is destroyed. Click must answer false through it and
  // raise nothing.
  EXPECT_FALSE(button->Click());
  EXPECT_THAT(events.Events(), IsEmpty());
}

TEST_F(UIToggle, ValueChangedOnlyOnRealChange) {
  auto toggle = GameObject::Create("Bold")->AddComponent<Toggle>();
  std::vector<bool> seen;
  auto token = toggle->OnValueChanged().Subscribe([&](bool on) { seen.push_back(on); });
  toggle->SetIsOn(false);  // already off
  toggle->SetIsOn(true);
  toggle->SetIsOn(true);
  // Turns the toggle off silently, so that the click below is a real change from off to on.
  toggle->SetIsOnWithoutNotify(false);
  EXPECT_FALSE(toggle->IsOn());
  toggle->Click();
  toggle->SetInteractable(false);
  EXPECT_FALSE(toggle->Click());
  // The first true comes from SetIsOn(true) and the second from the click. The silent change to
  // false is absent, and so is the click on the toggle that was not interactable.
  EXPECT_THAT(seen, ElementsAre(true, true));
  EXPECT_TRUE(toggle->IsOn());
}

TEST_F(UIToggle, CheckGraphicFollowsStateAndColoursFollowTheSelectionState) {
  auto object = GameObject::Create("Toggle");
  auto check = GameObject::Create("Check", object)->AddComponent<Text>();
  auto toggle = object->AddComponent<Toggle>();
  toggle->SetCheckGraphic(check);
  // Assigning the graphic applies the current state at once: the toggle is off, so the graphic is
  // disabled before any change.
  EXPECT_FALSE(check->Enabled());
  toggle->SetIsOn(true);
  EXPECT_TRUE(check->Enabled());

  ColorBlock colors;
  colors.DisabledColor = {1, 0, 0, 1};
  toggle->SetColors(colors);
  EXPECT_EQ(toggle->StateColor(), colors.NormalColor);
  // The selection state, and with it the colour, follows this setting without any pointer event.
  toggle->SetInteractable(false);
  EXPECT_EQ(toggle->CurrentSelectionState(), SelectionState::Disabled);
  EXPECT_EQ(toggle->StateColor(), colors.DisabledColor);
}

TEST_F(UIValueControls, SliderClampsAndRaisesOnlyOnChange) {
  auto slider = GameObject::Create("Progress")->AddComponent<Slider>();
  std::vector<float> seen;
  auto token = slider->OnValueChanged().Subscribe([&](float v) { seen.push_back(v); });
  slider->SetValue(0.5f);
  slider->SetValue(0.5f);
  slider->SetValue(3);  // clamped to 1
  slider->SetValue(7);  // still 1
  slider->SetValueWithoutNotify(0.25f);
  // The steps were 0.5, 0.5 again, 3 clamped to 1 and 7 clamped to 1. Clamping comes before the
  // comparison, so the last one counts as no change.
  EXPECT_THAT(seen, ElementsAre(0.5f, 1.0f));
  EXPECT_FLOAT_EQ(slider->Value(), 0.25f);
}

TEST_F(UIValueControls, DropdownValueCaptionAndChoosing) {
  auto object = GameObject::Create("Reason");
  auto caption = GameObject::Create("Label", object)->AddComponent<Text>();
  auto dropdown = object->AddComponent<Dropdown>();
  dropdown->SetCaptionText(caption);
  dropdown->AddOptions(std::vector<std::string>{"None", "Business", "Personal"});
  std::vector<int> seen;
  auto token = dropdown->OnValueChanged().Subscribe([&](int v) { seen.push_back(v); });
  // Index 0 is already the value after the options are added, so nothing is raised.
  dropdown->SetValue(0);  // unchanged
  dropdown->SetValue(2);
  EXPECT_EQ(caption->GetText(), "Personal");
  // Three options allow 0 to 2, so 9 becomes 2, which is the current value.
  dropdown->SetValue(9);  // clamped to 2: no change
  // Skips the event but still updates the caption, so the two cannot drift apart.
  dropdown->SetValueWithoutNotify(1);
  EXPECT_EQ(caption->GetText(), "Business");

  EventSystem::Click(*object);
  EXPECT_TRUE(dropdown->IsExpanded());
  // Choosing goes from 1 to 0, a real change, which both raises the event and closes the list.
  EXPECT_TRUE(dropdown->ChooseOption(0));
  EXPECT_FALSE(dropdown->IsExpanded());
  // An index past the end throws here, whereas SetValue clamps it.
  EXPECT_THROW(dropdown->ChooseOption(3), ArgumentOutOfRangeException);
  dropdown->SetInteractable(false);
  EXPECT_FALSE(dropdown->ChooseOption(2));
  EXPECT_THAT(seen, ElementsAre(2, 0));
}

TEST_F(UIRectTransform, OffsetsAndDimensionChangesReachStretchedChildren) {
  auto root = GameObject::Create("Canvas");
  auto rootRect = root->AddComponent<RectTransform>();
  rootRect->SetSizeDelta({1080, 1920});
  auto child = GameObject::Create("Background", root);
  auto rect = child->AddComponent<RectTransform>();
  // Anchors at opposite corners of the parent make the child stretch: its size is the parent's
  // size less the offsets, here 1080 - 20 by 1920 - 40.
  rect->SetAnchorMin({0, 0});
  rect->SetAnchorMax({1, 1});
  rect->SetOffsetMin({10, 20});
  rect->SetOffsetMax({-10, -20});
  EXPECT_EQ(rect->Size(), (Vector2{1060, 1880}));
  EXPECT_EQ(rect->OffsetMin(), (Vector2{10, 20}));
  EXPECT_EQ(rect->OffsetMax(), (Vector2{-10, -20}));

  // Its anchors are not stretched, so the parent's size does not affect its own and "icon" must
  // not appear among the events.
  auto fixed = GameObject::Create("Icon", root)->AddComponent<RectTransform>();
  auto a = events.Listen(rect->DimensionsChanged(), "background");
  auto b = events.Listen(rootRect->DimensionsChanged(), "canvas");
  auto c = events.Listen(fixed->DimensionsChanged(), "icon");
  rootRect->SetSizeDelta({1920, 1080});  // turned to landscape
  rootRect->SetSizeDelta({1920, 1080});  // no change
  // The canvas reports before the child that depends on it, and the repeated size adds nothing.
  EXPECT_THAT(events.Events(), ElementsAre("canvas", "background"));
  EXPECT_EQ(rect->Size(), (Vector2{1900, 1040}));
}

TEST_F(UIScrollRect, ScrollMovesByTheRoomBeyondTheViewport) {
  auto view = GameObject::Create("List");
  view->AddComponent<RectTransform>()->SetSizeDelta({100, 100});
  auto content = GameObject::Create("Content", view)->AddComponent<RectTransform>();
  // The room to scroll is the content's height less the view's, 300 - 100 = 200.
  content->SetSizeDelta({100, 300});
  auto scroll = view->AddComponent<ScrollRect>();
  scroll->SetContent(content);
  scroll->SetScrollSensitivity(50);
  auto row = GameObject::Create("Row", content->Owner());

  PointerEventData data;
  data.ScrollDelta = {0, -1};
  EventSystem::Scroll(*row, data);  // no handler on the row: it reaches the view
  // One notch moves 50 units, and 50 / 200 is a quarter of the room. The position starts at 1, the
  // top, so it ends at 0.75.
  EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 0.75f);
  scroll->SetVerticalNormalizedPosition(-3);
  EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 0.0f);

  // The content is now lower than the view, 80 against 100, so even an upward scroll must leave
  // the position at 0.
  content->SetSizeDelta({100, 80});  // fits: nothing to scroll
  data.ScrollDelta = {0, 1};
  EventSystem::Scroll(*row, data);
  EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 0.0f);
}

}  // namespace
}  // namespace UITests

namespace UITests {
namespace {

using namespace Platform;
using ::testing::ElementsAre;

class UIEventSystem : public Testing::EngineTest {};

// Records each enter and exit under the name of its object, so that one list shows the order
// across the whole tree. It keeps only a reference to the recorder, which must outlive it.
class Hover final : public Component, public IPointerEnterHandler, public IPointerExitHandler {
 public:
  explicit Hover(Testing::EventRecorder& events) : events_(events) {}
  void OnPointerEnter(const PointerEventData&) override { events_.Record(Name() + " enter"); }
  void OnPointerExit(const PointerEventData&) override { events_.Record(Name() + " exit"); }

 private:
  Testing::EventRecorder& events_;
};

TEST_F(UIEventSystem, ThePointerLeavesWhatItNoLongerIsOver) {
  auto panel = GameObject::Create("Panel");
  panel->AddComponent<Hover>(events);
  auto a = GameObject::Create("A", panel);
  a->AddComponent<Hover>(events);
  auto b = GameObject::Create("B", panel);
  b->AddComponent<Hover>(events);
  auto outside = GameObject::Create("Outside");
  EventSystem::PointerEnter(*a);
  // Moving between siblings sends an exit to A and an enter to B. The panel contains both, so it
  // gets neither.
  EventSystem::PointerEnter(*b);  // still over the panel
  // A click moves the pointer too: B and then the panel are left, innermost first. Outside has no
  // Hover and so records nothing.
  EventSystem::Click(*outside);
  EXPECT_THAT(events.Events(), ElementsAre("A enter", "Panel enter", "A exit", "B enter", "B exit", "Panel exit"));
}

// A control type derived from a copyable control is not copied as its base.
class DerivedToggle final : public Toggle {};

TEST_F(UIEventSystem, DerivedControlsWithoutTheirOwnCopyAreNotSliced) {
  auto original = GameObject::Create("Row");
  original->AddComponent<Toggle>()->SetIsOn(true);
  auto copy = GameObject::Instantiate(*original);
  // The copy carries the control's state along, not just its type.
  EXPECT_TRUE(copy->GetComponent<Toggle>()->IsOn());
  original->AddComponent<DerivedToggle>();
  // Copying as a plain Toggle would silently lose the derived part, so Instantiate refuses the
  // whole object.
  EXPECT_THROW(GameObject::Instantiate(*original), NotSupportedException);
}

}  // namespace
}  // namespace UITests
