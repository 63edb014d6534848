/*
 * Checks when a validated text field runs its tests, stores their results and announces a change
 * of validity. Make creates a field and logs its valid, invalid and validity-changed events in
 * order; stepping the driver then triggers the first announcement, and SetText triggers later
 * checks. Automatic tests run on text changes, while manual ones run on an explicit update and
 * have their verdicts tied to the text they judged. The remaining cases cover a throwing test and
 * the character limit alert.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Async/Task.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Testing/EngineTest.h"
#include "TovixTools.Widgets/AsyncValidatedInputField.h"
#include "TovixTools.Widgets/ValidatedInputField.h"

namespace WidgetsTests {
namespace {

using Platform::GameObject;
using Platform::Task;
using Platform::TaskCompletionSource;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using TovixTools::Widgets::AsyncValidatedInputField;
using TovixTools::Widgets::ValidatedInputField;

class ValidatedField : public Platform::Testing::EngineTest {
 protected:
  // Listeners are attached before any step, so the announcement made at start is caught. All
  // fields made in one test write to the same log, and the name only tells their objects apart.
  template <typename Field>
  std::shared_ptr<Field> Make(const std::string& name = "Field") {
    auto field = GameObject::Create(name)->AddComponent<Field>();
    tokens.push_back(events.Listen(field->OnValid(), "valid"));
    tokens.push_back(events.Listen(field->OnInvalid(), "invalid"));
    tokens.push_back(
        field->OnValidityChanged().Subscribe([this](bool v) { events.Record(v ? "changed true" : "changed false"); }));
    return field;
  }
  static bool NotEmpty(const std::string& t) { return !t.empty(); }
  // Holds the subscriptions of every field made, as one test may call Make more than once.
  std::vector<Platform::Subscription> tokens;
};

TEST_F(ValidatedField, WithoutTestsStartsValidAndAnnouncesItOnce) {
  auto field = Make<ValidatedInputField>();
  // The results have a value before the first step, even when no test was added.
  EXPECT_TRUE(field->AutoTestResults().has_value());
  driver.Step();
  EXPECT_THAT(events.Events(), ElementsAre("valid", "changed true"));
  events.Clear();
  auto pre = events.Listen(field->OnChangedPreVal(), "pre");
  auto post = events.Listen(field->OnChangedPostVal(), "post");
  field->SetText("anything");
  // A text change raises pre and then post, but no "valid", because the field was valid already.
  EXPECT_THAT(events.Events(), ElementsAre("pre", "post"));
  EXPECT_TRUE(field->IsValid());
}

TEST_F(ValidatedField, StartAnnouncesInvalidAndSetsIndicators) {
  auto field = Make<ValidatedInputField>();
  auto ok = GameObject::Create("Ok");
  auto warning = GameObject::Create("Warning");
  field->SetShowOnValid(ok);
  field->SetShowOnInvalid(warning);
  // Added before the first step, so the start check already applies it to the empty text and finds
  // the field invalid.
  field->AddValidityTest(NotEmpty);
  driver.Step();
  EXPECT_THAT(events.Events(), ElementsAre("invalid", "changed false"));
  EXPECT_FALSE(ok->ActiveSelf());
  EXPECT_TRUE(warning->ActiveSelf());
  field->SetText("x");
  EXPECT_TRUE(ok->ActiveSelf());
  EXPECT_FALSE(warning->ActiveSelf());
  field->SetText("y");  // still valid: no event
  EXPECT_THAT(events.Events(), ElementsAre("invalid", "changed false", "valid", "changed true"));
}

TEST_F(ValidatedField, EveryAutoTestRunsAndKeepsItsOwnSlot) {
  auto field = Make<ValidatedInputField>();
  std::vector<std::string> ran;
  field->AddValidityTest([&](const std::string&) {
    ran.push_back("1");
    return false;
  });
  field->AddValidityTest([&](const std::string&) {
    ran.push_back("2");
    return true;
  });
  field->AddValidityTest([&](const std::string& t) {
    ran.push_back("3");
    return t == "abc";
  });
  field->SetText("abc");
  EXPECT_THAT(ran, ElementsAre("1", "2", "3"));
  auto results = *field->AutoTestResults();
  // Results follow the order in which tests were added. For "abc" the first slot is false, yet the
  // second and third still ran and hold true; one false slot is enough to make the field invalid.
  EXPECT_THAT(std::vector<bool>(results.begin(), results.end()), ElementsAre(false, true, true));
  EXPECT_FALSE(field->IsValid());
}

TEST_F(ValidatedField, ManualVerdictHoldsOnlyForItsText) {
  auto field = Make<ValidatedInputField>();
  field->AddManualValidityTest([](const std::string& t) { return t != "taken"; });
  field->SetText("taken");
  // This call runs the manual test and ties its false verdict to "taken". With "other" that
  // verdict no longer applies and the result reads true; setting "taken" again brings the false
  // back without another update.
  EXPECT_FALSE(field->UpdateValidity());
  EXPECT_EQ(field->LastManualValue(), "taken");
  field->SetText("other");
  EXPECT_TRUE(field->LastManualResult());
  field->SetText("taken");
  EXPECT_FALSE(field->LastManualResult());

  auto free = Make<ValidatedInputField>("Free");
  free->AddManualValidityTest([](const std::string&) { return true; });
  free->SetText("a");
  free->UpdateManualValidity();
  EXPECT_TRUE(free->LastManualResult());
  free->ManualTestResults()->Set(0, false);  // a write through the view reaches the stored results
  EXPECT_FALSE(free->LastManualResult());
}

TEST_F(ValidatedField, ManualUpdateCombinesWithStoredAutoResults) {
  auto field = Make<ValidatedInputField>();
  field->AddValidityTest(NotEmpty);
  field->AddManualValidityTest([](const std::string&) { return true; });
  driver.Step();  // empty text: the auto slot holds false
  // The manual test passes, so the false can only come from the automatic result stored for the
  // empty text. Setting "x" refreshes that slot, and the same call then gives true.
  EXPECT_FALSE(field->UpdateManualValidity());
  field->SetText("x");
  EXPECT_TRUE(field->UpdateManualValidity());
}

TEST_F(ValidatedField, AThrowingTestEndsTheRunAndKeepsValidity) {
  auto field = Make<ValidatedInputField>();
  int laterRuns = 0;
  field->AddValidityTest(NotEmpty);
  field->AddValidityTest([](const std::string& t) {
    if (t == "boom") throw Platform::FormatException("bad");
    return true;
  });
  // Always passes, since the counter is raised before the comparison; it serves to show whether
  // the run got past the throwing test.
  field->AddValidityTest([&](const std::string&) { return ++laterRuns > 0; });
  field->SetText("ok");
  // Reset because the passing run on "ok" has already counted.
  laterRuns = 0;
  // The exception leaves SetText itself. The third test is not reached, and the field keeps the
  // valid state it got from "ok".
  EXPECT_THROW(field->SetText("boom"), Platform::FormatException);
  EXPECT_EQ(laterRuns, 0);
  EXPECT_TRUE(field->IsValid());
}

// A character limit of 0 means "no limit": typing never raises the alert.
TEST_F(ValidatedField, CharacterLimitAlertOnlyForAPositiveLimit) {
  struct Case {
    int limit;
    std::string typed;
    int alerts;
    std::string text;
  };
  // With limit 3, "abc" is accepted, then "d" and "e" are each refused with an alert, giving 2.
  // With limit 1, "a" fills the field exactly and raises none.
  const Case cases[] = {{0, "abcdef", 0, "abcdef"}, {3, "abcde", 2, "abc"}, {1, "a", 0, "a"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    auto field = Make<ValidatedInputField>();
    field->SetCharacterLimit(c.limit);
    int alerts = 0;
    auto token = field->OnHitCharacterLimit().Subscribe([&] { ++alerts; });
    field->Select();
    field->TypeText(c.typed);
    EXPECT_EQ(alerts, c.alerts);
    EXPECT_EQ(field->Text(), c.text);
  }
}

}  // namespace
}  // namespace WidgetsTests
