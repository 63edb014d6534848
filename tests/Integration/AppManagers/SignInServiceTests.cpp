// Sign-in against the test service: the screen each road of a sign-in opens, the sign-in screen's
// checks, administrators, sign-out, the remembered sign-in at start-up and password recovery
// with codes that only the e-mail holds in the clear.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Kelvora.App/Data/Credentials.h"
#include "Kelvora.Client/HttpTransport.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionIn.h"
#include "Kelvora.Client/Tables/DbMemSuggestedConnectionIn.h"
#include "Kelvora.Client/Tables/DbMembershipTypes.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "tests/Integration/AppManagers/SignInTestSupport.h"

namespace Kelvora::App::Testing {
namespace {

using Client::DbStatusMasterKeys;
using Client::ServiceTesting::Wait;
using Client::Tables::DbMemberData;
using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbMembershipTypes;
using Client::Tables::DbMemRequestedConnectionIn;
using Client::Tables::DbMemSuggestedConnectionIn;
using Client::Tables::PasswordVerifier;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

// Registration runs while the namespace-scope variables are initialized, before a test body
// starts. The pointer itself is not read, hence maybe_unused; the tests reach the environment
// through Instance().
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

// "TypeName: message" of what the task throws ("" when it succeeds).
template <typename T>
std::string FailureOf(const std::function<void()>& run) {
  // Only Platform::Exception is turned into text. Another exception type passes through and fails
  // the test by itself, so it can't be mistaken for an expected message.
  try {
    run();
  } catch (const Platform::Exception& e) {
    return std::string(e.TypeName()) + ": " + e.Message();
  }
  return "";
}

// Adds to the fixture a look at the account from outside the managers, and the incoming rows that
// steer a first sign-in.
class SignInService : public SignInTest {
 protected:
  // The account as the service has it now (read by another client).
  std::shared_ptr<DbMemberData> Stored(std::int64_t member) {
    // A new client for each call has no rows of its own yet, so the answer can't be a row that the
    // writer or the managers hold. Writes still on their way would be missed, so callers first
    // wait for the client that made them.
    Client::KelvoraClient reader(BaseUrl());
    return Wait(reader.GetRow<DbMemberData>(member, false));
  }
  // An active incoming request or suggestion in the role's list (which counts it).
  void AddIncoming(const std::shared_ptr<DbMemberRoleMaster>& role, bool request) {
    if (request) {
      Wait(role->MemRequestedConnectionInList()->Add(
          DbMemRequestedConnectionIn::Create(77, DbStatusMasterKeys::Active)));
    } else {
      Wait(role->MemSuggestedConnectionInList()->Add(
          DbMemSuggestedConnectionIn::Create(78, DbStatusMasterKeys::Active)));
    }
    // The row must have reached the service before the sign-in starts, because the managers read
    // through a different client than the writer.
    EXPECT_TRUE(Wait(writer.WaitUntilFinished()).empty());
  }
  // The check is EXPECT and not ASSERT because ASSERT returns without a value and can't stand in a
  // function that returns bool. On a wrong type the test is marked failed and goes on with false.
  static bool ArgBool(const Data::Args& args, std::size_t i) {
    bool value = false;
    EXPECT_TRUE(args[i].TryGet(value));
    return value;
  }
};

// Runs one table row after another in the same application object, with a new two-role account for
// each, and compares the screen, its arguments, the Back target and the stored account. The last
// row's sign-in stays in place for the refusal check after the loop.
TEST_F(SignInService, EachRoadOpensItsScreen) {
  struct Case {
    const char* name;
    DbStatusMasterKeys status;
    ScreenName from;  // the screen shown before the sign-in
    bool request;     // an active incoming request
    bool suggestion;  // an active incoming suggestion
    bool tempPassword;
    bool roleSwitch;
    ScreenName expected;
    ScreenName back;  // where Back from it leads
    DbStatusMasterKeys after;
  };
  const auto P = DbStatusMasterKeys::Pending;
  const auto A = DbStatusMasterKeys::Active;
  const auto W = ScreenName::WelcomeNewMember;
  const auto L = ScreenName::LWHome;  // the last home screen
  // The rows also fix which condition wins. A pending account off the welcome screen goes to
  // SetProfileInfo and stays Pending although a request waits. With both a request and a
  // suggestion, the request decides the argument. A temporary password comes before the home
  // screen and also before the MyProfile of a role switch.
  const std::vector<Case> cases = {
      {"pending off the welcome screen", P, ScreenName::Main, true, false, false, false, ScreenName::SetProfileInfo,
       ScreenName::Main, P},
      {"welcome with a request", P, W, true, true, false, false, ScreenName::LCViewPendConn, ScreenName::MyProfile, A},
      {"welcome with a suggestion", P, W, false, true, false, false, ScreenName::LCViewPendConn, ScreenName::MyProfile,
       A},
      {"welcome with neither", P, W, false, false, false, false, L, L, A},
      {"welcome with a code", P, W, false, false, true, false, ScreenName::ResetPassword, L, A},
      {"code", A, ScreenName::Main, false, false, true, false, ScreenName::ResetPassword, L, A},
      {"code, role switch", A, ScreenName::Main, false, false, true, true, ScreenName::ResetPassword, L, A},
      {"role switch", A, ScreenName::LCHome, false, false, false, true, ScreenName::MyProfile, L, A},
      {"plain", A, ScreenName::Main, false, false, false, false, L, L, A},
  };
  app()->SetLastHomeScreen(L);
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.from);
    // Set again after Open, so that whatever opening the starting screen did to the last home
    // screen, such as LCHome in the role switch row, can't change the expected L.
    app()->SetLastHomeScreen(L);
    auto member =
        NewMember(std::vector<std::string>{"a" + std::to_string(n) + "@x.org", "b" + std::to_string(n) + "@x.org"},
                  "secret", c.status);
    ++n;
    const auto role = member.roles[1];  // index 1: ActiveRole follows
    if (c.request) AddIncoming(role, true);
    if (c.suggestion) AddIncoming(role, false);
    if (c.tempPassword) {
      // The verifier is written and waited for before the sign-in, since the member manager learns
      // of the code from the service and not from this writer's row.
      member.account->SetTemporaryPassword(PasswordVerifier::Create("AAAAA.BBBBB", PasswordVerifier::MinIterations));
      EXPECT_TRUE(Wait(writer.WaitUntilFinished()).empty());
    }
    SignIn(role, c.roleSwitch);
    EXPECT_EQ(Shown(), c.expected);
    EXPECT_EQ(BackTo(), c.back);
    // Fatal, because back() on an empty vector is undefined. The reference taken next points into
    // that vector, so no other screen may open while args is in use: a new entry could move the
    // elements.
    ASSERT_FALSE(Opened().empty());
    const auto& args = Opened().back().args;
    EXPECT_EQ(Opened().back().screen, c.expected);
    if (c.expected == ScreenName::SetProfileInfo) {
      ASSERT_EQ(args.Count(), 2);
      std::shared_ptr<DbMemberData> account;
      std::shared_ptr<DbMemberRoleMaster> shownRole;
      ASSERT_TRUE(args[0].TryGet(account));
      ASSERT_TRUE(args[1].TryGet(shownRole));
      // Comparing shared pointers compares addresses: the screen must get the very row objects the
      // manager holds, not equal copies.
      EXPECT_EQ(account, members->CurrentData());
      EXPECT_EQ(shownRole, members->Current());
    } else if (c.expected == ScreenName::LCViewPendConn) {
      ASSERT_EQ(args.Count(), 2);
      EXPECT_TRUE(ArgBool(args, 0));
      // The second argument tells a request (true) from a suggestion (false). The row that has
      // both expects true.
      EXPECT_EQ(ArgBool(args, 1), c.request);
    } else {
      EXPECT_EQ(args.Count(), 0);
    }
    // IDs are compared here and not pointers, because role and member.account belong to the writer
    // while the manager has its own rows of them.
    EXPECT_EQ(members->Current()->MemberRoleID(), role->MemberRoleID());
    EXPECT_EQ(members->CurrentData()->RowID(), member.account->RowID());
    // The sign-in's own writes must be finished before Stored reads, or the status and ActiveRole
    // could still be the old ones.
    EXPECT_TRUE(Wait(database->Client()->WaitUntilFinished()).empty());
    const auto stored = Stored(member.account->RowID());
    EXPECT_EQ(stored->Status(), c.after);
    EXPECT_EQ(stored->ActiveRole(), 1);
  }

