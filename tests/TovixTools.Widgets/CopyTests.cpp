/*
 * Checks that a widget copied with GameObject::Instantiate works on its own child objects and
 * leaves its original alone. The tests build a small object tree, copy it, act on the copy and
 * then look at both trees, since a reference still pointing into the original would show up there
 * as a wrong alert, tick, caption or body. Objects are reached either through component pointers
 * or by path through the driver, so the copies addressed by path are renamed first. Frames pass
 * when a test steps the driver, which is what starts the input fields.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Rigidbody.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "Platform/Engine/UI/Text.h"
#include "Platform/Engine/UI/Toggle.h"
#include "Platform/Testing/EngineTest.h"
#include "TovixTools.Widgets/AsyncValidatedInputField.h"
#include "TovixTools.Widgets/MultiSelectDropdown.h"
#include "TovixTools.Widgets/PausePhysObjScript.h"
#include "TovixTools.Widgets/ValidatedInputField.h"

namespace WidgetsTests {
namespace {

using namespace Platform;
using ::testing::ElementsAre;
using TovixTools::Widgets::AsyncValidatedInputField;
using TovixTools::Widgets::MultiSelectDropdown;
using TovixTools::Widgets::PausePhysObjScript;
using TovixTools::Widgets::ValidatedInputField;

class WidgetsCopy : public Testing::EngineTest {};

// A template, so that one test body runs for both field types. The base class depends on the type
// parameter, which is why the test must reach the driver through this->.
template <typename Field>
class WidgetsCopyField : public Testing::EngineTest {};
using Fields = ::testing::Types<ValidatedInputField, AsyncValidatedInputField>;
TYPED_TEST_SUITE(WidgetsCopyField, Fields);

// Form / Email (the field, with its Alert bubble shown while invalid).
TYPED_TEST(WidgetsCopyField, CopiesWithItsOwnAlert) {
  auto form = GameObject::Create("Form");
  auto email = GameObject::Create("Email", form);
  auto field = email->template AddComponent<TypeParam>();
  auto alert = GameObject::Create("Alert", email);
  // The field starts empty and an empty text has no '@', so the first step makes it invalid and
  // shows the alert.
  field->AddValidityTest([](const std::string& t) { return t.find('@') != std::string::npos; });
  field->SetShowOnInvalid(alert);
  this->driver.Step();
  ASSERT_TRUE(alert->ActiveSelf());

  auto copy = GameObject::Instantiate(*email, form);
  copy->SetName("Again");
  auto copied = copy->template GetComponent<TypeParam>();
  int copiedChanges = 0;
  // Subscribed before the copy's first frame, so the count includes the validity it announces on
  // starting: 1 after the step, then 2 once a valid address is typed.
  auto token = copied->OnValidityChanged().Subscribe([&](bool) { ++copiedChanges; });
  this->driver.Step();
  EXPECT_EQ(copiedChanges, 1) << "the copy announces its first validity itself";

  this->driver.TypeText("Form/Again", "a@b.org");
  EXPECT_TRUE(copied->IsValid());
  EXPECT_FALSE(this->driver.Get("Form/Again/Alert")->ActiveSelf());
  EXPECT_TRUE(alert->ActiveSelf()) << "the copy hid its original's alert";
  EXPECT_FALSE(field->IsValid());
  ASSERT_TRUE(copied->AutoTestResults().has_value());
  EXPECT_TRUE((*copied->AutoTestResults())[0]);
  EXPECT_FALSE((*field->AutoTestResults())[0]);

  // Now the other direction: the original turns valid and hides its alert, while the copy's count
  // stays at 2.
  this->driver.TypeText("Form/Email", "x@y.org");
  EXPECT_FALSE(alert->ActiveSelf());
  EXPECT_EQ(copiedChanges, 2);
}

// Canvas / Spheres (the control) with Caption, Template (a toggle with a Check mark and a
// Label), List / View / Content.
std::shared_ptr<MultiSelectDropdown> BuildSpheres() {
  auto canvas = GameObject::Create("Canvas");
  auto control = GameObject::Create("Spheres", canvas);
  MultiSelectDropdown::Fields fields;
  fields.captionText = GameObject::Create("Caption", control)->AddComponent<Text>();
  fields.captionText->SetText("Choose spheres");
  auto row = GameObject::Create("Template", control);
  fields.optionTemplate = row->AddComponent<RectTransform>();
  auto toggle = row->AddComponent<Toggle>();
  toggle->SetCheckGraphic(GameObject::Create("Check", row)->AddComponent<Image>());
  GameObject::Create("Label", row)->AddComponent<Text>();
  auto list = GameObject::Create("List", control);
  fields.dropdown = list->AddComponent<RectTransform>();
  auto content = GameObject::Create("Content", GameObject::Create("View", list));
  fields.dropdownContent = content->AddComponent<RectTransform>();
  // Added last, because the component is handed the finished set of references to the objects
  // built above.
  return control->AddComponent<MultiSelectDropdown>(fields);
}

// Reads the tick image through the option's toggle rather than the selected flag, so it reports
// what is drawn and reveals toggles that share one image.
std::vector<bool> ChecksShown(const MultiSelectDropdown& dropdown) {
  std::vector<bool> shown;
  for (const auto& option : dropdown.Options()) shown.push_back(option->GetToggle()->CheckGraphic()->Enabled());
  return shown;
}

// If the rows' toggles still pointed at the template's Check image, selecting option 1 would give
// the same answer for the three rows instead of false, true, false.
TEST_F(WidgetsCopy, DropdownOptionsTickTheirOwnCheckMark) {
  auto dropdown = BuildSpheres();
  dropdown->SetOptions({"Arts", "Business", "Science"});
  auto templateCheck = driver.Get("Canvas/Spheres/Template/Check")->GetComponent<Image>();
  dropdown->Options()[1]->SetSelected(true);
  EXPECT_THAT(ChecksShown(*dropdown), ElementsAre(false, true, false));
  EXPECT_FALSE(templateCheck->Enabled());
  EXPECT_EQ(dropdown->Options()[2]->GetToggle()->CheckGraphic()->Path(),
            "Canvas/Spheres/List/View/Content/Item 2 (Science)/Check");
  EXPECT_EQ(dropdown->CaptionText()->GetText(), "Business");
}

TEST_F(WidgetsCopy, ACopiedDropdownWorksOnItsOwnRows) {
  auto dropdown = BuildSpheres();
  dropdown->SetOptions({"Arts", "Business"});
  // Selected before anything is subscribed, so this change is not in raised. The copy is expected
  // to carry the selection over.
  dropdown->Options()[0]->SetSelected(true);
  std::vector<std::string> raised;
  auto originalToken =
      dropdown->OnValueChanged().Subscribe([&](int i) { raised.push_back("original " + std::to_string(i)); });

  auto copy = GameObject::Instantiate(*dropdown->Owner(), driver.Get("Canvas"));
  copy->SetName("Again");
  auto copied = copy->GetComponent<MultiSelectDropdown>();
  auto copiedToken = copied->OnValueChanged().Subscribe([&](int i) { raised.push_back("copy " + std::to_string(i)); });
  ASSERT_EQ(copied->Options().size(), 2u);
  EXPECT_EQ(copied->Options()[1]->Owner()->Path(), "Canvas/Again/List/View/Content/Item 1 (Business)");
  EXPECT_EQ(copied->CaptionText()->Path(), "Canvas/Again/Caption");
  EXPECT_TRUE(copied->Options()[0]->Selected());

  // With option 0 carried over, the copy now has both options selected and its caption reads "Arts
  // Business". Had the original's subscriber been copied too, raised would also hold "original 1".
  copied->Options()[1]->SetSelected(true);
  EXPECT_THAT(raised, ElementsAre("copy 1"));
  EXPECT_EQ(copied->CaptionText()->GetText(), "Arts Business");
  EXPECT_EQ(dropdown->CaptionText()->GetText(), "Arts");
  EXPECT_THAT(ChecksShown(*copied), ElementsAre(true, true));
  EXPECT_THAT(ChecksShown(*dropdown), ElementsAre(true, false));

  driver.Click("Canvas/Again");
  EXPECT_TRUE(copied->IsShown());
  EXPECT_FALSE(dropdown->IsShown());
}

class Ball final : public PausePhysObjScript {
 public:
  // Copy-constructs the derived type, so a copy made through a Component pointer is still a Ball
  // and can be found as one.
  std::shared_ptr<Component> Clone() const override { return std::make_shared<Ball>(*this); }

 protected:
  void NotPausedUpdate() override {}
};

TEST_F(WidgetsCopy, ACopiedPauseScriptPausesItsOwnComponentsAndBody) {
  auto ball = GameObject::Create("Ball");
  auto label = ball->AddComponent<Text>();
  auto body = ball->AddComponent<Rigidbody>();
  // A non-zero velocity lets the last check tell an untouched body from one that was stopped.
  body->SetVelocity({1, 0, 0});
  auto script = ball->AddComponent<Ball>();
  // Initialize is called on the original alone, so the copy must end up with its own Text and
  // Rigidbody without a second call.
  script->Initialize({{Ball::ComponentType::Of<Text>()}});

  auto copy = GameObject::Instantiate(*ball);
  auto copied = copy->GetComponent<Ball>();
  EXPECT_EQ(copied->RBody(), copy->GetComponent<Rigidbody>());
  copied->SetPaused(true);
  EXPECT_FALSE(copy->GetComponent<Text>()->Enabled());
  EXPECT_TRUE(copy->GetComponent<Rigidbody>()->IsKinematic());
  EXPECT_TRUE(label->Enabled());
  EXPECT_FALSE(body->IsKinematic());
  EXPECT_EQ(body->Velocity().X, 1);
}

}  // namespace
}  // namespace WidgetsTests
