// Sending connection requests and suggestions against the test service: the rows and index rows
// a second client reads back, the order of the writes on the recording transport, contacts made
// Pending members whose mailed code signs in, re-invited accounts, immediate acceptance of an
// earlier request, and the refusals and failures that leave what was written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App/Data/DeviceContact.h"
#include "Kelvora.App/Data/PhoneNum.h"
#include "Kelvora.App/Data/ReceiverTypes.h"
#include "Kelvora.Client/DbList.h"
#include "Kelvora.Client/HttpTransport.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionIn.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionOut.h"
#include "Kelvora.Client/Tables/DbMemSuggestedConnectionIn.h"
#include "Kelvora.Client/Tables/DbMemSuggestedConnectionOut.h"
#include "Kelvora.Client/Tables/DbMemberEmails.h"
#include "Kelvora.Client/Tables/DbMemberPhones.h"
#include "Kelvora.Client/Tables/DbPermissionsMaster.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbSuggestedConnectionsMaster.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/Exceptions.h"
#include "tests/Integration/AppManagers/SignInTestSupport.h"

namespace Kelvora::App::Testing {
namespace {

using Client::DbRow;
using Client::HttpRequest;
using Client::ServiceTesting::Wait;
using Client::Tables::DbMemberEmails;
using Client::Tables::DbMemberPhones;
using Client::Tables::DbMemRequestedConnectionIn;
using Client::Tables::DbMemRequestedConnectionOut;
using Client::Tables::DbMemSuggestedConnectionIn;
using Client::Tables::DbMemSuggestedConnectionOut;
using Client::Tables::DbPermissionsMaster;
using Client::Tables::DbRequestedConnectionsMaster;
using Client::Tables::DbSuggestedConnectionsMaster;
using Client::Tables::PasswordVerifier;
using Data::DeviceContact;
using Data::PhoneNum;
using Data::ReceiverTypes;
using Json = nlohmann::json;
using S = Client::DbStatusMasterKeys;
using ::testing::MatchesRegex;

// The initializer is there for its call to Register(); the pointer is not read again in this file,
// so maybe_unused keeps compilers from warning about it.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

// This and the next value are compared with the numeric "type" field of the logged mails, so they
// must stay in step with what the app sends.
constexpr int kRequestInvite = 3;
constexpr int kSuggestionInvite = 4;
constexpr const char* kCodePattern = "[2-9A-HJ-NP-Z]{5}\\.[2-9A-HJ-NP-Z]{5}";

// The path must equal the table's path exactly, so a request that addresses a row below it,
// "database/<abbr>/...", does not count as an insert.
bool IsInsert(const HttpRequest& r, std::string_view abbr) {
  return r.Method == "POST" && r.Path == "database/" + std::string(abbr);
}
// Matches a PATCH to whichever table; tests interested in one table add a check on the path
// prefix.
bool IsUpdate(const HttpRequest& r) { return r.Method == "PATCH"; }
bool IsEmail(const HttpRequest& r) { return r.Path == "sendemail"; }

// The tests act through `members`, prepare state through `writer`, and read results back through a
// new KelvoraClient that holds none of the rows the sending client changed. `transport` supplies
// the order and number of requests, LoggedEmails() the mails that went out.
class SendConnectionService : public SignInTest {
 protected:
  // Builds the row without inserting it. It starts Active and without a request date, so the Sent
  // statuses and the date read back later come from Send. `to` may also be a contact's temporary
  // id, which Send replaces in this same object.
  std::shared_ptr<DbRequestedConnectionsMaster> Request(std::int64_t from, std::int64_t to) {
    auto request = DbRow::Create<DbRequestedConnectionsMaster>(S::Active);
    request->SetRequesterMRID(from);
    request->SetRequesteeMRID(to);
    request->SetWhyConnect("Let's build a garden");
    return request;
  }
  // The order of `first` and `second` matters: suggestee 1 is made a member first, is mailed first
  // and gets the first chance to accept.
  std::shared_ptr<DbSuggestedConnectionsMaster> Suggestion(std::int64_t by, std::int64_t first, std::int64_t second) {
    auto suggestion = DbRow::Create<DbSuggestedConnectionsMaster>(S::Active);
    suggestion->SetSuggesterMRID(by);
    suggestion->SetSuggestee1MRID(first);
    suggestion->SetSuggestee2MRID(second);
    suggestion->SetWhyConnect("You two should meet");
    return suggestion;
  }
  static std::shared_ptr<DeviceContact> Contact(const char* first, const char* last, std::vector<std::string> emails,
                                                std::vector<PhoneNum> phones = {}) {
    auto contact = std::make_shared<DeviceContact>();
    contact->FirstName = first;
    contact->LastName = last;
    contact->Emails = std::move(emails);
    contact->Phones = std::move(phones);
    return contact;
  }
  // A member whose account waits on a code written by another client.
  Member PendingMember(const std::string& email, const std::optional<std::string>& code) {
    // The password is "secret" in either case, so a test can tell whether Send replaced it.
    // Without a code the temporary password is left as NewMember made it.
    auto member = NewMember(email, "secret", S::Pending);
    if (code) {
      // The smallest iteration count keeps the hashing cheap; the tests need a verifier that
      // matches the code, not a costly one.
      member.account->SetTemporaryPassword(PasswordVerifier::Create(*code, PasswordVerifier::MinIterations));
      // The write has to reach the service before the sending client reads the account, otherwise
      // that client could find no outstanding code.
      EXPECT_TRUE(Wait(writer.WaitUntilFinished()).empty());
    }
    return member;
  }
  // A pending request from one role to another, as another device sent it.
  void Requested(const Member& from, const Member& to) {
    auto request = Request(from.role->MemberRoleID(), to.role->MemberRoleID());
    // Set before the insert, so the row is stored as Sent straight away and needs no second write.
    request->SetStatus(S::Sent);
    Wait(writer.Insert(request));
    // Writes the index row on the requester's side alone; the receiver's in-list stays without
    // one. The acceptance test therefore shows that the requester's out-list and the request row
    // are enough to recognise an earlier request. The insert is awaited first because the index
    // row carries the request's row id.
    Wait(from.role->MemRequestedConnectionOutList()->Add(
        DbMemRequestedConnectionOut::Create(request->RowID(), S::Sent)));
    EXPECT_TRUE(Wait(writer.WaitUntilFinished()).empty());
  }
  // Drains the sending client's queued writes and expects no failures among them. Call it after
  // Send and before reading back through another client, or the index rows may not be stored yet.
  void Finish() { EXPECT_TRUE(Run(database->Client()->WaitUntilFinished()).empty()); }