  // A role of another member is refused before anything changes.
  const auto signedIn = members->Current();
  const auto other = NewMember("other@x.org");
  // This is the manager's own row of the other account, so the last check would see an ActiveRole
  // changed in memory even if it had not been written.
  const auto account = Run(members->GetData(other.account->RowID()));
  EXPECT_EQ(FailureOf<void>([&] { Run(members->SignIn(account, signedIn, false)); }),
            Platform::Format("ArgumentException: The member role {0} is not a role of member {1}.",
                             signedIn->MemberRoleID(), other.account->RowID()));
  EXPECT_EQ(members->Current(), signedIn);
  EXPECT_EQ(account->ActiveRole(), 0);
}

TEST_F(SignInService, SignInByEmailChecksThePasswordAndRemembersOnRequest) {
  const auto ana = NewMember(std::vector<std::string>{"ana@x.org", "ana.work@x.org"}, "right one");
  Open(ScreenName::SignIn);

  // The sign-in screen's checks.
  struct Check {
    const char* email;
    const char* password;
    bool exists;
    bool verified;
  };
  // The address matches regardless of case, while the password is compared exactly, so a trailing
  // space fails. For an unknown address both checks answer false and don't throw, unlike SignIn
  // below.
  for (const auto& c : std::vector<Check>{{"ana.work@x.org", "right one", true, true},
                                          {"ANA@x.org", "right one", true, true},
                                          {"ana@x.org", "right one ", true, false},
                                          {"ana@x.org", "", true, false},
                                          {"bo@x.org", "right one", false, false}}) {
    SCOPED_TRACE(c.email + std::string(" / ") + c.password);
    EXPECT_EQ(Run(members->CheckMemberExists(c.email)), c.exists);
    EXPECT_EQ(Run(members->CheckPassword(c.email, c.password)), c.verified);
  }

  // A wrong password or an unknown address signs nobody in and changes nothing.
  EXPECT_EQ(FailureOf<void>([&] { Run(members->SignIn("ana.work@x.org", "wrong", true)); }),
            "ArgumentException: The password is not correct.");
  EXPECT_EQ(FailureOf<void>([&] { Run(members->SignIn("bo@x.org", "right one", true)); }),
            "KeyNotFoundException: No member role with the given email was found.");
  EXPECT_FALSE(members->SignedIn());
  EXPECT_EQ(Shown(), ScreenName::SignIn);
  Data::Credentials saved;
  // Both refused sign-ins asked to be remembered, so a record here would mean it was saved before
  // the password was checked.
  EXPECT_FALSE(Data::Credentials::LoadSaved(saved));
  EXPECT_TRUE(Wait(database->Client()->WaitUntilFinished()).empty());
  // The refused address belongs to role 1, so an ActiveRole still at 0 shows that the role was not
  // switched before the refusal.
  EXPECT_EQ(Stored(ana.account->RowID())->ActiveRole(), 0);

  // Without remember nothing is saved; with it, the account is.
  Run(members->SignIn("ana.work@x.org", "right one", false));
  Settle();
  EXPECT_EQ(members->Current()->MemberRoleID(), ana.roles[1]->MemberRoleID());
  EXPECT_FALSE(Data::Credentials::LoadSaved(saved));
  Run(members->SignIn("ana@x.org", "right one", true));
  Settle();
  EXPECT_EQ(members->Current()->MemberRoleID(), ana.role->MemberRoleID());
  ASSERT_TRUE(Data::Credentials::LoadSaved(saved));
  EXPECT_EQ(saved.Member, ana.account->RowID());
  // The saved record must also accept the account it was made from, which is more than holding the
  // right ID.
  EXPECT_TRUE(saved.Check(*members->CurrentData()));
  EXPECT_EQ(Shown(), app()->LastHomeScreen());
}

