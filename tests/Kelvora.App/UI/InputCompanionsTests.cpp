// InputSizeFitter and InputSuggestionScript: the height that grows in two frames and shrinks in
// one, and the pooled suggestion rows with their no-match rules.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/InputSizeFitter.h"
#include "Kelvora.App/UI/InputSuggestionScript.h"
#include "Kelvora.App/UI/KVText.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/CanvasGroup.h"
#include "Platform/Engine/UI/LayoutElement.h"
#include "tests/Kelvora.App/UI/WidgetTest.h"

namespace Kelvora::App::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Suggestions = UI::InputSuggestionScript;

// These tests cover two helpers that sit beside an input field. The size fitter reacts to a text
// change by writing a new preferred height to the field's layout element, over one or two frames.
// The suggestion list passes the new and the previous text to a given function, turns the answers
// into rows copied from a hidden template, and writes a tapped row back into the field. Its box
// and template must be assigned before Initialize is called.
TEST_F(WidgetTest, TheFitterGrowsInTwoFramesAndShrinksInOne) {
  Row("Bio");
  const auto field = Field("Bio", 0, {.lineType = Platform::LineType::MultiLineNewline});
  const auto layout = field->Owner()->AddComponent<Platform::LayoutElement>();
  layout->SetPreferredHeight(40);
  field->Owner()->AddComponent<UI::InputSizeFitter>();
  // Lets the fitter settle at its starting height before the text changes.
  driver.Step(2);
  // The viewport is inset 6 above and below: a text of 108 needs 120.
  field->TextComponent()->SetPreferredHeight(108);
  field->SetText("many lines");
  driver.Step();
  // The first frame overshoots to twice the needed height, 2 * 120 = 240; the next frame brings it
  // down to 120.
  EXPECT_FLOAT_EQ(layout->PreferredHeight(), 240);
  driver.Step();
  EXPECT_FLOAT_EQ(layout->PreferredHeight(), 120);
  field->TextComponent()->SetPreferredHeight(28);
  field->SetText("one");
  driver.Step();
  // 28 plus the insets of 6 and 6 is 40, reached in a single frame without an overshoot.
  EXPECT_FLOAT_EQ(layout->PreferredHeight(), 40);
}

class SuggestionList : public WidgetTest {
 protected:
  // The field with a box below it holding one hidden row template (a button with a text).
  std::shared_ptr<Suggestions> List(const std::string& name, nlohmann::json row = nlohmann::json::object()) {
    // The row carries the list's settings, such as the minimum length and the no-match wording, so
    // a test passes them here.
    Row(name, std::move(row));
    field = Field(name);
    // The negative lower anchor puts the box under the field, three times as high as the field
    // itself.
    const auto box = UI::AnchoredChild("Box", field->Owner(), {0, -3}, {1, 0});
    box->AddComponent<Platform::CanvasGroup>();
    const auto rowTemplate = UI::AnchoredChild("Row", box, {0, 0}, {1, 0.3f});
    rowTemplate->AddComponent<Platform::Button>();
    UI::AnchoredChild("Label", rowTemplate, {0, 0}, {1, 1})->AddComponent<UI::KVText>();
    auto list = field->Owner()->AddComponent<Suggestions>();
    list->suggestionBox = box;
    list->suggestionTemplate = rowTemplate;
    return list;
  }
  [[nodiscard]] std::vector<std::string> Rows(const Suggestions& list) const {
    std::vector<std::string> texts;
    for (const auto& row : list.Suggestions()) texts.push_back(row->Text()->GetText());
    return texts;
  }
  // Kept apart from Rows because a list can hold rows while its box stays hidden.
  [[nodiscard]] bool BoxShown(const Suggestions& list) const { return list.suggestionBox->ActiveSelf(); }

  std::shared_ptr<UI::KVInputField> field;
};

TEST_F(SuggestionList, InitializingWithoutAFunctionFails) {
  const auto list = List("Role");
  // Caught by hand because the name of the missing argument is checked too, not just the exception
  // type.
  try {
    list->Initialize(nullptr);
    FAIL() << "no failure";
  } catch (const Platform::ArgumentNullException& e) {
    EXPECT_EQ(e.ParamName(), "suggestionFunc");
  }
}