  // Position of the first request that `pick` matches (the count when none does).
  [[nodiscard]] std::size_t First(const std::function<bool(const HttpRequest&)>& pick) const {
    // The local copy gives both iterators one container and a fixed snapshot, even if more
    // requests are recorded meanwhile. Since a missing match yields the count, "greater than"
    // checks also pass when nothing matches, while "less than" checks fail.
    const auto requests = transport->Requests();
    return static_cast<std::size_t>(std::find_if(requests.begin(), requests.end(), pick) - requests.begin());
  }
  [[nodiscard]] std::size_t Count(const std::function<bool(const HttpRequest&)>& pick) const {
    const auto requests = transport->Requests();
    return static_cast<std::size_t>(std::count_if(requests.begin(), requests.end(), pick));
  }

  // "TypeName: message" of what the task throws ("" when it succeeds).
  template <typename T>
  std::string FailureOf(Platform::Task<T> task) {
    // Catches Platform::Exception and what derives from it; another kind of exception passes
    // through and fails the test instead of being turned into text.
    try {
      Run(std::move(task));
    } catch (const Platform::Exception& e) {
      // Gives for example "ArgumentException: The e-mail has no receiver address.", so a single
      // comparison checks both the type and the message.
      return std::string(e.TypeName()) + ": " + e.Message();
    }
    return "";
  }
};

// The active index rows of a role's list as another client reads them: {pending key, status}.
template <typename TIndex>
std::vector<std::pair<std::int64_t, S>> Index(const std::shared_ptr<Client::DbList<TIndex>>& list) {
  // Rows that are not active are left out, and the order is the one the list returns. The callers
  // expect at most one row, so they do not depend on that order.
  std::vector<std::pair<std::int64_t, S>> rows;
  for (const auto& row : Wait(list->TypedGetActive())) rows.emplace_back(row->PendID(), row->Status());
  return rows;
}

TEST_F(SendConnectionService, RequestToAnActiveMemberIsInsertedWithItsIndexRowsAndMailsNobody) {
  const auto sam = NewMember("sam@example.org");
  const auto lind = NewMember("lind@example.org");
  const auto request = Request(sam.role->MemberRoleID(), lind.role->MemberRoleID());
  // Drops the requests made while preparing the members, so the positions and counts below belong
  // to Send.
  transport->Clear();
  // The window is a second wider at both ends, so a date stored in whole seconds still falls
  // inside: a send at 5.7 s stored as 5 s is later than the lower bound of 4.7 s.
  const auto before = Platform::DateTime::Now().AddSeconds(-1);

  EXPECT_EQ(Run(members->Send(request)), ReceiverTypes::NoneInvited);
  Finish();
  const auto after = Platform::DateTime::Now().AddSeconds(1);

  EXPECT_EQ(Count(IsEmail), 0u);
  EXPECT_TRUE(LoggedEmails().empty());
  // Nothing was written before the insert: the statuses and the date travelled in it.
  const auto insert = First([](const HttpRequest& r) { return IsInsert(r, DbRequestedConnectionsMaster::Abbr); });
  // First returns the request count when no insert was recorded; stopping here keeps the order
  // check below from comparing against that value.
  ASSERT_LT(insert, transport->Requests().size());
  // Also holds when there is no PATCH at all, as First then returns the count, which is greater
  // than the insert's position.
  EXPECT_GT(First(IsUpdate), insert);
  // The trailing slash limits the match to paths below the request table, that is, to updates of
  // existing rows there.
  const auto updatesOfRow = Count([&](const HttpRequest& r) {
    return IsUpdate(r) && r.Path.starts_with("database/" + std::string(DbRequestedConnectionsMaster::Abbr) + "/");
  });
  EXPECT_EQ(updatesOfRow, 0u);

  Client::KelvoraClient reader(BaseUrl());
  const auto stored = Wait(reader.GetRow<DbRequestedConnectionsMaster>(request->RowID(), false));
  EXPECT_EQ(stored->Status(), S::Sent);
  EXPECT_EQ(stored->RequesteeStatus(), S::Sent);
  EXPECT_EQ(stored->RequesterStatus(), S::Sent);
  EXPECT_EQ(stored->RequesteeMRID(), lind.role->MemberRoleID());
  EXPECT_GE(stored->DateRequested(), before);
  EXPECT_LE(stored->DateRequested(), after);
  const auto lindRead = Wait(reader.GetRow<DbMemberRoleMaster>(lind.role->MemberRoleID()));
  const auto samRead = Wait(reader.GetRow<DbMemberRoleMaster>(sam.role->MemberRoleID()));
  using Rows = std::vector<std::pair<std::int64_t, S>>;
  EXPECT_EQ(Index(lindRead->MemRequestedConnectionInList()), (Rows{{request->RowID(), S::Sent}}));
  EXPECT_EQ(Index(samRead->MemRequestedConnectionOutList()), (Rows{{request->RowID(), S::Sent}}));
  // The receiver gets an in-row and the requester an out-row; this catches an index row written to
  // the wrong list of the receiver.
  EXPECT_TRUE(Index(lindRead->MemRequestedConnectionOutList()).empty());
}

// The receiver's account decides the invitation: an Active one gets none; a Pending one still
// waiting on a code gets a fresh code that alone signs in; any other that is not Active is
// invited without a code and keeps what it has.
TEST_F(SendConnectionService, ReceiversAccountDecidesTheInvitationAndItsCode) {
  const auto sam = NewMember("sam@example.org");
  struct Case {
    const char* name;
    S status;
    std::optional<std::string> oldCode;
    ReceiverTypes answer;
    bool freshCode;
  };
  const Case cases[] = {
      {"active", S::Active, std::nullopt, ReceiverTypes::NoneInvited, false},
      {"pending with an outstanding code", S::Pending, "OLD22.CODE3", ReceiverTypes::FirstInvited, true},
      {"pending without a code", S::Pending, std::nullopt, ReceiverTypes::FirstInvited, false},
  };
  // Makes the addresses differ (receiver0, receiver1, receiver2), because the three cases run
  // against the same service and their accounts stay there.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string email = "receiver" + std::to_string(n++) + "@example.org";
    const auto to = c.status == S::Active ? NewMember(email) : PendingMember(email, c.oldCode);
    Client::KelvoraClient reader(BaseUrl());
    const auto was = Wait(reader.GetRow<DbMemberData>(to.account->RowID(), false));
    // The log keeps the mails of earlier cases, so what counts is the difference: no new mail for
    // the active receiver, exactly one for the others.
    const auto mailsBefore = LoggedEmails().size();

    EXPECT_EQ(Run(members->Send(Request(sam.role->MemberRoleID(), to.role->MemberRoleID()))), c.answer);
    Finish();

    const auto mails = LoggedEmails();
    const auto now = Wait(reader.GetRow<DbMemberData>(to.account->RowID(), false));
    // With no invitation there is no mail to inspect; it is enough that the log did not grow and
    // the password hash is unchanged.
    if (c.answer == ReceiverTypes::NoneInvited) {
      EXPECT_EQ(mails.size(), mailsBefore);
      EXPECT_EQ(now->PasswordHash(), was->PasswordHash());
      continue;
    }
    // An assertion rather than an expectation, because back() below needs at least one mail and
    // must return the one from this case.
    ASSERT_EQ(mails.size(), mailsBefore + 1);
    const auto& mail = mails.back();
    EXPECT_EQ(mail["type"], kRequestInvite);
    EXPECT_EQ(mail["toAddresses"], Json::array({email}));
    const std::string code = mail["data"]["TempPass"];
    // The mailed code has to verify, while the outstanding code and "secret" must both stop
    // working. Dereferencing oldCode is fine here because the one case with freshCode set also has
    // an old code.
    if (c.freshCode) {
      EXPECT_THAT(code, MatchesRegex(kCodePattern));
      EXPECT_TRUE(now->CheckPassword(code));
      EXPECT_FALSE(now->CheckPassword(*c.oldCode));
      EXPECT_FALSE(now->CheckPassword("secret"));
      EXPECT_NE(now->TemporaryPassword(), was->TemporaryPassword());
    } else {
      // The invitation still goes out but carries an empty code, and neither stored verifier may
      // change, so the member's own password keeps working.
      EXPECT_EQ(code, "");
      EXPECT_EQ(now->PasswordHash(), was->PasswordHash());
      EXPECT_EQ(now->TemporaryPassword(), was->TemporaryPassword());
      EXPECT_TRUE(now->CheckPassword("secret"));
    }
  }
}

TEST_F(SendConnectionService, ContactBecomesAPendingMemberWhoseMailedCodeSignsIn) {
  const auto sam = NewMember("sam@example.org");
  // Two addresses and two phone numbers, of which the new role is expected to get the first of
  // each. The mixed case shows that the address is stored and mailed in lower case.
  const auto contact = Contact("Nia", "Oak", {"Nia.Oak@Example.org", "other@example.org"},
                               {PhoneNum::Parse("+1 (555) 123-4567"), PhoneNum::Parse("555 987 6543")});
  // Kept separately because Send overwrites the request's requestee with the new member's role id,
  // and the temporary id is still needed to look the contact up afterwards.
  const auto tempID = contact->TempMemberRoleID();
  const auto request = Request(sam.role->MemberRoleID(), tempID);
  transport->Clear();

  EXPECT_EQ(Run(members->Send(request)), ReceiverTypes::FirstInvited);
  Finish();

  const auto newID = request->RequesteeMRID();
  EXPECT_GT(newID, 0);
  // Once the contact has become a member its temporary id no longer resolves, so a second send
  // cannot turn it into another account.
  EXPECT_EQ(members->GetContactFromTempID(tempID), nullptr);
  // The new id went out in the insert; the row was not rewritten afterwards.
  EXPECT_EQ(Count([](const HttpRequest& r) {
              return IsUpdate(r) &&
                     r.Path.starts_with("database/" + std::string(DbRequestedConnectionsMaster::Abbr) + "/");
            }),
            0u);

  Client::KelvoraClient reader(BaseUrl());
  EXPECT_EQ(Wait(reader.GetRow<DbRequestedConnectionsMaster>(request->RowID()))->RequesteeMRID(), newID);
  // The account id is derived from the role id through GetMember; the role is the account's first,
  // hence index 0 and a role quantity of 1.
  const auto account = Wait(reader.GetRow<DbMemberData>(DbMemberRoleMaster::GetMember(newID), false));
  EXPECT_EQ(account->Status(), S::Pending);
  EXPECT_EQ(account->RoleQuantity(), 1);
  const auto role = Wait(reader.GetRow<DbMemberRoleMaster>(newID));
  EXPECT_EQ(role->GetRoleIndex(), 0);
  EXPECT_EQ(role->Status(), S::Active);
  EXPECT_EQ(role->Email(), "nia.oak@example.org");
  EXPECT_EQ(role->FirstName(), "Nia");
  EXPECT_EQ(role->LastName(), "Oak");
  const auto emailRows = Wait(role->MemberEmailsList()->TypedGetActive());
  ASSERT_EQ(emailRows.size(), 1u);
  EXPECT_EQ(emailRows[0]->Email(), "nia.oak@example.org");
  const auto phones = Wait(role->MemberPhonesList()->TypedGetActive());
  ASSERT_EQ(phones.size(), 1u);
  EXPECT_TRUE(PhoneNum::Parse("+1 (555) 123-4567") == phones[0]);
  using Rows = std::vector<std::pair<std::int64_t, S>>;
  EXPECT_EQ(Index(role->MemRequestedConnectionInList()), (Rows{{request->RowID(), S::Sent}}));

  const auto mails = LoggedEmails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0]["type"], kRequestInvite);
  EXPECT_EQ(mails[0]["toAddresses"], Json::array({"nia.oak@example.org"}));
  const std::string code = mails[0]["data"]["TempPass"];
  EXPECT_THAT(code, MatchesRegex(kCodePattern));
  // Only verifiers are stored; both sign in with the code.
  for (const auto& stored : {account->PasswordHash(), account->TemporaryPassword()}) {
    // Asserted because the next line dereferences the optional.
    ASSERT_TRUE(stored.has_value());
    // Searches for the code anywhere in the stored string, so a verifier that merely embeds the
    // plain code would fail as well.
    EXPECT_EQ(stored->find(code), std::string::npos);
  }
  EXPECT_TRUE(PasswordVerifier::Verify(account->TemporaryPassword(), code));

  // The sending client signs out and then uses the mailed code just as the invited person would.
  // The new account is still Pending, and the sign-in ends on the profile screen.
  members->SignOut();
  Run(members->SignIn("nia.oak@example.org", code, false));
  Settle();
  EXPECT_EQ(Shown(), ScreenName::SetProfileInfo);
}