TEST_F(SignInService, AdministratorsByTheirKeysAndSignOutForgetsEverything) {
  for (const auto& [key, name] : std::vector<std::pair<std::int32_t, std::string>>{
           {4, "Badminton Club"}, {99, "Staff"}, {100, "Staff"}, {101, "Staff"}, {102, "Staff"}, {999, "Staff"}}) {
    InsertMembershipType(key, name, false);
  }
  // The fixture's constructor already filled the caches before these types existed, so they are
  // loaded again.
  Run(members->UpdateCaches());
  struct Case {
    std::int32_t type;
    bool admin;
  };
  std::vector<Member> signedIn;
  // The order matters: type 4 follows an administrator twice, after 99 and after 999, so
  // administrator mode must be dropped by the next sign-in and not just set by one.
  for (const auto& c :
       std::vector<Case>{{99, true}, {4, false}, {100, true}, {101, true}, {102, true}, {999, true}, {4, false}}) {
    SCOPED_TRACE(c.type);
    auto member = NewMember("m" + std::to_string(signedIn.size()) + "@x.org");
    member.account->SetMembershipType(c.type);
    EXPECT_TRUE(Wait(writer.WaitUntilFinished()).empty());
    SignIn(member.role);
    EXPECT_EQ(members->AdminMode(), c.admin);
    signedIn.push_back(member);
  }
  EXPECT_EQ(members->GetMembership(4)->Name(), "Badminton Club");

  // Signed in as an administrator and remembered; then signed out.
  Run(members->SignIn("m0@x.org", "secret", true));
  Settle();
  ASSERT_TRUE(members->AdminMode());
  members->SignOut();
  EXPECT_FALSE(members->AdminMode());
  EXPECT_FALSE(members->SignedIn());
  EXPECT_THROW((void)members->Current(), Platform::InvalidOperationException);
  Data::Credentials saved;
  EXPECT_FALSE(Data::Credentials::LoadSaved(saved));
  // Both maps are empty: every row is asked for again.
  const auto before = transport->Reads();
  for (const auto& member : signedIn) {
    (void)Run(members->GetData(member.account->RowID()));
    (void)Run(members->GetRole(member.role->MemberRoleID()));
  }
  // One read per account and one per role: seven members make 14. A smaller number would mean that
  // a row outlived the sign-out.
  EXPECT_EQ(transport->Reads() - before, 2 * signedIn.size());
}