TEST_F(SuggestionList, RowsArePooledAndATapFillsTheField) {
  const auto list = List("Role");
  const std::map<std::string, std::vector<std::string>> answers{
      {"d", {"Designer", "Developer", "Director"}}, {"de", {"Designer"}}, {"dev", {"Developer", "DevOps"}}};
  std::vector<std::string> previous;
  // Records the second argument of each call, to show later that it is the text before the change.
  list->Initialize([&](const std::string& text, const std::string& before) {
    previous.push_back(before);
    const auto found = answers.find(text);
    return found == answers.end() ? std::vector<std::string>{} : found->second;
  });
  EXPECT_FALSE(BoxShown(*list));
  // The template is only a pattern for copies and must not appear as a row of its own.
  EXPECT_FALSE(list->suggestionTemplate->ActiveSelf());

  driver.TypeText("Canvas/Role", "d");
  EXPECT_THAT(Rows(*list), ElementsAre("Designer", "Developer", "Director"));
  EXPECT_TRUE(BoxShown(*list));
  const auto first = list->Suggestions()[0];
  const auto third = list->Suggestions()[2];

  // The typed letter is appended, so the text is now de and the answers drop from three rows to
  // one.
  driver.TypeText("Canvas/Role", "e");
  EXPECT_THAT(Rows(*list), ElementsAre("Designer"));
  EXPECT_EQ(list->Suggestions()[0], first) << "reused";
  // The surplus rows leave the list at once, but their objects are gone only after a frame.
  driver.Step();
  EXPECT_FALSE(third->Exists()) << "the surplus destroyed";

  // A text set by code asks for suggestions as well. One pooled row is left, so the first is
  // reused and the second has to be created.
  field->SetText("dev");
  EXPECT_THAT(Rows(*list), ElementsAre("Developer", "DevOps"));
  EXPECT_EQ(list->Suggestions()[0], first);
  EXPECT_THAT(previous, ElementsAre("", "d", "de"));

  std::vector<std::string> ended;
  auto token = field->OnEndEdit().Subscribe([&](const std::string& t) { ended.push_back(t); });
  // A tap does two things: it puts the row's text into the field and raises the end of editing
  // once with that new text.
  list->Suggestions()[1]->GetButton()->OnClick().Raise();
  EXPECT_EQ(field->Text(), "DevOps");
  EXPECT_THAT(ended, ElementsAre("DevOps"));
}

TEST_F(SuggestionList, TheNoMatchRowNeedsAnEnoughTextAndTheRowsWording) {
  const auto list = List("Member", {{"minCharacters", 3}, {"jsonValue", R"({"NoSuggestions": "Invite by e-mail"})"}});
  int invited = 0;
  // The function never finds anything, so only the no-match rules decide what is shown. The second
  // callback belongs to the no-match row.
  list->Initialize([](const std::string&, const std::string&) { return std::vector<std::string>{}; },
                   [&] { ++invited; });
  driver.TypeText("Canvas/Member", "ab");
  EXPECT_THAT(Rows(*list), IsEmpty()) << "shorter than the row's minimum";
  EXPECT_FALSE(BoxShown(*list));
  // The third character makes abc, which reaches the minimum of 3, so the row appears with the
  // wording from the field row.
  driver.TypeText("Canvas/Member", "c");
  EXPECT_THAT(Rows(*list), ElementsAre("Invite by e-mail"));
  EXPECT_TRUE(list->Suggestions()[0]->GetButton()->IsInteractable());
  std::vector<std::string> ended;
  auto token = field->OnEndEdit().Subscribe([&](const std::string& t) { ended.push_back(t); });
  list->Suggestions()[0]->GetButton()->OnClick().Raise();
  // The no-match row is not a suggestion: tapping it ends editing with the typed abc, not with the
  // row's wording, and then the callback runs once.
  EXPECT_THAT(ended, ElementsAre("abc"));
  EXPECT_EQ(invited, 1);

  field->SetText("");
  EXPECT_THAT(Rows(*list), IsEmpty()) << "an empty field shows no row";
  EXPECT_FALSE(BoxShown(*list));
}

TEST_F(SuggestionList, AnUnfocusedFieldShowsNoList) {
  const auto list = List("Task");
  list->Initialize([](const std::string&, const std::string&) { return std::vector<std::string>{"Plan"}; });
  // Setting the text does not focus the field, unlike typing in the tests above. The rows are
  // still built, but the box stays closed.
  field->SetText("p");
  EXPECT_THAT(Rows(*list), ElementsAre("Plan"));
  EXPECT_FALSE(BoxShown(*list));
}

}  // namespace
}  // namespace Kelvora::App::Testing