TEST_F(SendConnectionService, SuggestionBetweenTwoContactsMakesTheFirstMemberFirstAndInvitesBoth) {
  const auto sam = NewMember("sam@example.org");
  const auto first = Contact("Ola", "Ek", {"ola@example.org"}, {PhoneNum::Parse("555 123 4567")});
  const auto second = Contact("Per", "Lund", {"per@example.org"});  // no phone
  const auto suggestion = Suggestion(sam.role->MemberRoleID(), first->TempMemberRoleID(), second->TempMemberRoleID());

  // The answer is a set of flags, one for each invited suggestee, so both bits are expected
  // together.
  EXPECT_EQ(Run(members->Send(suggestion)), ReceiverTypes::FirstInvited | ReceiverTypes::SecondInvited);
  Finish();

  const auto id1 = suggestion->Suggestee1MRID();
  const auto id2 = suggestion->Suggestee2MRID();
  ASSERT_GT(id1, 0);
  // Relies on account ids growing in order of creation: the smaller id belongs to the account made
  // first.
  EXPECT_LT(DbMemberRoleMaster::GetMember(id1), DbMemberRoleMaster::GetMember(id2));  // suggestee 1 made first

  Client::KelvoraClient reader(BaseUrl());
  const auto stored = Wait(reader.GetRow<DbSuggestedConnectionsMaster>(suggestion->RowID()));
  EXPECT_EQ(stored->Status(), S::Sent);
  EXPECT_EQ(stored->SuggesterStatus(), S::Sent);
  EXPECT_EQ(stored->Suggestee1Status(), S::Sent);
  EXPECT_EQ(stored->Suggestee2Status(), S::Sent);
  EXPECT_EQ(stored->Suggestee1MRID(), id1);
  EXPECT_EQ(stored->Suggestee2MRID(), id2);
  using Rows = std::vector<std::pair<std::int64_t, S>>;
  // One expected value serves three lists: the in-lists of both suggestees and the out-list of the
  // suggester.
  const Rows sent{{suggestion->RowID(), S::Sent}};
  const auto role1 = Wait(reader.GetRow<DbMemberRoleMaster>(id1));
  const auto role2 = Wait(reader.GetRow<DbMemberRoleMaster>(id2));
  EXPECT_EQ(Index(role1->MemSuggestedConnectionInList()), sent);
  EXPECT_EQ(Index(role2->MemSuggestedConnectionInList()), sent);
  EXPECT_EQ(Index(Wait(reader.GetRow<DbMemberRoleMaster>(sam.role->MemberRoleID()))->MemSuggestedConnectionOutList()),
            sent);
  EXPECT_EQ(Wait(role1->MemberPhonesList()->TypedGetActive()).size(), 1u);
  // GetAll instead of the active rows, so even an inactive phone row made for a contact without a
  // number would fail.
  EXPECT_TRUE(Wait(role2->MemberPhonesList()->GetAll()).empty());

  const auto mails = LoggedEmails();
  ASSERT_EQ(mails.size(), 2u);
  EXPECT_EQ(mails[0]["type"], kSuggestionInvite);
  EXPECT_EQ(mails[0]["toAddresses"], Json::array({"ola@example.org"}));
  // The invitation names the other suggestee, not the receiver: Ola's mail says "Per Lund" and
  // Per's says "Ola Ek".
  EXPECT_EQ(mails[0]["data"]["OtherName"], "Per Lund");
  EXPECT_EQ(mails[1]["toAddresses"], Json::array({"per@example.org"}));
  EXPECT_EQ(mails[1]["data"]["OtherName"], "Ola Ek");
  // The two accounts must get different codes, otherwise one invited person could sign in as the
  // other.
  EXPECT_NE(mails[0]["data"]["TempPass"], mails[1]["data"]["TempPass"]);
}