// The remembered sign-in at start-up. Each case remembers its own member with a fresh manager
// state (signed out), then changes the service as the case says.
TEST_F(SignInService, AutoSignInSignsTheRememberedMemberInOrForgetsAGoneOne) {
  // The count is taken first because the fixture's own set-up may already have sent requests; only
  // the difference belongs to AutoSignIn.
  const auto before = transport->Requests().size();
  EXPECT_FALSE(Run(members->AutoSignIn()));  // nothing remembered: nothing asked
  EXPECT_EQ(transport->Requests().size(), before);

  struct Case {
    const char* name;
    std::function<void(Member&)> change;
    bool answer;
    ScreenName shown;   // after the call
    std::int32_t role;  // the signed-in role index (-1: nobody)
    bool kept;          // the record afterwards
  };
  // The answer and being signed in are separate things. After a password change the answer is
  // true, yet nobody is signed in: the SignIn screen is shown and the record stays. With the last
  // role gone, role 0 takes over from role 1. The record is dropped when the account is inactive
  // or has no active role left.
  const std::vector<Case> cases = {
      {"unchanged", [](Member&) {}, true, ScreenName::LCHome, 1, true},
      {"deactivated", [](Member& m) { m.account->SetStatus(DbStatusMasterKeys::Inactive); }, false, ScreenName::Main,
       -1, false},
      {"password changed",
       [](Member& m) { m.account->SetPasswordHash(PasswordVerifier::Create("new", PasswordVerifier::MinIterations)); },
       true, ScreenName::SignIn, -1, true},
      {"last role gone", [](Member& m) { m.roles[1]->SetStatus(DbStatusMasterKeys::Inactive); }, true,
       ScreenName::LCHome, 0, true},
      {"every role gone",
       [](Member& m) {
         for (const auto& role : m.roles) role->SetStatus(DbStatusMasterKeys::Inactive);
       },
       false, ScreenName::Main, -1, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the previous row's member and record, so that what is found afterwards comes from
    // this row alone.
    members->SignOut();
    Open(ScreenName::Main);
    app()->SetLastHomeScreen(ScreenName::LCHome);
    const auto prefix = "r" + std::to_string(n++);
    auto member = NewMember(std::vector<std::string>{prefix + "a@x.org", prefix + "b@x.org"});
    member.account->SetActiveRole(1);
    // Saved before the change, so the record describes the account as it was, with the old
    // password where the row replaces it.
    ASSERT_TRUE(Data::Credentials::Save(*member.account));
    c.change(member);
    EXPECT_TRUE(Wait(writer.WaitUntilFinished()).empty());

    EXPECT_EQ(Run(members->AutoSignIn()), c.answer);
    Settle();
    EXPECT_EQ(Shown(), c.shown);
    if (c.role < 0) {
      EXPECT_FALSE(members->SignedIn());
    } else {
      EXPECT_EQ(members->Current()->MemberRoleID(), member.roles[static_cast<std::size_t>(c.role)]->MemberRoleID());
    }
    if (c.shown == ScreenName::SignIn) {
      const auto& args = Opened().back().args;
      ASSERT_EQ(args.Count(), 1);
      std::string email;
      ASSERT_TRUE(args[0].TryGet(email));
      EXPECT_EQ(email, prefix + "b@x.org");
    }
    Data::Credentials saved;
    EXPECT_EQ(Data::Credentials::LoadSaved(saved), c.kept);
  }
}

// A failed request must not be taken for a member who is gone: the exception reaches the caller
// and the record stays.
TEST_F(SignInService, AnOutageKeepsTheRecordAndReachesTheCaller) {
  const auto ana = NewMember("ana@x.org");
  ASSERT_TRUE(Data::Credentials::Save(*ana.account));
  for (const int status : {503, 0}) {
    SCOPED_TRACE(status);
    transport->FailNext(status);
    EXPECT_THROW((void)Run(members->AutoSignIn()), Client::HttpRequestException);
    EXPECT_FALSE(members->SignedIn());
    Data::Credentials saved;
    EXPECT_TRUE(Data::Credentials::LoadSaved(saved));
  }
  // Nothing is saved again in between, so this sign-in works from the record that survived both
  // failures.
  EXPECT_TRUE(Run(members->AutoSignIn()));
  EXPECT_EQ(members->Current()->MemberRoleID(), ana.role->MemberRoleID());
}

TEST_F(SignInService, RecoveryMailsACodeThatOnlyItsVerifierStoresAndEachRecoveryReplacesIt) {
  const auto ana = NewMember("ana@x.org", "forgotten");
  Open(ScreenName::RecoverPassword);
  // Runs one recovery, checks the mail against the stored account and returns the code with its
  // verifier, so that two runs can be compared.
  const auto recover = [&] {
    // The environment and its mails are reached through one shared instance, so only the growth in
    // their number says something about this recovery.
    const auto before = DevService::Testing::DevServiceEnvironment::Instance().Emails().size();
    Run(members->RecoverPassword("ana@x.org"));
    const auto emails = DevService::Testing::DevServiceEnvironment::Instance().Emails();
    EXPECT_EQ(emails.size(), before + 1);
    const auto body = nlohmann::json::parse(emails.back());
    EXPECT_THAT(body.dump(), HasSubstr("ana@x.org"));
    const std::string code = body.at("data").at("TempPass").get<std::string>();
    EXPECT_THAT(code, MatchesRegex("[2-9A-HJ-NP-Z]{5}\\.[2-9A-HJ-NP-Z]{5}"));
    EXPECT_TRUE(Wait(database->Client()->WaitUntilFinished()).empty());
    const auto stored = Stored(ana.account->RowID());
    EXPECT_TRUE(PasswordVerifier::IsWellFormed(stored->TemporaryPassword().value_or("")));
    EXPECT_TRUE(PasswordVerifier::Verify(stored->TemporaryPassword(), code));
    EXPECT_THAT(stored->TemporaryPassword().value_or(""), Not(HasSubstr(code)));
    return std::make_pair(code, stored->TemporaryPassword().value_or(""));
  };
  const auto [first, firstVerifier] = recover();
  const auto [second, secondVerifier] = recover();
  EXPECT_NE(first, second);
  // The second recovery replaced the first verifier, so the first code fails. The ordinary
  // password keeps working beside the new code, so asking for a recovery locks nobody out.
  EXPECT_FALSE(Run(members->CheckPassword("ana@x.org", first)));
  EXPECT_TRUE(Run(members->CheckPassword("ana@x.org", second)));
  EXPECT_TRUE(Run(members->CheckPassword("ana@x.org", "forgotten")));

  EXPECT_EQ(FailureOf<void>([&] { Run(members->SignIn("ana@x.org", first, true)); }),
            "ArgumentException: The password is not correct.");
  Run(members->SignIn("ana@x.org", second, true));
  Settle();
  EXPECT_EQ(Shown(), ScreenName::ResetPassword);

  // An unknown address writes and sends nothing.
  EXPECT_TRUE(Wait(database->Client()->WaitUntilFinished()).empty());
  // Clearing comes after the wait for earlier writes, so the requests listed below belong to the
  // failed recovery alone.
  transport->Clear();
  const auto emails = DevService::Testing::DevServiceEnvironment::Instance().Emails().size();
  EXPECT_EQ(FailureOf<void>([&] { Run(members->RecoverPassword("bo@x.org")); }),
            "KeyNotFoundException: No member role with the given email was found.");
  EXPECT_EQ(DevService::Testing::DevServiceEnvironment::Instance().Emails().size(), emails);
  // Looking up the address is allowed, but a request with another path, such as a write, fails the
  // test.
  for (const auto& request : transport->Requests()) EXPECT_EQ(request.Path, "search");

  // No log line holds a code, a verifier or the remembered record.
  Data::Credentials saved;
  // The record exists because the sign-in with the second code asked to be remembered. Its hash
  // and its JSON join the strings that the log must not hold.
  ASSERT_TRUE(Data::Credentials::LoadSaved(saved));
  for (const auto& line : log.Lines()) {
    for (const auto& secret : {first, second, firstVerifier, secondVerifier, saved.passwordHash, saved.ToJson()}) {
      EXPECT_THAT(line, Not(HasSubstr(secret)));
    }
  }
}

// The code's symbols come from the random source: the low five bits of each byte pick one.
TEST(TemporaryPassword, TenSymbolsFromTheSourceInTwoGroupsWithTheirVerifierStored) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    const char* code;
  };
  for (const auto& c : std::vector<Case>{{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, "23456.789AB"},
                                         {{31, 63, 95, 127, 159, 191, 223, 255, 32, 64}, "ZZZZZ.ZZZ22"},
                                         {{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, "CDEFG.HJKLM"}}) {
    // The lambda refers to c, so it must not be called once this row is over. The next row
    // replaces it, and the reset after the loop ends the last one. It expects to be asked for
    // exactly ten bytes, one per symbol.
    AppManager::MemberManager::SetRandomSource([&](std::span<std::uint8_t> out) {
      ASSERT_EQ(out.size(), c.bytes.size());
      std::copy(c.bytes.begin(), c.bytes.end(), out.begin());
    });
    auto account = DbMemberData::Create(DbStatusMasterKeys::Active);
    const auto code = AppManager::MemberManager::CreateTempPassword(*account);
    EXPECT_EQ(code, c.code);
    EXPECT_TRUE(PasswordVerifier::Verify(account->TemporaryPassword(), code));
    EXPECT_TRUE(account->CheckPassword(code));
  }
  // Ends the fixed source before the last row's lambda could be called again. Two codes drawn in a
  // row must now differ; with 32 symbols in ten places there are 2 to the power of 50 possible
  // codes, so a chance match is negligible.
  AppManager::MemberManager::SetRandomSource(nullptr);
  auto account = DbMemberData::Create(DbStatusMasterKeys::Active);
  EXPECT_NE(AppManager::MemberManager::CreateTempPassword(*account),
            AppManager::MemberManager::CreateTempPassword(*account));
}

}  // namespace
}  // namespace Kelvora::App::Testing
