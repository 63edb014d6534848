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

[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

// "TypeName: message" of what the task throws ("" when it succeeds).
template <typename T>
std::string FailureOf(const std::function<void()>& run) {
  try {
    run();
  } catch (const Platform::Exception& e) {
    return std::string(e.TypeName()) + ": " + e.Message();
  }
  return "";
}

class SignInService : public SignInTest {
 protected:
  // The account as the service has it now (read by another client).
  std::shared_ptr<DbMemberData> Stored(std::int64_t member) {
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
    EXPECT_TRUE(Wait(writer.WaitUntilFinished()).empty());
  }
  static bool ArgBool(const Data::Args& args, std::size_t i) {
    bool value = false;
    EXPECT_TRUE(args[i].TryGet(value));
    return value;
  }
};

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
    app()->SetLastHomeScreen(L);
    auto member =
        NewMember(std::vector<std::string>{"a" + std::to_string(n) + "@x.org", "b" + std::to_string(n) + "@x.org"},
                  "secret", c.status);
    ++n;
    const auto role = member.roles[1];  // index 1: ActiveRole follows
    if (c.request) AddIncoming(role, true);
    if (c.suggestion) AddIncoming(role, false);
    if (c.tempPassword) {
      member.account->SetTemporaryPassword(PasswordVerifier::Create("AAAAA.BBBBB", PasswordVerifier::MinIterations));
      EXPECT_TRUE(Wait(writer.WaitUntilFinished()).empty());
    }
    SignIn(role, c.roleSwitch);
    EXPECT_EQ(Shown(), c.expected);
    EXPECT_EQ(BackTo(), c.back);
    ASSERT_FALSE(Opened().empty());
    const auto& args = Opened().back().args;
    EXPECT_EQ(Opened().back().screen, c.expected);
    if (c.expected == ScreenName::SetProfileInfo) {
      ASSERT_EQ(args.Count(), 2);
      std::shared_ptr<DbMemberData> account;
      std::shared_ptr<DbMemberRoleMaster> shownRole;
      ASSERT_TRUE(args[0].TryGet(account));
      ASSERT_TRUE(args[1].TryGet(shownRole));
      EXPECT_EQ(account, members->CurrentData());
      EXPECT_EQ(shownRole, members->Current());
    } else if (c.expected == ScreenName::LCViewPendConn) {
      ASSERT_EQ(args.Count(), 2);
      EXPECT_TRUE(ArgBool(args, 0));
      EXPECT_EQ(ArgBool(args, 1), c.request);
    } else {
      EXPECT_EQ(args.Count(), 0);
    }
    EXPECT_EQ(members->Current()->MemberRoleID(), role->MemberRoleID());
    EXPECT_EQ(members->CurrentData()->RowID(), member.account->RowID());
    EXPECT_TRUE(Wait(database->Client()->WaitUntilFinished()).empty());
    const auto stored = Stored(member.account->RowID());
    EXPECT_EQ(stored->Status(), c.after);
    EXPECT_EQ(stored->ActiveRole(), 1);
  }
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
  EXPECT_FALSE(Data::Credentials::LoadSaved(saved));
  EXPECT_TRUE(Wait(database->Client()->WaitUntilFinished()).empty());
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
  EXPECT_TRUE(saved.Check(*members->CurrentData()));
  EXPECT_EQ(Shown(), app()->LastHomeScreen());
}

TEST_F(SignInService, AdministratorsByTheirKeysAndSignOutForgetsEverything) {
  for (const auto& [key, name] : std::vector<std::pair<std::int32_t, std::string>>{
           {4, "Badminton Club"}, {99, "Staff"}, {100, "Staff"}, {101, "Staff"}, {102, "Staff"}, {999, "Staff"}}) {
    InsertMembershipType(key, name, false);
  }
  Run(members->UpdateCaches());
  struct Case {
    std::int32_t type;
    bool admin;
  };
  std::vector<Member> signedIn;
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
  EXPECT_EQ(transport->Reads() - before, 2 * signedIn.size());
}

}  // namespace
}  // namespace Kelvora::App::Testing
