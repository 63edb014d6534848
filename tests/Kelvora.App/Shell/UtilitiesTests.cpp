/*
 * Checks the shell's text helpers, its main-thread guard and the application info text, mostly
 * with tables of input and expected output. The tag tests pass a recording callback to
 * ReplaceTags, so that the name, arguments, position and length of each match are checked along
 * with the resulting text. Tests that touch engine state or the manager slots run in the fixture,
 * and the pure text functions are plain tests.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/Utilities.h"
#include "Platform/Async/SyncWait.h"
#include "Platform/Engine/Time.h"
#include "tests/Kelvora.App/ShellTest.h"

namespace Kelvora::App {
namespace {

using Data::TryResult;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Gives the tag tests a callback that answers from a table and writes down each call as
// "name(arg|arg)@index+length", for example "version(long)@15+14".
class UtilitiesTest : public Testing::ShellTest {
 protected:
  // Replaces with the table's texts; a tag not in it is declined. Records every call.
  Utilities::ReplaceFunc From(std::map<std::string, std::string> table) {
    // The table is captured by value because the parameter is gone once From returns. The calls go
    // to the fixture through this, so the function must not outlive the test.
    return [this, table](const TagMatch& match, const std::vector<std::string>& args) {
      std::string call = match.Name + "(";
      for (std::size_t i = 0; i < args.size(); ++i) call += (i ? "|" : "") + args[i];
      calls.push_back(call + ")@" + std::to_string(match.Index) + "+" + std::to_string(match.Length));
      const auto found = table.find(match.Name);
      // The answer is a finished task, so Replace can block on it without a frame having to pass.
      // A false result declines the tag, and its text stays as written.
      return Platform::Task<TryResult<std::string>>::FromResult(
          found == table.end() ? TryResult<std::string>(false) : TryResult<std::string>(found->second));
    };
  }
  std::string Replace(std::string text, std::map<std::string, std::string> table) {
    return Platform::SyncWait(Utilities::ReplaceTags(std::move(text), From(std::move(table))));
  }
  // Grows over several Replace calls; a test that replaces more than once clears it in between.
  std::vector<std::string> calls;
};

// A tag starts at the beginning or after white space and runs to the next white space, so "#ab#cd"
// is one tag and "x#ab" none. It needs two units after the '#': "#a" fails, while one emoji passes
// because it counts as two. The em space (E2 80 83) separates like a blank.
TEST(UtilitiesHashtags, MatchExactlyThePattern) {
  struct Case {
    const char* text;
    std::vector<std::string> tags;
  };
  for (const auto& c :
       std::vector<Case>{{"#ab #cd", {"#ab", "#cd"}},
                         {"#a", {}},
                         {"x#ab", {}},
                         {"#ab#cd", {"#ab#cd"}},
                         {"go\t#ab\n#cd", {"#ab", "#cd"}},
                         {"#a #bc", {"#bc"}},
                         {"##ab", {"##ab"}},
                         {"a #\xF0\x9F\x98\x80", {"#\xF0\x9F\x98\x80"}},  // two UTF-16 units
                         {"\xC3\xA9t\xC3\xA9 #\xC3\xA9t\xC3\xA9\xE2\x80\x83#zz", {"#\xC3\xA9t\xC3\xA9", "#zz"}},
                         {"", {}}})
    EXPECT_EQ(Utilities::GetHashtags(c.text), c.tags) << c.text;
}

// The accented and Greek letters take two bytes each in UTF-8, so lower-casing byte by byte would
// leave them as they are.
TEST(UtilitiesToLower, LowerCasesEveryLetterAndKeepsTheRest) {
  EXPECT_EQ(Utilities::ToLower("Web DESIGNER #Ab_1"), "web designer #ab_1");
  EXPECT_EQ(Utilities::ToLower("\u00C9COLE \u0394\u0399\u039A"), "\u00E9cole \u03B4\u03B9\u03BA");  // beyond ASCII
  EXPECT_EQ(Utilities::ToLower(""), "");
}

// The second argument names extra characters to leave alone: with "@" the address keeps its '@'
// while '+' becomes %2B. Other characters are encoded per UTF-8 byte, so one accented letter gives
// two escapes.
TEST(UtilitiesEncodeUriComponent, EncodesEverythingButTheUnreservedAndTheKeptCharacters) {
  struct Case {
    std::string text;
    std::string keep;
    std::string encoded;
  };
  const Case cases[] = {
      {"a-Z_0.!~*'()", "", "a-Z_0.!~*'()"},
      {"ann&bo?x=1 #", "", "ann%26bo%3Fx%3D1%20%23"},
      {"ann+x@ex.org", "@", "ann%2Bx@ex.org"},
      {"caf\xC3\xA9", "\xC3", "caf%C3%A9"},  // a byte of a character is never kept
      {"", "@", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Utilities::EncodeUriComponent(c.text, c.keep), c.encoded) << c.text;
}

// The text is split at commas and the parts are trimmed; those of one or two characters are
// dropped. The second search has six parts, and losing "ab" leaves five results. An address is
// lower-cased, and the words around it become the name.
TEST_F(UtilitiesTest, ParseSearchTellsPhonesAddressesAndNames) {
  EXPECT_THAT(Utilities::ParseSearch(" ab, c ,,  x  "), IsEmpty());
  const auto results =
      Utilities::ParseSearch("Ann Lee, +1 (555) 123-4567, Bob Ray <Bob@Example.org>, Cy ann@example.org, ab, nobody@");
  ASSERT_EQ(results.size(), 5U);
  EXPECT_EQ(results[0].name, "Ann Lee");
  EXPECT_EQ(results[0].unparsedAddress, "");
  EXPECT_FALSE(results[0].phone.has_value());
  ASSERT_TRUE(results[1].phone.has_value());
  EXPECT_EQ(results[1].phone->ToString(), "+15551234567");
  EXPECT_EQ(results[1].name, "");
  EXPECT_EQ(results[2].unparsedAddress, "bob@example.org");
  EXPECT_EQ(results[2].name, "Bob Ray");
  ASSERT_TRUE(results[2].parsedAddress.has_value());
  EXPECT_EQ(results[3].unparsedAddress, "ann@example.org");
  EXPECT_EQ(results[3].name, "Cy");
  EXPECT_EQ(results[4].name, "nobody@");  // could be no address: kept as a name
}

// Index and length refer to the original text. "{user}" begins at 3 and is 6 long; its replacement
// is three characters longer, yet "{version:long}" is still reported at 15.
TEST_F(UtilitiesTest, ReplaceTagsPutsEachReplacementInPlace) {
  EXPECT_EQ(Replace("Hi {user}, see {version:long}!", {{"user", "Alexandra"}, {"version", "v"}}),
            "Hi Alexandra, see v!");
  EXPECT_THAT(calls, ElementsAre("user()@3+6", "version(long)@15+14"));

  calls.clear();
  log.Clear();
  // A declined tag stays in the text and is logged as a warning.
  EXPECT_EQ(Replace("{nope} then {name:a,b}", {{"name", "{name}"}}), "{nope} then {name}");
  driver.RunUntil([&] { return !log.Warnings().empty(); });  // logged on a worker, delivered by a frame
  EXPECT_THAT(log.Warnings(), ElementsAre("Unrecognized tag: nope"));
  EXPECT_THAT(calls, ElementsAre("nope()@0+6", "name(a|b)@12+10"));  // the replacement is not scanned again
}

// Without a colon the name gives up its last letter to the arguments: "{ab,x}" is a(b|x), and
// "{a,x}" matches nothing because no name would be left. Empty arguments are dropped, blanks
// inside arguments are kept. The accented case has length 7 although it takes 9 bytes, so lengths
// are not counted in bytes.
TEST_F(UtilitiesTest, ReplaceTagsFollowsThePatternsQuirks) {
  struct Case {
    const char* text;
    std::vector<std::string> calls;
  };
  for (const auto& c : std::vector<Case>{{"{ab,x}", {"a(b|x)@0+6"}},
                                         {"{a,x}", {}},
                                         {"{name:,x}", {}},
                                         {"{name:}", {"name()@0+7"}},
                                         {"{name::a,,b,}", {"name(a|b)@0+13"}},
                                         {"{my tag: one , two }", {"my tag( one | two )@0+20"}},
                                         {"{x{y}", {"y()@2+3"}},
                                         {"{}", {}},
                                         {"{a.b}", {}},
                                         {"{\xC3\xA9t\xC3\xA9_1}", {"\xC3\xA9t\xC3\xA9_1()@0+7"}},
                                         {"{a", {}}}) {
    calls.clear();
    // The empty table declines every tag, so the text has to come back unchanged while the calls
    // show what matched.
    EXPECT_EQ(Replace(c.text, {}), c.text);
    EXPECT_EQ(calls, c.calls) << c.text;
  }
  // A backtracking matcher takes quadratic time here; the scanner is linear.
  const std::string longText = "{" + std::string(100'000, 'a');
  calls.clear();
  EXPECT_EQ(Replace(longText, {}), longText);
  EXPECT_THAT(calls, IsEmpty());
}

TEST_F(UtilitiesTest, ReplaceTagsAwaitsOneCallAtATime) {
  std::vector<Platform::TaskCompletionSource<TryResult<std::string>>> answers(2);
  // Atomic because the callback for the second tag may run on a different thread from the one that
  // polls the count.
  std::atomic<int> started{0};
  auto task = Utilities::ReplaceTags("{a} {b}", [&](const TagMatch&, const std::vector<std::string>&) {
    return answers[static_cast<std::size_t>(started++)].GetTask();
  });
  // Both tags are known by now, but the second is not asked for until the first answer is in.
  EXPECT_EQ(started.load(), 1);
  answers[0].SetResult(TryResult<std::string>(std::string("1")));
  driver.RunUntil([&] { return started.load() == 2; });
  answers[1].SetResult(TryResult<std::string>(std::string("22")));
  EXPECT_EQ(Platform::SyncWait(std::move(task)), "1 22");

  auto failing = Utilities::ReplaceTags("{a}", [](const TagMatch&, const std::vector<std::string>&) {
    return Platform::Task<TryResult<std::string>>::FromException(
        std::make_exception_ptr(Platform::InvalidOperationException("no texts")));
  });
  // A failed callback task is not taken as a declined tag: its exception comes out of the task
  // that ReplaceTags returned.
  EXPECT_THROW((void)Platform::SyncWait(std::move(failing)), Platform::InvalidOperationException);
}

TEST_F(UtilitiesTest, CheckMainThreadRefusesOtherThreads) {
  Utilities::SetMainThread();
  EXPECT_NO_THROW(Utilities::CheckMainThread("GetPick"));
  std::string message;
  std::thread worker([&] {
    // Caught inside the worker, since an exception that leaves a std::thread function ends the
    // process. The join below makes the message ready to read.
    try {
      Utilities::CheckMainThread("GetPick");
    } catch (const Platform::InvalidOperationException& e) {
      message = e.Message();
    }
  });
  worker.join();
  EXPECT_EQ(message, "GetPick can only be called from the main thread.");
}

TEST_F(UtilitiesTest, AppInfoNamesTimePlatformVersionAndScreen) {
  // With a zone offset of zero the local time equals the UTC clock set next, so 15:04:05 prints as
  // 3:04:05 PM on any machine.
  Platform::Time::SetLocalZone(Platform::TimeSpan(0));
  Platform::Time::SetWallClock(Platform::DateTime(2026, 12, 25, 15, 4, 5, Platform::DateTimeKind::Utc));
  services.appEnvironment->SetPlatform(Platform::RuntimePlatform::WindowsPlayer);
  services.appEnvironment->SetVersion("1.4.2");
  EXPECT_EQ(Utilities::GetAppInfo(),
            "Timestamp: 12/25/2026 3:04:05 PM\nPlatform: Windows Player\nVersion: 1.4.2\nScreen: CloseApplication\n");
  // The zone is static state of Time, not of this test, so the override is taken off again.
  Platform::Time::SetLocalZone(std::nullopt);
}

}  // namespace
}  // namespace Kelvora::App
