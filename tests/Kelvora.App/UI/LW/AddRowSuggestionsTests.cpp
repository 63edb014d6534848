// How the add rows narrow their suggestions as the user types: from the previous suggestions
// while the text grows, from every candidate otherwise; by lower-case containment, in the order
// the candidates were added, leaving out the excluded ones; and which suggestion a text names.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Kelvora.App/UI/LW/AddRowSuggestions.h"

namespace Kelvora::App::Testing {
namespace {

using UI::LW::AddRowSuggestions;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Numbered task names; "2. Hold" stands for a second task numbered 2 (of another deliverable).
AddRowSuggestions Tasks() {
  AddRowSuggestions tasks;
  tasks.Add(1, "1. Plan");
  tasks.Add(2, "2. Draft");
  tasks.Add(3, "2. Hold");
  tasks.Add(12, "12. Review");
  tasks.Add(20, "20. Ship");
  tasks.Add(4, "4. Ärger Draft");
  return tasks;
}

TEST(AddRowSuggestions, TypingNarrowsThePreviousSuggestionsAndDeletingSearchesAllAgain) {
  auto tasks = Tasks();
  std::set<std::int64_t> held{3};
  const auto excluded = [&](std::int64_t id) { return held.contains(id); };
  struct Step {
    std::string text, previous;
    std::vector<std::string> shown;
  };
  const std::vector<Step> steps{
      {"2.", "", {"2. Draft", "12. Review"}},  // 2 and 12 alike; the held "2. Hold" left out
      {"2. d", "2.", {"2. Draft"}},            // narrows the previous list, ignoring case
      {"2. ", "2. d", {"2. Draft", "12. Review"}},  // a letter deleted: all tasks again
      {"ärger", "", {"4. Ärger Draft"}},       // case folds beyond ASCII
      {"ÄRGER D", "ärger", {"4. Ärger Draft"}},
      {"x", "", {}},
      {"", "x", {}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.text + " after " + step.previous);
    EXPECT_THAT(tasks.Update(step.text, step.previous, excluded), ElementsAreArray(step.shown));
    EXPECT_EQ(tasks.Suggested().size(), step.shown.size());
  }
}

TEST(AddRowSuggestions, NarrowingKeepsOnlyThePreviousSuggestionsEvenWhenOthersMatch) {
  auto tasks = Tasks();
  std::set<std::int64_t> held;
  const auto excluded = [&](std::int64_t id) { return held.contains(id); };
  EXPECT_THAT(tasks.Update("2", "", excluded), ElementsAre("2. Draft", "2. Hold", "12. Review", "20. Ship"));
  // Held since the last change: dropped at once, and not back while the text grows.
  held.insert(2);
  EXPECT_THAT(tasks.Update("2.", "2", excluded), ElementsAre("2. Hold", "12. Review"));
  held.clear();
  EXPECT_THAT(tasks.Update("2. ", "2.", excluded), ElementsAre("2. Hold", "12. Review"));
  EXPECT_THAT(tasks.Update("2.", "", excluded), ElementsAre("2. Draft", "2. Hold", "12. Review"));
}

TEST(AddRowSuggestions, ATextNamesTheFirstSuggestionOfThatNameIgnoringCaseAndNothingElse) {
  AddRowSuggestions members;
  members.Add(7, "Ana Lopez");
  members.Add(5, "ana lopez");  // a second member of the same name
  members.Add(9, "Bo Lind");
  members.Add(7, "Someone Else");  // the same id again keeps the first name
  const auto none = [](std::int64_t) { return false; };
  EXPECT_THAT(members.Update("LOP", "", none), ElementsAre("Ana Lopez", "ana lopez"));
  EXPECT_EQ(members.Match("ANA LOPEZ"), 7);
  EXPECT_EQ(members.Match("Ana Lo"), -1) << "part of a name";
  EXPECT_EQ(members.Match("Bo Lind"), -1) << "a name that is not suggested now";
  EXPECT_EQ(members.Match(""), -1);
  // A responsible member is never suggested, so its exact name names nobody.
  EXPECT_THAT(members.Update("Ana Lopez", "", [](std::int64_t id) { return id == 7; }), ElementsAre("ana lopez"));
  EXPECT_EQ(members.Match("Ana Lopez"), 5);
  EXPECT_THAT(members.Update("", "Ana Lopez", none), IsEmpty());
  EXPECT_EQ(members.Match("Ana Lopez"), -1);
}

}  // namespace
}  // namespace Kelvora::App::Testing
