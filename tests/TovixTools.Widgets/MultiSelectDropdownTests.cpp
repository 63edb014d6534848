/*
 * Drives a multi-select dropdown through simulated clicks, scrolls and direct calls inside a small
 * scene built afresh for each test. The fixture's Build wires caption, row template, list and
 * scroll view into the control and records every change event together with the caption at that
 * moment. Tests then call SetOptions, which creates the row objects they select or click by scene
 * path. The expected logs therefore check the order of caption update and event as well as the
 * index raised.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/EventSystem.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "Platform/Engine/UI/ScrollRect.h"
#include "Platform/Engine/UI/Text.h"
#include "Platform/Engine/UI/Toggle.h"
#include "Platform/Testing/EngineTest.h"
#include "TovixTools.Widgets/MultiSelectDropdown.h"

namespace WidgetsTests {
namespace {

using namespace Platform;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using TovixTools::Widgets::MultiSelectDropdown;

// Canvas / Spheres (the control) with Caption, Template (toggle + Label), List / View (scroll
// view) / Content; and Canvas / Elsewhere.
class MultiDropdown : public Testing::EngineTest {
 protected:
  // The Label under the template needs no field entry, and leaving out the caption keeps
  // captionText empty, the case in which the event log shows "-".
  std::shared_ptr<MultiSelectDropdown> Build(bool withCaption = true) {
    auto canvas = GameObject::Create("Canvas");
    auto control = GameObject::Create("Spheres", canvas);
    MultiSelectDropdown::Fields fields;
    if (withCaption) {
      fields.captionText = GameObject::Create("Caption", control)->AddComponent<Text>();
      fields.captionText->SetText("Choose spheres");
    }
    auto row = GameObject::Create("Template", control);
    fields.optionTemplate = row->AddComponent<RectTransform>();
    row->AddComponent<Toggle>();
    GameObject::Create("Label", row)->AddComponent<Text>();
    auto list = GameObject::Create("List", control);
    fields.dropdown = list->AddComponent<RectTransform>();
    auto view = GameObject::Create("View", list);
    // The viewport is 100 high and the content below 400, so 300 units can scroll. The scroll
    // test's expected position depends on these sizes and on the sensitivity of 30.
    view->AddComponent<RectTransform>()->SetSizeDelta({100, 100});
    auto content = GameObject::Create("Content", view);
    fields.dropdownContent = content->AddComponent<RectTransform>();
    fields.dropdownContent->SetSizeDelta({100, 400});
    scroll = view->AddComponent<ScrollRect>();
    scroll->SetContent(fields.dropdownContent);
    scroll->SetScrollSensitivity(30);
    GameObject::Create("Elsewhere", canvas)->AddComponent<Toggle>();
    auto dropdown = control->AddComponent<MultiSelectDropdown>(fields);
    // The handler holds a raw pointer, so the subscription does not keep the control alive.
    // Reading the caption inside the handler proves that it is already updated when the event is
    // raised.
    token = dropdown->OnValueChanged().Subscribe([this, d = dropdown.get()](int index) {
      events.Record(std::to_string(index) + " " + (d->CaptionText() ? d->CaptionText()->GetText() : "-"));
    });
    return dropdown;
  }
  std::shared_ptr<ScrollRect> scroll;
  Subscription token;
};

TEST_F(MultiDropdown, RowsCaptionAndChangeEvents) {
  auto dropdown = Build();
  dropdown->SetOptions({"A", "B", "C"});
  EXPECT_NE(driver.Find("Canvas/Spheres/List/View/Content/Item 0 (A)"), nullptr);
  EXPECT_NE(driver.Find("Canvas/Spheres/List/View/Content/Item 2 (C)"), nullptr);
  EXPECT_EQ(dropdown->CaptionText()->GetText(), "Choose spheres");
  EXPECT_FALSE(dropdown->OptionTemplate()->Owner()->ActiveSelf());

  dropdown->Options()[0]->SetSelected(true);
  dropdown->Options()[2]->SetSelected(true);
  dropdown->Options()[2]->SetSelected(true);  // no change: nothing raised
  EXPECT_EQ(dropdown->CaptionText()->GetText(), "A C");
  dropdown->Options()[0]->SetSelected(false);
  dropdown->Options()[2]->SetSelected(false);
  // Each entry shows the caption after that change: deselecting 0 leaves "C", and deselecting 2
  // brings back the text the caption had before any selection. The repeated selection of 2 adds no
  // entry.
  EXPECT_THAT(events.Events(), ElementsAre("0 A", "2 A C", "0 C", "2 Choose spheres"));
  EXPECT_EQ(dropdown->Options()[1]->Data().Text, "B");

  dropdown->SetOptions({});
  // The old rows are looked up after a step, so their removal may take until the end of the frame.
  driver.Step();
  EXPECT_THAT(dropdown->Options(), IsEmpty());
  EXPECT_EQ(driver.Find("Canvas/Spheres/List/View/Content/Item 0 (A)"), nullptr);
  EXPECT_EQ(dropdown->CaptionText()->GetText(), "Choose spheres");
}

// The index raised is the changed option's, also when an earlier option has the same text.
TEST_F(MultiDropdown, ReportsTheChangedOptionAmongEqualTexts) {
  auto dropdown = Build();
  dropdown->SetOptions({"Same", "Same"});
  dropdown->Options()[1]->SetSelected(true);
  EXPECT_THAT(events.Events(), ElementsAre("1 Same"));
}

// A dropdown without a caption control works.
TEST_F(MultiDropdown, WorksWithoutACaptionControl) {
  auto dropdown = Build(false);
  dropdown->SetOptions({"A", "B"});
  dropdown->Options()[1]->SetSelected(true);
  dropdown->SetOptions({});
  // Replacing the options while row 1 was selected raised no event; the single entry comes from
  // the selection itself.
  EXPECT_THAT(events.Events(), ElementsAre("1 -"));
}

TEST_F(MultiDropdown, OpensOnClickAndClosesOnAPressElsewhere) {
  auto dropdown = Build();
  dropdown->SetOptions({"A", "B"});
  EXPECT_FALSE(dropdown->IsShown());
  driver.Click("Canvas/Spheres");
  EXPECT_TRUE(dropdown->IsShown());
  driver.Click("Canvas/Spheres/List/View/Content/Item 1 (B)");  // a row: stays open
  EXPECT_TRUE(dropdown->IsShown());
  EXPECT_TRUE(dropdown->Options()[1]->Selected());
  driver.Click("Canvas/Elsewhere");
  EXPECT_FALSE(dropdown->IsShown());

  driver.Click("Canvas/Spheres");
  driver.Click("Canvas/Spheres");  // a second click closes it
  EXPECT_FALSE(dropdown->IsShown());

  dropdown->SetInteractable(false);
  driver.Click("Canvas/Spheres");
  EXPECT_FALSE(dropdown->IsShown());
  // SetShown opens the list even though the control is not interactable, which lets the next lines
  // check that Cancel and Submit still close it.
  dropdown->SetShown(true);
  EventSystem::Cancel(*dropdown->Owner());
  EXPECT_FALSE(dropdown->IsShown());
  dropdown->SetShown(true);
  EventSystem::Submit(*dropdown->Owner());
  EXPECT_FALSE(dropdown->IsShown());
}

TEST_F(MultiDropdown, ScrollOverARowScrollsTheList) {
  auto dropdown = Build();
  dropdown->SetOptions({"A"});
  dropdown->SetShown(true);
  driver.Scroll("Canvas/Spheres/List/View/Content/Item 0 (A)", {0, -1});
  // One notch down moves 30 of the 300 scrollable units, a tenth of the range, so the position
  // drops from 1 at the top to 0.9. The pointer is over a row, so this also shows that rows pass
  // the scroll on to the list.
  EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 0.9f);
}

}  // namespace
}  // namespace WidgetsTests