// A suggestee who already asked the other accepts right after the insert, before any mail;
// suggestee 1 is asked first, and only one of them accepts.
TEST_F(SendConnectionService, SuggesteeWhoAlreadyRequestedTheOtherAcceptsAtOnce) {
  const auto sam = NewMember("sam@example.org");
  struct Case {
    const char* name;
    bool firstAsked;
    bool secondAsked;
    S first;
    S second;
  };
  // Where both asked, suggestee 1 accepts and suggestee 2 stays Sent, although an earlier request
  // from suggestee 2 exists as well.
  const Case cases[] = {
      {"suggestee 1 asked", true, false, S::AcceptedWaiting, S::Sent},
      {"suggestee 2 asked", false, true, S::Sent, S::AcceptedWaiting},
      {"both asked", true, true, S::AcceptedWaiting, S::Sent},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both addresses of a case use the same number, as n is raised after the second: a0 with b0,
    // then a1 with b1.
    const auto a = NewMember("a" + std::to_string(n) + "@example.org");
    // Suggestee 2 is still pending, so an invitation follows the acceptance.
    const auto b = PendingMember("b" + std::to_string(n++) + "@example.org", "WAIT2.CODE3");
    if (c.firstAsked) Requested(a, b);
    if (c.secondAsked) Requested(b, a);
    const auto suggestion = Suggestion(sam.role->MemberRoleID(), a.role->MemberRoleID(), b.role->MemberRoleID());
    // Cleared after the earlier requests are in place, so the searches below see the traffic of
    // this Send and not the preparation.
    transport->Clear();

    // Suggestee 1 is Active and gets no mail, so the second flag stands alone whichever of the two
    // accepted.
    EXPECT_EQ(Run(members->Send(suggestion)), ReceiverTypes::SecondInvited);
    Finish();

    Client::KelvoraClient reader(BaseUrl());
    const auto stored = Wait(reader.GetRow<DbSuggestedConnectionsMaster>(suggestion->RowID()));
    EXPECT_EQ(stored->Suggestee1Status(), c.first);
    EXPECT_EQ(stored->Suggestee2Status(), c.second);
    // A response date must accompany the acceptance and must be absent for the suggestee who has
    // not answered.
    EXPECT_EQ(stored->Suggestee1ResponseDate().has_value(), c.first == S::AcceptedWaiting);
    EXPECT_EQ(stored->Suggestee2ResponseDate().has_value(), c.second == S::AcceptedWaiting);
    // Picks the status column of whoever is expected to accept; in the "both asked" case that is
    // suggestee1Status.
    const char* column = c.first == S::AcceptedWaiting ? "suggestee1Status" : "suggestee2Status";
    const auto accepted = First([&](const HttpRequest& r) {
      return IsUpdate(r) && r.Body.find(column) != std::string::npos &&
             r.Path.starts_with("database/" + std::string(DbSuggestedConnectionsMaster::Abbr) + "/");
    });
    EXPECT_GT(accepted, First([](const HttpRequest& r) { return IsInsert(r, DbSuggestedConnectionsMaster::Abbr); }));
    // This also proves that the acceptance was sent: without such a PATCH `accepted` would equal
    // the request count, and no mail position can be greater than that.
    EXPECT_LT(accepted, First(IsEmail));
    EXPECT_EQ(Count(IsEmail), 1u);
  }
}

