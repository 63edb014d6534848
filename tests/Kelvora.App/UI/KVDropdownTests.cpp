// KVDropdown and KVToggle: validity by colour after InvalidateOnDefault, appending options, and
// how each control answers the permission flags.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/KVDropdown.h"
#include "Kelvora.App/UI/KVToggle.h"
#include "Kelvora.App/UI/KVText.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "tests/Kelvora.App/UI/WidgetTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::PermissionsFlags;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SelectionControls : public WidgetTest {
 protected:
  // A control on the canvas with a background (its target graphic) and an arrow image below it.
  template <typename T>
  std::shared_ptr<T> Control(const std::string& name) {
    auto object = Platform::GameObject::Create(name, canvas);
    object->AddComponent<Platform::RectTransform>();
    auto background = object->AddComponent<Platform::Image>();
    auto arrow = Platform::GameObject::Create("Arrow", object);
    arrow->AddComponent<Platform::RectTransform>();
    arrow->AddComponent<Platform::Image>();
    auto control = object->template AddComponent<T>();
    control->SetTargetGraphic(background);
    return control;
  }
  static std::vector<bool> ImagesEnabled(const Platform::Component& control) {
    std::vector<bool> enabled;
    for (const auto& image : control.Owner()->GetComponentsInChildren<Platform::Image>(true))
      enabled.push_back(image->Enabled());
    return enabled;
  }
};

TEST_F(SelectionControls, InvalidateOnDefaultColoursFirstThenCallsTheActionWithTheNewIndexOnly) {
  const auto dropdown = Control<UI::KVDropdown>("Reason");
  dropdown->AddOptions({"Choose", "Business", "Personal"});
  std::vector<std::string> journal;
  dropdown->InvalidateOnDefault([&](int index) {
    journal.push_back(std::to_string(index) + (dropdown->IsValid() ? " valid" : " invalid"));
  });
  EXPECT_FALSE(dropdown->IsValid());
  EXPECT_EQ(dropdown->TargetGraphic()->GetColor(), Settings::InvalidColor);
  EXPECT_THAT(journal, IsEmpty()) << "not called for the value it stands at";

  dropdown->SetValue(2);
  EXPECT_EQ(dropdown->TargetGraphic()->GetColor(), Settings::DefaultColor);
  dropdown->SetValue(0);
  EXPECT_EQ(dropdown->TargetGraphic()->GetColor(), Settings::InvalidColor);
  EXPECT_THAT(journal, ElementsAre("2 valid", "0 invalid"));

  // The colour is set on every assignment, also one that changes nothing.
  dropdown->TargetGraphic()->SetColor(Platform::Color::White());
  dropdown->SetIsValid(false);
  EXPECT_EQ(dropdown->TargetGraphic()->GetColor(), Settings::InvalidColor);
}

TEST_F(SelectionControls, AddOptionsAppendsAndAnEmptyListChangesNothing) {
  const auto dropdown = Control<UI::KVDropdown>("Kind");
  auto caption = Platform::GameObject::Create("Caption", dropdown->Owner())->AddComponent<UI::KVText>();
  dropdown->SetCaptionText(caption);
  dropdown->AddOptions({"One"});
  dropdown->RefreshShownValue();
  dropdown->AddOptions({});
  dropdown->AddOptions({"Two", "Three"});
  std::vector<std::string> texts;
  for (const auto& option : dropdown->Options()) texts.push_back(option.Text);
  EXPECT_THAT(texts, ElementsAre("One", "Two", "Three"));
  EXPECT_EQ(dropdown->Value(), 0);
  EXPECT_EQ(caption->GetText(), "One");
  EXPECT_TRUE(dropdown->IsValid());
}

// Each row applies its flags to a fresh control that starts shown and interactable, then the
// same flags again; the drop-down touches its images only when the edit right changes, the
// toggle never.
TEST_F(SelectionControls, PermissionsShowHideAndLockBothControls) {
  const auto none = PermissionsFlags::None;
  const auto view = PermissionsFlags::View;
  const auto edit = PermissionsFlags::View | PermissionsFlags::Edit;
  const auto editOnly = PermissionsFlags::Edit;
  struct Case {
    const char* name;
    std::vector<PermissionsFlags> calls;
    bool shown, interactable, imagesEnabled;
  };
  const Case cases[] = {
      {"none hides and keeps the state", {none}, false, true, true},
      {"edit without view hides", {editOnly}, false, true, true},
      {"view locks", {view}, true, false, false},
      {"view twice", {view, view}, true, false, false},
      {"view then edit unlocks", {view, edit}, true, true, true},
      {"edit keeps", {edit}, true, true, true},
      {"view, hidden, view again", {view, none, view}, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto dropdown = Control<UI::KVDropdown>("Dropdown");
    const auto toggle = Control<UI::KVToggle>("Toggle");
    for (const auto flags : c.calls) {
      dropdown->SetPermissions(flags);
      toggle->SetPermissions(flags);
    }
    EXPECT_EQ(dropdown->Owner()->ActiveSelf(), c.shown);
    EXPECT_EQ(toggle->Owner()->ActiveSelf(), c.shown);
    EXPECT_EQ(dropdown->Interactable(), c.interactable);
    EXPECT_EQ(toggle->Interactable(), c.interactable);
    EXPECT_THAT(ImagesEnabled(*dropdown), ::testing::Each(c.imagesEnabled));
    EXPECT_THAT(ImagesEnabled(*toggle), ::testing::Each(true));
    Platform::Destroy(dropdown->Owner());
    Platform::Destroy(toggle->Owner());
    driver.Step();
  }
}

// The drop-down compares with its interactable state, not with the last flags: a form that
// locked it by hand is unlocked by Edit, and its images come back.
TEST_F(SelectionControls, DropdownFollowsItsOwnInteractableState) {
  const auto dropdown = Control<UI::KVDropdown>("Dropdown");
  dropdown->SetInteractable(false);
  dropdown->SetPermissions(PermissionsFlags::View);
  EXPECT_THAT(ImagesEnabled(*dropdown), ::testing::Each(true)) << "already locked: nothing to change";
  dropdown->SetPermissions(PermissionsFlags::View | PermissionsFlags::Edit);
  EXPECT_TRUE(dropdown->Interactable());
}

}  // namespace
}  // namespace Kelvora::App::Testing
