// The spheres picker on its own and through a derived form: completeness from the first
// recomputation, the placeholder clearing the whole list, sub-spheres kept across a change of
// main sphere, and the row's values shown again in option order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Kelvora.App/UI/SpheresPickerScript.h"
#include "tests/Kelvora.App/UI/SphereFormTest.h"

namespace Kelvora::App::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Adds to the sphere graph a picker bound to the pending connection, and keeps each completeness
// value it raises, in order, so a test can check the sequence as well as the final state.
class SpheresPicker : public SphereFormTest {
 protected:
  // Subscribes after Initialize, so raised holds only what later choices and updates cause. A
  // second call replaces the subscription, but raised keeps its earlier values.
  std::shared_ptr<UI::SpheresPickerScript> Picker() {
    auto picker = UI::BuildSpheresPicker(canvas, {0, 0.5f}, {1, 0.7f});
    picker->Initialize(connection);
    completeness = picker->OnChanged().Subscribe([this](bool complete) { raised.push_back(complete); });
    return picker;
  }

  // Declared before completeness, and so destroyed after it: the callback held there writes to
  // this vector.
  std::vector<bool> raised;
  Platform::Subscription completeness;
};

// Option 0 is the placeholder, so Arts is option 1 and Business option 2. Hobby is in the graph
// but not primary, so it is not offered.
TEST_F(SpheresPicker, ChoicesStoreTheListAndThePlaceholderClearsItWhole) {
  const auto picker = Picker();
  const auto& main = picker->sphereDropdown;
  const auto& subs = picker->subSphereDropdown;
  EXPECT_TRUE(picker->Complete()) << "true until the first recomputation";
  ASSERT_EQ(main->Options().size(), 3U);
  EXPECT_EQ(main->Options()[2].Text, "Business");
  EXPECT_FALSE(subs->Interactable());
  EXPECT_FALSE(main->IsValid());

  main->ChooseOption(1);
  EXPECT_THAT(Stored(), ElementsAre(kArts));
  EXPECT_THAT(OptionTexts(*subs), ElementsAre("Painting", "Sculpture"));
  EXPECT_TRUE(subs->Interactable());
  EXPECT_FALSE(picker->Complete()) << "the sub-sphere drop-down is required";

  // Chosen in reverse, Sculpture before Painting, so that a list kept in the order of the clicks
  // would end as 1, 12, 11 and fail.
  subs->Options()[1]->SetSelected(true);
  subs->Options()[0]->SetSelected(true);
  EXPECT_THAT(Stored(), ElementsAre(kArts, kPainting, kSculpture)) << "option order";
  EXPECT_TRUE(picker->Complete());

  // Another main sphere keeps the stored sub-spheres until the selection changes.
  main->ChooseOption(2);
  // Painting and Sculpture stay stored under Business although only Finance is offered now.
  // Choosing Finance then rebuilds the list from the options on show, which drops both.
  EXPECT_THAT(Stored(), ElementsAre(kBusiness, kPainting, kSculpture));
  EXPECT_THAT(OptionTexts(*subs), ElementsAre("Finance"));
  subs->Options()[0]->SetSelected(true);
  EXPECT_THAT(Stored(), ElementsAre(kBusiness, kFinance));

  main->ChooseOption(0);
  EXPECT_THAT(Stored(), IsEmpty());
  EXPECT_THAT(OptionTexts(*subs), IsEmpty());
  EXPECT_FALSE(subs->Interactable());
  EXPECT_FALSE(picker->Complete());
  // One value for each of the six choices: Arts alone false, Sculpture true, Painting true,
  // Business with nothing chosen false, Finance true, placeholder false.
  EXPECT_THAT(raised, ElementsAre(false, true, true, false, true, false));
}

TEST_F(SpheresPicker, UpdateFieldsFromDataShowsTheRowInOptionOrder) {
  struct Case {
    const char* name;
    Ids stored;
    bool locked;  // the form locked before: stored sub-spheres are still selected
    int shown;
    Ids after;
  };
  // In the first case 1, 12, 99, 11 becomes 1, 11, 12: 99 is not in the graph and the rest follow
  // the options. In the last, Business is option 2 and Finance is selected although the form is
  // locked.
  const Case cases[] = {
      {"subs in option order, one missing skipped", {kArts, kSculpture, 99, kPainting}, false, 1, {kArts, kPainting, kSculpture}},
      {"a main sphere that is not primary is dropped", {kHobby, kPainting}, false, 0, {}},
      {"an empty list", {}, false, 0, {}},
      {"a locked main sphere keeps its subs", {kBusiness, kFinance}, true, 2, {kBusiness, kFinance}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    connection->SphereList()->SetItems(c.stored);
    const auto picker = Picker();
    if (c.locked) picker->SetInteractable(false);
    EXPECT_FALSE(picker->subSphereDropdown->Interactable());
    picker->UpdateFieldsFromData();
    EXPECT_EQ(picker->sphereDropdown->Value(), c.shown);
    EXPECT_THAT(Stored(), ::testing::ElementsAreArray(c.after));
    // Complete needs a main sphere and at least one sub-sphere, hence more than one stored id.
    EXPECT_EQ(picker->Complete(), c.after.size() > 1);
    // Shown again while the drop-down already stands there: the same row.
    picker->UpdateFieldsFromData();
    EXPECT_THAT(Stored(), ::testing::ElementsAreArray(c.after));
    // The old picker goes, and a frame runs, before the next case builds another on the same
    // canvas and connection.
    Platform::Destroy(picker->Owner());
    driver.Step();
  }
  // One warning in all, though the row is shown twice: the first showing stores the list without
  // 99, so the second does not meet it.
  EXPECT_THAT(log.Warnings(), ElementsAre(HasSubstr("99"))) << "the missing sub-sphere, once per showing";
}

// A derived form's completeness is what UpdateOnChange records and raises.
class StrictPicker final : public UI::SpheresPickerScript {
 public:
  bool allowed = false;
  bool GetIsComplete() override { return allowed && SpheresPickerScript::GetIsComplete(); }
};

// Built by hand from a bare object, since the component has to be a StrictPicker. Arts with
// Painting would satisfy the base rule, so the first false comes from allowed alone.
TEST_F(SpheresPicker, ADerivedFormDecidesCompleteness) {
  const auto object = Platform::GameObject::Create("Form", canvas);
  object->AddComponent<Platform::RectTransform>();
  const auto picker = object->AddComponent<StrictPicker>();
  UI::internal::BuildSpheresPickerControls(*picker, object);
  picker->Initialize(connection);
  picker->sphereDropdown->ChooseOption(1);
  picker->subSphereDropdown->Options()[0]->SetSelected(true);
  EXPECT_FALSE(picker->Complete());
  // Setting the flag recomputes nothing by itself; the next selection does, and only then is
  // Complete checked.
  picker->allowed = true;
  picker->subSphereDropdown->Options()[1]->SetSelected(true);
  EXPECT_TRUE(picker->Complete());

  picker->SetInteractable(true);
  EXPECT_TRUE(picker->subSphereDropdown->Interactable()) << "true leaves the sub-spheres as they were";
  picker->SetInteractable(false);
  EXPECT_FALSE(picker->sphereDropdown->Interactable());
  EXPECT_FALSE(picker->subSphereDropdown->Interactable());
}

}  // namespace
}  // namespace Kelvora::App::Testing