// A receiver that cannot be invited is refused before anything is made; a failure after the
// insert leaves the row and its index rows.
// A send to a contact that fails after the contact's account was written, at its role's
// permission set or at the role itself: the retry completes that account (with the set written
// the first time) and sends the request; no second account, no set without its role.
TEST_F(SendConnectionService, ARetryAfterAFailedMemberInsertCompletesTheFirstMember) {
  struct Case {
    const char* name;
    const char* heldInsert;  // the insert that goes through; the next one is refused
  };
  // The account, the permission set and the role are inserted in that order. Holding "database/md"
  // lets the account through and refuses the set; holding "database/pm" lets account and set
  // through and refuses the role.
  const Case cases[] = {
      {"the permission set refused", "database/md"},
      {"the role refused", "database/pm"},
  };
  const auto sam = NewMember("sam@example.org");
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto address = "kim" + std::to_string(n++) + "@example.org";
    const auto contact = Contact("Kim", "Lee", {address});
    const auto tempID = contact->TempMemberRoleID();
    const auto request = Request(sam.role->MemberRoleID(), tempID);
    const auto accountsBefore = Wait(writer.SearchRows<DbMemberData>()).size();
    // Sorted because set_difference below needs both of its ranges in ascending order.
    const auto setIDs = [this] {
      std::vector<std::int64_t> ids;
      for (const auto& set : Wait(writer.SearchRows<DbPermissionsMaster>())) ids.push_back(set->RowID());
      std::sort(ids.begin(), ids.end());
      return ids;
    };
    const auto setsBefore = setIDs();
    const auto mailsBefore = LoggedEmails().size();

    const std::string held = c.heldInsert;
    // The order of these steps aims the failure. Send runs until the chosen insert is held, the
    // 503 is armed while it waits, and the release lets it through so that the following request
    // fails. Arming the failure earlier would hit whichever request came first.
    transport->Hold([held](const HttpRequest& r) { return r.Method == "POST" && r.Path == held; });
    // Not awaited yet: the task cannot finish while its insert is held, so waiting here would
    // block the test.
    auto sending = members->Send(request);
    ASSERT_TRUE(transport->WaitHeld(1));
    transport->FailNext(503);
    transport->Release();
    EXPECT_NE(FailureOf(std::move(sending)), "");
    // The failed attempt must leave the request with its temporary id and the contact still
    // registered, because the retry sends this same object and has to find the contact again.
    EXPECT_EQ(request->RequesteeMRID(), tempID);
    EXPECT_EQ(members->GetContactFromTempID(tempID), contact);

    EXPECT_EQ(Run(members->Send(request)), ReceiverTypes::FirstInvited);
    Finish();
    const auto newID = request->RequesteeMRID();
    ASSERT_GT(newID, 0);
    EXPECT_EQ(members->GetContactFromTempID(tempID), nullptr);
    const auto accounts = Wait(writer.SearchRows<DbMemberData>());
    // The account from the failed attempt is already stored, so a retry that made a new one would
    // raise the count by two.
    EXPECT_EQ(accounts.size(), accountsBefore + 1) << "one account for the contact";
    std::vector<std::int64_t> newSets;
    // Leaves the permission sets added since the start of this case. Comparing them with a
    // one-element vector checks number and identity at once: a set left behind by the first
    // attempt would appear as a second id.
    std::ranges::set_difference(setIDs(), setsBefore, std::back_inserter(newSets));
    Client::KelvoraClient reader(BaseUrl());
    const auto role = Wait(reader.GetRow<DbMemberRoleMaster>(newID));
    EXPECT_EQ(newSets, std::vector<std::int64_t>{role->PermissionsID()}) << "one permission set, its role's";
    EXPECT_EQ(role->Email(), address);
    EXPECT_EQ(Wait(reader.GetRow<DbMemberData>(DbMemberRoleMaster::GetMember(newID), false))->Status(), S::Pending);
    EXPECT_EQ(Wait(reader.GetRow<DbRequestedConnectionsMaster>(request->RowID()))->RequesteeMRID(), newID);
    const auto mails = LoggedEmails();
    // One mail over both attempts: the failed send must not have mailed anything.
    ASSERT_EQ(mails.size(), mailsBefore + 1);
    EXPECT_EQ(mails.back()["toAddresses"], Json::array({address}));
  }
}

