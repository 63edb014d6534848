// The member manager's screen hooks through navigation against the test service: a home screen
// trims the maps to the signed-in member (or empties them with nobody signed in), and going to
// the connection home screen makes the test accounts answer their pending requests and
// suggestions. What a map holds is seen from the requests a lookup sends afterwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/Member/MemberManager.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionIn.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionOut.h"
#include "Kelvora.Client/Tables/DbMemSuggestedConnectionIn.h"
#include "Kelvora.Client/Tables/DbMemSuggestedConnectionOut.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbSuggestedConnectionsMaster.h"
#include "tests/Integration/AppManagers/SignInTestSupport.h"

namespace Kelvora::App::Testing {
namespace {

using Client::DbRow;
using Client::ServiceTesting::Wait;
using Client::Tables::DbMemRequestedConnectionIn;
using Client::Tables::DbMemRequestedConnectionOut;
using Client::Tables::DbMemSuggestedConnectionIn;
using Client::Tables::DbMemSuggestedConnectionOut;
using Client::Tables::DbRequestedConnectionsMaster;
using Client::Tables::DbSuggestedConnectionsMaster;
using S = Client::DbStatusMasterKeys;

[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

constexpr std::int32_t kFree = 1;

class MemberHooksService : public SignInTest {
 protected:
  MemberHooksService() { InsertMembershipType(kFree, "Free", false); }
  // The deployment value is process-wide: every test leaves it empty.
  ~MemberHooksService() override { SetSuffix(""); }

  void SetSuffix(const std::string& suffix) {
    std::ofstream(DataPath() / "deployment.json") << nlohmann::json{{"BotEmailSuffix", suffix}}.dump();
    ASSERT_TRUE(Settings::LoadDeployment(DataPath() / "deployment.json"));
  }
  [[nodiscard]] std::size_t Sent() const { return transport->Requests().size(); }

  // A request written by another client as sending does: the row, then both index rows.
  std::shared_ptr<DbRequestedConnectionsMaster> Request(const Member& from, const Member& to,
                                                        std::vector<std::int64_t> spheres = {}) {
    auto row = DbRow::Create<DbRequestedConnectionsMaster>(S::Sent);
    row->SetRequesterMRID(from.role->MemberRoleID());
    row->SetRequesteeMRID(to.role->MemberRoleID());
    row->SetRequesterStatus(S::Sent);
    row->SetRequesteeStatus(S::Sent);
    row->SetWhyConnect("fair");
    row->SphereList()->SetItems(spheres);
    Wait(writer.Insert(row));
    Wait(from.role->MemRequestedConnectionOutList()->Add(DbMemRequestedConnectionOut::Create(row->RowID(), S::Sent)));
    Wait(to.role->MemRequestedConnectionInList()->Add(DbMemRequestedConnectionIn::Create(row->RowID(), S::Sent)));
    EXPECT_TRUE(Wait(writer.WaitUntilFinished()).empty());
    return row;
  }
  std::shared_ptr<DbSuggestedConnectionsMaster> Suggestion(const Member& by, const Member& first,
                                                           const Member& second) {
    auto row = DbRow::Create<DbSuggestedConnectionsMaster>(S::Sent);
    row->SetSuggesterMRID(by.role->MemberRoleID());
    row->SetSuggestee1MRID(first.role->MemberRoleID());
    row->SetSuggestee2MRID(second.role->MemberRoleID());
    row->SetSuggesterStatus(S::Sent);
    row->SetSuggestee1Status(S::Sent);
    row->SetSuggestee2Status(S::Sent);
    row->SetWhyConnect("fair");
    Wait(writer.Insert(row));
    Wait(by.role->MemSuggestedConnectionOutList()->Add(DbMemSuggestedConnectionOut::Create(row->RowID(), S::Sent)));
    Wait(first.role->MemSuggestedConnectionInList()->Add(DbMemSuggestedConnectionIn::Create(row->RowID(), S::Sent)));
    Wait(second.role->MemSuggestedConnectionInList()->Add(DbMemSuggestedConnectionIn::Create(row->RowID(), S::Sent)));
    EXPECT_TRUE(Wait(writer.WaitUntilFinished()).empty());
    return row;
  }
  // What the service holds now, read by a client that has loaded nothing.
  template <typename T>
  std::shared_ptr<T> Read(std::int64_t key) {
    Client::KelvoraClient reader(BaseUrl());
    return Wait(reader.GetRow<T>(key, false));
  }
};

// --- the home-screen trim ---

TEST_F(MemberHooksService, AHomeScreenKeepsTheSignedInMemberOnlyAndTheReturnedCardsStay) {
  const auto ana = NewMember(std::vector<std::string>{"ana@example.org", "ana.work@example.org"});
  const auto bob = NewMember("bob@example.org");
  SignIn(ana.role);
  const auto account = Run(members->GetData(ana.account->RowID()));
  const auto role0 = members->Current();
  const auto role1 = Run(members->GetRole(ana.roles[1]->MemberRoleID()));
  // Browsing: another member's account, role and card.
  const auto bobAccount = Run(members->GetData(bob.account->RowID()));
  const auto bobRole = Run(members->GetRole(bob.role->MemberRoleID()));
  const auto cards = Run(members->SearchMembers({bob.role->MemberRoleID()}));
  ASSERT_EQ(cards.size(), 1U);
  const auto cardText = cards[0].Json().dump();

  // Not a home screen: everything is still held.
  Open(ScreenName::SetProfileInfo);
  auto before = Sent();
  EXPECT_EQ(Run(members->GetData(bob.account->RowID())), bobAccount);
  EXPECT_EQ(Run(members->GetRole(bob.role->MemberRoleID())), bobRole);
  EXPECT_EQ(Run(members->SearchMembers({bob.role->MemberRoleID()})).size(), 1U);
  EXPECT_EQ(Sent(), before);

  Open(ScreenName::LWHome);
  before = Sent();
  EXPECT_EQ(Run(members->GetData(ana.account->RowID())), account);
  EXPECT_EQ(Run(members->GetRole(ana.role->MemberRoleID())), role0);
  EXPECT_EQ(Run(members->GetRole(ana.roles[1]->MemberRoleID())), role1);
  EXPECT_EQ(Sent(), before) << "the signed-in account and all its roles stay";
  EXPECT_EQ(cards[0].Json().dump(), cardText) << "a returned card does not change when the kept ones go";

  // The other member's rows and card are asked for again (the service's search finds no card
  // here: the service has no default photo row).
  (void)Run(members->SearchMembers({bob.role->MemberRoleID()}));
  EXPECT_EQ(Sent(), before + 1) << "the card was searched again";
  EXPECT_NE(Run(members->GetRole(bob.role->MemberRoleID())), nullptr);
  EXPECT_EQ(Sent(), before + 2) << "the role was loaded again";
  EXPECT_NE(Run(members->GetData(bob.account->RowID())), nullptr);
  EXPECT_EQ(Sent(), before + 3) << "the account was loaded again";
}

TEST_F(MemberHooksService, AHomeScreenWithNobodySignedInEmptiesEveryMap) {
  const auto bob = NewMember("bob@example.org");
  Open(ScreenName::SignIn);
  (void)Run(members->GetData(bob.account->RowID()));
  (void)Run(members->GetRole(bob.role->MemberRoleID()));
  (void)Run(members->SearchMembers({bob.role->MemberRoleID()}));

  Open(ScreenName::MyProfile);
  const auto before = Sent();
  (void)Run(members->SearchMembers({bob.role->MemberRoleID()}));
  (void)Run(members->GetRole(bob.role->MemberRoleID()));
  (void)Run(members->GetData(bob.account->RowID()));
  EXPECT_EQ(Sent(), before + 3);
}

// --- the test-account responder ---

TEST_F(MemberHooksService, TheResponderReadsNothingUnlessGoingToTheConnectionHomeWithATestAccountHeld) {
  const auto ana = NewMember("ana@example.org");
  const auto odd = NewMember("odd@Bots.Example");  // the suffix in other letter case
  const auto bot = NewMember("bot@bots.example");
  const auto toOdd = Request(ana, odd);
  const auto toBot = Request(ana, bot);
  SignIn(ana.role);

  struct Case {
    const char* name;
    std::string suffix;
    ScreenName next;
    bool holdBot;
  };
  const Case cases[] = {
      {"another screen", "@bots.example", ScreenName::MyProfile, true},
      {"an empty suffix", "", ScreenName::LCHome, true},
      {"no test account held (other letter case only)", "@bots.example", ScreenName::LCHome, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open(ScreenName::SetProfileInfo);  // not a home screen: nothing trimmed
    (void)Run(members->GetRole(odd.role->MemberRoleID()));
    if (c.holdBot) (void)Run(members->GetRole(bot.role->MemberRoleID()));
    SetSuffix(c.suffix);
    const auto before = Sent();
    EXPECT_TRUE(Run(members->OnScreenCleanup(c.next, false)));
    EXPECT_EQ(Sent(), before) << "nothing read";
    // Leaving through navigation: the next screen's trim drops the browsed roles.
    Open(c.next);
    EXPECT_EQ(Read<DbRequestedConnectionsMaster>(toBot->RowID())->Status(), S::Sent);
    EXPECT_EQ(Read<DbRequestedConnectionsMaster>(toOdd->RowID())->Status(), S::Sent);
  }
}

TEST_F(MemberHooksService, TestAccountsAnswerRequestsThenSuggestionsByTheSphereAndTheChance) {
  SetSuffix("@bots.example");
  const auto ana = NewMember("ana@example.org");
  const auto bot = NewMember("bot@bots.example");
  std::vector<Member> others;
  for (int i = 0; i < 6; ++i) others.push_back(NewMember("m" + std::to_string(i) + "@example.org"));
  // One sender each, so that no acceptance takes in another connection of the same two roles.
  const auto inSphere = Request(others[0], bot, {197});
  const auto declined = Request(others[1], bot, {12});
  const auto accepted = Request(others[2], bot);
  const auto suggestionAccepted = Suggestion(others[3], bot, others[4]);
  const auto suggestionDeclined = Suggestion(others[3], bot, others[5]);

  // The draws in order; requests come first and a refused sphere draws nothing, so any other
  // order gives other answers.
  auto draws = std::make_shared<std::deque<double>>(std::deque<double>{0.19, 0.2, 0.5, 0.1});
  members->SetChanceSource([draws] {
    const double next = draws->empty() ? 0.0 : draws->front();
    if (!draws->empty()) draws->pop_front();
    return next;
  });
  SignIn(ana.role);
  Open(ScreenName::SetProfileInfo);
  (void)Run(members->GetRole(bot.role->MemberRoleID()));

  Open(ScreenName::LCHome);
  EXPECT_TRUE(draws->empty());
  EXPECT_EQ(Shown(), ScreenName::LCHome);
  EXPECT_EQ(Read<DbRequestedConnectionsMaster>(inSphere->RowID())->Status(), S::Declined);
  EXPECT_EQ(Read<DbRequestedConnectionsMaster>(declined->RowID())->Status(), S::Declined);
  EXPECT_EQ(Read<DbRequestedConnectionsMaster>(accepted->RowID())->Status(), S::Accepted);
  const auto waiting = Read<DbSuggestedConnectionsMaster>(suggestionAccepted->RowID());
  EXPECT_EQ(waiting->Suggestee1Status(), S::AcceptedWaiting);
  EXPECT_EQ(waiting->Suggestee2Status(), S::Sent);
  EXPECT_EQ(Read<DbSuggestedConnectionsMaster>(suggestionDeclined->RowID())->Status(), S::Declined);

  // Nothing is pending for the test account any more: going there again reads the lists only.
  EXPECT_TRUE(Run(Extensions::GetReqIn(*Run(members->GetRole(bot.role->MemberRoleID())))).empty());
}

// A test account answers each pending connection once: the suggestions it accepted (as
// suggestee 1 and as suggestee 2) wait for the other suggestee, and going to the connection
// home again draws nothing for them and leaves them waiting.
TEST_F(MemberHooksService, ATestAccountAnswersEachSuggestionOnce) {
  SetSuffix("@bots.example");
  const auto ana = NewMember("ana@example.org");
  const auto bot = NewMember("bot@bots.example");
  const auto by = NewMember("by@example.org");
  const auto other = NewMember("other@example.org");
  const auto asFirst = Suggestion(by, bot, other);
  const auto asSecond = Suggestion(by, other, bot);
  // Accepts at the first draws; every later draw would decline.
  auto draws = std::make_shared<int>(0);
  members->SetChanceSource([draws] { return ++*draws <= 2 ? 0.5 : 0.0; });
  SignIn(ana.role);
  for (int visit = 1; visit <= 2; ++visit) {
    SCOPED_TRACE(visit);
    Open(ScreenName::SetProfileInfo);
    (void)Run(members->GetRole(bot.role->MemberRoleID()));
    Open(ScreenName::LCHome);
    EXPECT_EQ(*draws, 2);
    const auto first = Read<DbSuggestedConnectionsMaster>(asFirst->RowID());
    EXPECT_EQ(first->Status(), S::Sent);
    EXPECT_EQ(first->Suggestee1Status(), S::AcceptedWaiting);
    EXPECT_EQ(first->Suggestee2Status(), S::Sent);
    const auto second = Read<DbSuggestedConnectionsMaster>(asSecond->RowID());
    EXPECT_EQ(second->Status(), S::Sent);
    EXPECT_EQ(second->Suggestee1Status(), S::Sent);
    EXPECT_EQ(second->Suggestee2Status(), S::AcceptedWaiting);
  }
}

}  // namespace
}  // namespace Kelvora::App::Testing
