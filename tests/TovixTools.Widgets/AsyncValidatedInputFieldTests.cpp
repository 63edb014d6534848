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

namespace WidgetsTests {
namespace {

using Platform::GameObject;
using Platform::Task;
using Platform::TaskCompletionSource;
using ::testing::ElementsAre;
using TovixTools::Widgets::AsyncValidatedInputField;

// A server check whose answers the test gives, one pending answer per call.
struct PendingCheck {
  std::vector<std::string> asked;
  std::vector<TaskCompletionSource<bool>> answers;
  Task<bool> operator()(const std::string& text) {
    asked.push_back(text);
    answers.emplace_back();
    return answers.back().GetTask();
  }
};

class AsyncValidatedField : public Platform::Testing::EngineTest {
 protected:
  std::shared_ptr<AsyncValidatedInputField> Make() {
    auto field = GameObject::Create("Email")->AddComponent<AsyncValidatedInputField>();
    field->AddManualValidityTest([this](const std::string& t) { return check(t); });
    driver.Step();  // started: valid
    return field;
  }
  PendingCheck check;
};

TEST_F(AsyncValidatedField, ManualTestsRunOneAfterAnotherOnTheMainThread) {
  auto field = Make();
  std::vector<std::string> order;
  field->AddManualValidityTest([&](const std::string&) {
    order.push_back("sync");
    return true;
  });
  field->SetText("a@b.org");
  auto result = field->UpdateValidity();
  EXPECT_THAT(order, ::testing::IsEmpty());  // waits for the first test
  check.answers[0].SetResult(true);
  driver.RunUntil([&] { return result.IsCompleted(); });
  EXPECT_THAT(order, ElementsAre("sync"));
  EXPECT_TRUE(result.Result());
}

// Only the verdict for the text in the field may be shown: a late verdict for an older text
// is dropped, whichever run completes first.
TEST_F(AsyncValidatedField, OverlappingRunsShowOnlyTheNewestVerdict) {
  for (bool newerFirst : {true, false}) {
    SCOPED_TRACE(newerFirst ? "newer completes first" : "older completes first");
    check = {};
    auto field = Make();
    field->SetText("taken@b.org");
    auto older = field->UpdateValidity();
    field->SetText("free@b.org");
    auto newer = field->UpdateValidity();
    if (newerFirst) {
      check.answers[1].SetResult(true);
      driver.RunUntil([&] { return newer.IsCompleted(); });
      check.answers[0].SetResult(false);
    } else {
      check.answers[0].SetResult(false);
      driver.RunUntil([&] { return older.IsCompleted(); });
      check.answers[1].SetResult(true);
    }
    driver.RunUntil([&] { return older.IsCompleted() && newer.IsCompleted(); });
    EXPECT_TRUE(field->IsValid());
    EXPECT_TRUE(newer.Result());
    EXPECT_EQ(field->LastManualValue(), "free@b.org");
    EXPECT_TRUE((*field->ManualTestResults())[0]);
    Platform::Destroy(field->Owner());
    driver.Step();
  }
}

// One run tests one text: every manual test of a run gets the text the run started with.
TEST_F(AsyncValidatedField, OneRunTestsTheTextItStartedWith) {
  auto field = Make();
  PendingCheck second;
  field->AddManualValidityTest([&](const std::string& t) { return second(t); });
  field->SetText("first");
  auto result = field->UpdateValidity();
  field->SetText("second");
  check.answers[0].SetResult(true);
  driver.RunUntil([&] { return !second.asked.empty(); });
  EXPECT_THAT(second.asked, ElementsAre("first"));
  second.answers[0].SetResult(false);
  driver.RunUntil([&] { return result.IsCompleted(); });
  // The verdict was for "first"; the field holds "second", so it is not shown.
  EXPECT_TRUE(field->IsValid());
  EXPECT_FALSE((*field->ManualTestResults())[1]);  // still stored in its slot
  field->SetText("first");
  EXPECT_FALSE(field->LastManualResult());
}

TEST_F(AsyncValidatedField, VerdictForTheCurrentTextIsShown) {
  auto field = Make();
  field->AddValidityTest([](const std::string& t) { return t.find('@') != std::string::npos; });
  field->SetText("taken@b.org");
  auto result = field->UpdateManualValidity();
  check.answers[0].SetResult(false);
  driver.RunUntil([&] { return result.IsCompleted(); });
  EXPECT_FALSE(result.Result());
  EXPECT_FALSE(field->IsValid());
  field->SetText("other@b.org");  // manual tests count as passed for a new text
  EXPECT_TRUE(field->IsValid());
}

// A verdict counts only for the text it checked: while the check of a new text is pending, the
// previous text's failed verdict does not count for it; a new check of the same text keeps it.
TEST_F(AsyncValidatedField, AnOlderTextsVerdictDoesNotCountWhileTheNewCheckIsPending) {
  auto field = Make();
  field->AddValidityTest([](const std::string& t) { return !t.empty(); });
  field->SetText("taken@b.org");
  auto first = field->UpdateValidity();
  check.answers[0].SetResult(false);
  driver.RunUntil([&] { return first.IsCompleted(); });
  ASSERT_FALSE(field->IsValid());

  auto again = field->UpdateValidity();  // the same text: its verdict still holds
  EXPECT_FALSE(field->LastManualResult());
  check.answers[1].SetResult(false);
  driver.RunUntil([&] { return again.IsCompleted(); });

  field->SetText("free@b.org");
  auto pending = field->UpdateValidity();
  EXPECT_EQ(field->LastManualValue(), "free@b.org");
  EXPECT_TRUE(field->LastManualResult());
  EXPECT_TRUE(field->UpdateAutoValidity());
  check.answers[2].SetResult(true);
  driver.RunUntil([&] { return pending.IsCompleted(); });
  EXPECT_TRUE(pending.Result());
  EXPECT_TRUE(field->IsValid());
}

TEST_F(AsyncValidatedField, AFailingTestFailsTheTaskAndKeepsValidity) {
  auto field = Make();
  field->SetText("x");
  auto result = field->UpdateValidity();
  check.answers[0].SetException(std::make_exception_ptr(Platform::TimeoutException("no answer")));
  driver.RunUntil([&] { return result.IsCompleted(); });
  EXPECT_TRUE(result.IsFaulted());
  EXPECT_THROW((void)result.Result(), Platform::TimeoutException);
  EXPECT_TRUE(field->IsValid());
}

TEST_F(AsyncValidatedField, DestroyedWhileAValidationIsPending) {
  auto field = Make();
  field->SetText("x");
  auto result = field->UpdateValidity();
  Platform::Destroy(field->Owner());
  driver.Step();
  std::weak_ptr<AsyncValidatedInputField> gone = field;
  field.reset();
  EXPECT_TRUE(gone.expired());
  check.answers[0].SetResult(false);
  driver.RunUntil([&] { return result.IsCompleted(); });
  EXPECT_FALSE(result.Result());
}

TEST_F(AsyncValidatedField, WithoutManualTestsTheManualUpdateAnswersAtOnce) {
  auto field = GameObject::Create("Plain")->AddComponent<AsyncValidatedInputField>();
  driver.Step();
  auto result = field->UpdateManualValidity();
  ASSERT_TRUE(result.IsCompleted());
  EXPECT_TRUE(result.Result());
}

}  // namespace
}  // namespace WidgetsTests