TEST_F(SendConnectionService, RefusedContactsMakeNothingAndLaterFailuresKeepTheRow) {
  const auto sam = NewMember("sam@example.org");
  // A valid contact that is sent along in the last case only. Its lookup after every case shows
  // that it was not turned into a member by a send that was refused.
  const auto fine = Contact("Ola", "Ek", {"ola@example.org"});
  struct Case {
    const char* name;
    std::vector<std::string> emails;
    bool asSecondSuggestee;
  };
  // The display name and line break cases contain a usable address, yet the whole string is
  // refused instead of the address being picked out of it.
  const Case cases[] = {
      {"no address", {}, false},
      {"an empty address", {""}, false},
      {"not an address", {"ola at example"}, false},
      {"a display name", {"Ola <ola@example.org>"}, false},
      {"a line break", {"ola@example.org\r\nBcc: eve@example.org"}, false},
      {"suggestee 2 refused, suggestee 1 a valid contact", {"nope"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto refused = Contact("Bad", "Mail", c.emails);
    const auto id = refused->TempMemberRoleID();
    transport->Clear();
    const std::string failure =
        c.asSecondSuggestee
            ? FailureOf(members->Send(Suggestion(sam.role->MemberRoleID(), fine->TempMemberRoleID(), id)))
            : FailureOf(members->Send(Request(sam.role->MemberRoleID(), id)));
    // The message carries the temporary id of the refused contact; in the last case that is
    // suggestee 2's id, not that of the valid suggestee 1.
    EXPECT_EQ(failure, "ArgumentException: The contact " + std::to_string(id) +
                           " has no e-mail address an invitation can be sent to.");
    // Not a single request may leave, so both suggestees have to be checked before the first of
    // them is made a member.
    EXPECT_TRUE(transport->Requests().empty());
    EXPECT_TRUE(LoggedEmails().empty());
    EXPECT_NE(members->GetContactFromTempID(id), nullptr);
    EXPECT_NE(members->GetContactFromTempID(fine->TempMemberRoleID()), nullptr);
  }

  // A Pending receiver without an address: the invitation fails after the insert.
  const auto noMail = PendingMember("nomail@example.org", std::nullopt);
  // The address is removed from the role after the member is made, and the write is flushed so
  // that the sending client reads a role without one.
  noMail.role->SetEmail(std::nullopt);
  EXPECT_TRUE(Wait(writer.WaitUntilFinished()).empty());
  const auto request = Request(sam.role->MemberRoleID(), noMail.role->MemberRoleID());
  // Unlike a contact, an existing member without an address is not refused beforehand; the error
  // comes from the mail step, when the row is already stored.
  EXPECT_EQ(FailureOf(members->Send(request)), "ArgumentException: The e-mail has no receiver address.");
  // Send failed, but its queued writes must still complete without errors, so the request and its
  // index row can be read back below.
  Finish();
  Client::KelvoraClient reader(BaseUrl());
  EXPECT_EQ(Wait(reader.GetRow<DbRequestedConnectionsMaster>(request->RowID()))->Status(), S::Sent);
  using Rows = std::vector<std::pair<std::int64_t, S>>;
  EXPECT_EQ(Index(Wait(reader.GetRow<DbMemberRoleMaster>(noMail.role->MemberRoleID()))->MemRequestedConnectionInList()),
            (Rows{{request->RowID(), S::Sent}}));
}

}  // namespace
}  // namespace Kelvora::App::Testing
