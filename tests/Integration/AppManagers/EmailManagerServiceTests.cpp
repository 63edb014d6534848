// The e-mail manager against the test service: the body of every kind as the service logged
// it (receivers, copies, every value), and the requests that must send nothing or fail once.
// Roles are written by another client and loaded by the member manager; the sphere graph is a
// small map of sphere rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App/Data/MeetConnection.h"
#include "Kelvora.App/Managers/Email/EmailManager.h"
#include "Kelvora.App/Managers/Member/MemberManager.h"
#include "Kelvora.Client/DbRow.h"
#include "Kelvora.Client/HttpTransport.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbRelationReputationCategories.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Kelvora.Client/Tables/DbSuggestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbTimeZoneMaster.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/DateTimeOffset.h"
#include "Platform/Core/Exceptions.h"
#include "tests/Integration/AppManagers/ManagerServiceTest.h"
#include "tests/Integration/AppManagers/ThreadNotingSpheres.h"
#include "tests/Kelvora.App/ShellTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::DbRow;
using Client::DbStatusMasterKeys;
using Client::ServiceTesting::Wait;
using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbRequestedConnectionsMaster;
using Client::Tables::DbSphereMaster;
using Client::Tables::DbSuggestedConnectionsMaster;
using Client::Tables::DbTimeZoneMaster;
using Json = nlohmann::json;
using Reason = Client::Tables::DbRelationReputationCategories::Keys;

// Drives the e-mail manager against the test service and compares each logged body, as JSON, with
// the one the fixture's helpers build. The fixture puts its managers in AppManager's static slots,
// and a separate client writes four roles that the member manager then reads back. Connections and
// meetings are built in memory and handed straight to the manager. The sphere manager's slot is
// left empty until a test fills it, because one test needs a send that comes before it. Failures
// are compared as text, and the transport's request list shows whether a mail was attempted at
// all.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

// "TypeName: message" of the task's failure ("" when it succeeds).
std::string FailureOf(Platform::Task<> task) {
  // The Platform handler stands first because only it can give a type name. Any other standard
  // exception gets the prefix "other: ", so it cannot pass for an expected Platform failure. The
  // caller makes the task before this function is entered, so an exception thrown while making it
  // is not turned into text here.
  try {
    Wait(std::move(task));
  } catch (const Platform::Exception& e) {
    return std::string(e.TypeName()) + ": " + e.Message();
  } catch (const std::exception& e) {
    return std::string("other: ") + e.what();
  }
  return "";
}

// One role as the other client writes it. The two optionals keep "not set" apart from an empty
// string, which matters for the nickname. The last two digits of the id are the role's index, so
// 1201 is index 1 and 1300 is index 0.
struct Person {
  std::int64_t id;
  const char* first;
  const char* last;
  std::optional<std::string> nickname;
  std::optional<std::string> org;
  const char* email;
};

class EmailManagerService : public ManagerServiceTest {
 protected:
  // The members are initialised before this body runs, so the four people are ready to insert. The
  // managers must be in AppManager's slots before a test sends anything. The sphere manager is
  // deliberately not installed here.
  EmailManagerService() : database(NewStart()), members(std::make_shared<AppManager::MemberManager>(database)) {
    AppManager::SetScreens(screens);
    AppManager::SetDatabase(database);
    AppManager::SetMembers(members);
    // The ids 10, 11 and 12 exist only as keys of the map; the rows themselves carry just a name.
    // A lookup therefore depends on the key the row is stored under.
    for (const auto& [id, name] :
         std::map<std::int64_t, std::string>{{10, "Design"}, {11, "Gardening"}, {12, "Makers"}}) {
      auto sphere = DbRow::Create<DbSphereMaster>(DbStatusMasterKeys::Active);
      sphere->SetName(name);
      graph[id] = sphere;
    }
    for (const auto& person : {sender, lind, cy, eck}) Insert(person);
  }

  // Waits for the service to take the role, so a later read through the member manager finds it.
  // The writer is a different client, so the app's client has to fetch the role.
  void Insert(const Person& person) {
    auto role = DbMemberRoleMaster::Create(writer, person.id, DbStatusMasterKeys::Active);
    role->SetFirstName(person.first);
    role->SetLastName(person.last);
    role->SetNickname(person.nickname);
    role->SetOrgName(person.org);
    role->SetEmail(person.email);
    role->SetPermissionsID(5);
    Wait(writer.Insert(role));
  }
  std::shared_ptr<DbMemberRoleMaster> Role(const Person& person) { return Wait(members->GetRole(person.id)); }

  // The graph's rows in the sphere manager's slot (a missing id fails as the graph's indexer
  // does); the spheres have no hashtags, so the sub-spheres are named.
  void UseGraph() {
    spheres->rows = graph;
    AppManager::SetSpheres(spheres);
  }

  // Serves requests, suggestions and meetings, which share these setters. The order of the spheres
  // matters: the first id becomes the main sphere and the rest become the hashtags text. {10, 11,
  // 12} gives the sphere "Design" and the hashtags "Gardening, Makers", while {11} gives
  // "Gardening" and an empty text.
  template <typename T>
  void Fill(T& connection, std::vector<std::int64_t> spheres) {
    connection.SetSenderID(sender.id);
    connection.SetWhyConnect("Let's build a garden");
    connection.SetAdditionalDetails("Met at the fair");
    connection.SetReason(static_cast<std::int32_t>(Reason::ArtsAndCulture));
    for (const auto id : spheres) connection.SphereList()->Add(id);
  }
  std::shared_ptr<DbRequestedConnectionsMaster> Request(std::vector<std::int64_t> spheres = {10, 11, 12}) {
    auto request = DbRow::Create<DbRequestedConnectionsMaster>(DbStatusMasterKeys::Active);
    Fill(*request, std::move(spheres));
    request->SetRequesteeMRID(lind.id);
    return request;
  }
  // Has two receiving parties, so the invitation depends on which of them is the receiver: Cy's
  // mail names "Eck Studio" as the other party and Eck's mail names "Cy Dahl".
  std::shared_ptr<DbSuggestedConnectionsMaster> Suggestion() {
    auto suggestion = DbRow::Create<DbSuggestedConnectionsMaster>(DbStatusMasterKeys::Active);
    Fill(*suggestion, {11});
    suggestion->SetSuggestee1MRID(cy.id);
    suggestion->SetSuggestee2MRID(eck.id);
    return suggestion;
  }
  std::shared_ptr<Data::MeetConnection> Meeting(std::optional<std::string> abbreviation) {
    auto meeting = std::make_shared<Data::MeetConnection>(Role(lind));
    Fill(*meeting, {10});
    Json zone = {{"rowID", 7}, {"iSOName", "America/New_York"}};
    // Without an abbreviation the key is left out altogether, which makes the mail fall back to
    // the zone's ISO name: "9:30 AM EST" becomes "9:30 AM America/New_York".
    if (abbreviation) zone["abbreviation"] = *abbreviation;
    auto row = DbRow::CreateForReading<DbTimeZoneMaster>();
    row->ReadJson(zone);
    row->OnDeserialization();
    meeting->SetTimeZone(row);
    // The offset is part of the value, so the expected date and time do not depend on the zone of
    // the machine that runs the test.
    meeting->SetDateTime(
        Platform::DateTimeOffset(Platform::DateTime(2027, 3, 1, 9, 30, 0), Platform::TimeSpan(-5, 0, 0)));
    meeting->SetLocation("Cafe Lumen");
    return meeting;
  }

  // The values every connection e-mail from the sender carries, with the receiver's short name.
  static Json ConnectionSet(const std::string& toName, const std::string& sphere, const std::string& hashtags) {
    return {{"AltEmail", "ana@example.org"},
            {"ToName", toName},
            {"FromName", "Annie"},
            {"FromFullName", "Ana Berg"},
            {"WhyConnect", "Let's build a garden"},
            {"Details", "Met at the fair"},
            {"Reason", "ArtsAndCulture"},
            {"Sphere", sphere},
            {"Hashtags", hashtags}};
  }
  // Takes the base values by value, so the merge leaves the caller's object alone. A key present
  // in both takes the value from the second.
  static Json With(Json values, const Json& more) {
    values.update(more);
    return values;
  }
  // A meeting with Lind on March 1, 2027 at 9:30 at -05:00, whatever the test's zone.
  static Json MeetingBody(const std::string& time) {
    return Body(6, "bo@example.org",
                With(ConnectionSet("Lind Works", "Design", ""),
                     {{"Date", "Monday, March 1, 2027"}, {"Time", time}, {"Location", "Cafe Lumen"}}));
  }
  // The braces around the receiver make a one-element array. An empty copy list becomes [], and
  // since the comparison is exact, the logged body must hold that empty list too; leaving the key
  // out would not match.
  static Json Body(int type, const char* to, Json data, std::vector<std::string> cc = {}) {
    return {{"type", type}, {"toAddresses", {to}}, {"ccAddresses", cc}, {"data", std::move(data)}};
  }
  // Counts what the transport was asked to send, whereas LoggedEmails shows what the service
  // logged. A request answered with an error appears here but not in the log, and role reads are
  // left out because their path differs.
  [[nodiscard]] std::size_t EmailRequests() const {
    std::size_t count = 0;
    for (const auto& request : transport->Requests()) count += request.Path == "sendemail" ? 1 : 0;
    return count;
  }

  // The sender with a nickname; an organisation role (index 1); a first role with an
  // organisation name, which does not count; an organisation role (index 2).
  const Person sender{1100, "Ana", "Berg", "Annie", std::nullopt, "ana@example.org"};
  const Person lind{1201, "Bo", "Lind", std::nullopt, "Lind Works", "bo@example.org"};
  // The nickname is empty, not absent, and must still count as none: the mail greets this role as
  // "Cy", not with an empty name.
  const Person cy{1300, "Cy", "Dahl", "", "Ignored Org", "cy@example.org"};
  const Person eck{1402, "Eva", "Eck", std::nullopt, "Eck Studio", "eck@example.org"};

  std::shared_ptr<AppManager> screens = std::make_shared<AppManager>();
  // Must stay declared before the member manager, which is constructed from it; members are
  // initialised in the order of declaration.
  std::shared_ptr<AppManager::DatabaseManager> database;
  std::shared_ptr<AppManager::MemberManager> members;
  std::map<std::int64_t, std::shared_ptr<DbSphereMaster>> graph;
  std::shared_ptr<FakeSphereManager> spheres = std::make_shared<FakeSphereManager>();
};

TEST_F(EmailManagerService, EachKindReachesTheServiceWithItsAddressesAndValues) {
  // The temporary stream is destroyed at the end of the statement, so the file is written and
  // closed before the next line loads it. The support address in it becomes the receiver of the
  // error mail.
  std::ofstream(DataPath() / "deployment.json") << R"({"SupportAddress":"support@kelvora.example"})";
  ASSERT_TRUE(Settings::LoadDeployment(DataPath() / "deployment.json"));
  UseGraph();
  AppManager::EmailManager emails;
  AppManager::EmailManager noGraph;
  const auto suggestion = Suggestion();
  auto sphereless = Request({});
  const auto sendMeeting = [&](std::optional<std::string> abbreviation) {
    const auto meeting = Meeting(std::move(abbreviation));
    return emails.SendMeetingEmail(meeting, meeting->ToRole());
  };

  // The send is a function, not a task, so that the mail starts inside the loop, after the log has
  // been counted. The connections and roles made within it are created then as well.
  struct Case {
    const char* name;
    std::function<Platform::Task<>()> send;
    Json body;
  };
  // The first argument of each body is the kind's number. The invitation method picks the kind
  // from the connection it is given: a request goes out as 3, and a suggestion goes out as 4 with
  // the other suggestee's name added.
  const std::vector<Case> cases = {
      {"password reset", [&] { return emails.SendPasswordRecovery("ana@example.org", "123.456", Role(sender)); },
       Body(0, "ana@example.org", {{"ToName", "Annie"}, {"TempPass", "123.456"}})},
      {"error", [&] { return emails.SendErrorEmail("Type: Exception\nDetails: boom"); },
       Body(1, "support@kelvora.example", {{"Details", "Type: Exception\nDetails: boom"}})},
      {"connection with a copy",
       [&] { return emails.SendConnectionEmail(Request(), Role(lind), std::vector<std::string>{"owner@example.org"}); },
       Body(2, "bo@example.org", ConnectionSet("Lind Works", "Design", "Gardening, Makers"), {"owner@example.org"})},
      {"connection without spheres and without copies",
       [&] { return noGraph.SendConnectionEmail(sphereless, Role(lind), std::vector<std::string>{}); },
       Body(2, "bo@example.org", ConnectionSet("Lind Works", "", ""))},
      {"request invite", [&] { return emails.SendInviteEmail(Request(), Role(lind), "321.654"); },
       Body(3, "bo@example.org",
            With(ConnectionSet("Lind Works", "Design", "Gardening, Makers"), {{"TempPass", "321.654"}}))},
      {"suggestion invite to suggestee 1", [&] { return emails.SendInviteEmail(suggestion, Role(cy), "111.222"); },
       Body(4, "cy@example.org",
            With(ConnectionSet("Cy", "Gardening", ""), {{"TempPass", "111.222"}, {"OtherName", "Eck Studio"}}))},
      {"suggestion invite to suggestee 2", [&] { return emails.SendInviteEmail(suggestion, Role(eck), "333.444"); },
       Body(4, "eck@example.org",
            With(ConnectionSet("Eck Studio", "Gardening", ""), {{"TempPass", "333.444"}, {"OtherName", "Cy Dahl"}}))},
      {"meeting in a zone with an abbreviation", [&] { return sendMeeting("EST"); }, MeetingBody("9:30 AM EST")},
      {"meeting in a zone without one", [&] { return sendMeeting(std::nullopt); },
       MeetingBody("9:30 AM America/New_York")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The log grows from case to case, so each send is measured against the count just before it.
    // It must add exactly one entry, and asserting that first means the last entry compared below
    // is this case's own.
    const auto before = LoggedEmails().size();
    ASSERT_EQ(FailureOf(c.send()), "");
    const auto logged = LoggedEmails();
    ASSERT_EQ(logged.size(), before + 1);
    EXPECT_EQ(logged.back(), c.body) << logged.back().dump(1);
  }
}

// The sphere graph belongs to the main thread: a connection e-mail started on a worker, as the
// project manager's invitation starts it, reads its main sphere and its sub-spheres there.
TEST_F(EmailManagerService, TheSphereGraphIsReadOnTheMainThreadOnly) {
  spheres->rows = graph;
  // Wraps the fake sphere manager, so the lookups still answer from the graph while the wrapper
  // counts them and notes those made away from the main thread.
  const auto noting = std::make_shared<ThreadNotingSpheres>(spheres);
  AppManager::SetSpheres(noting);
  AppManager::EmailManager emails;
  // The request and the receiver are made before the worker starts, so that only the sending
  // itself runs there.
  const auto request = Request();
  const auto receiver = Role(lind);
  EXPECT_EQ(FailureOf(Platform::Run(
                [&] { return emails.SendConnectionEmail(request, receiver, std::vector<std::string>{}); })),
            "");
  // One lookup for each sphere of the request: 10 for the main sphere, then 11 and 12 for the
  // hashtags. A count of zero off the main thread would mean little without this one, since it
  // would also hold if nothing had been looked up.
  EXPECT_EQ(noting->lookups.load(), 3);
  EXPECT_EQ(noting->offMainThread.load(), 0);
  ASSERT_EQ(LoggedEmails().size(), 1U);
  EXPECT_EQ(LoggedEmails()[0]["data"]["Hashtags"], "Gardening, Makers");
}

TEST_F(EmailManagerService, RefusedRequestsSendNothingAndAFailedOneIsNotRetried) {
  AppManager::EmailManager emails;
  // Before the sphere manager exists, a connection with a main sphere cannot be sent.
  EXPECT_EQ(FailureOf(emails.SendConnectionEmail(Request({10}), Role(lind), std::vector<std::string>{})),
            "InvalidOperationException: The sphere manager has not been created.");
  // From here on the graph is available, so the failures below have causes other than a missing
  // sphere manager. Moving this up would break the check above it.
  UseGraph();
  // Neither of these two receivers is written to the service. The address checks have to work on
  // the row that is handed to the manager, one with a line break in its address and one with no
  // address set.
  auto badReceiver = DbRow::Create<DbMemberRoleMaster>(DbStatusMasterKeys::Active);
  badReceiver->SetEmail("bo@example.org\r\nBcc: eve@example.org");
  auto noReceiver = DbRow::Create<DbMemberRoleMaster>(DbStatusMasterKeys::Active);
  auto unknownSender = Request();
  // No role was inserted under 9900, so reading the sender has to fail.
  unknownSender->SetSenderID(9900);
  auto undated = Meeting("EST");
  undated->SetDateTime(std::nullopt);
  // Shared by three cases, one for each forbidden mark: a line break in the receiver, a comma in a
  // copy address and a semicolon in the reset address.
  const std::string refused = "ArgumentException: An e-mail address must not hold a line break, \",\" or \";\".";
  const std::string noAddress = "ArgumentException: The e-mail has no receiver address.";

  struct Case {
    const char* name;
    std::function<Platform::Task<>()> send;
    std::string failure;
  };
  // A missing copy list is refused, while an empty one is valid and is used by several other
  // cases. One good copy address does not make up for an empty one beside it. For {77, 10} the
  // main sphere is 77, so having 10 in the graph does not help. The support mailbox case relies on
  // the deployment file being loaded only further down.
  const std::vector<Case> cases = {
      {"no copy list", [&] { return emails.SendConnectionEmail(Request(), Role(lind), std::nullopt); },
       "ArgumentNullException: Value cannot be null."},
      {"a sender the service lacks",
       [&] { return emails.SendConnectionEmail(unknownSender, Role(lind), std::vector<std::string>{}); },
       "KeyNotFoundException: A DbMemberRoleMaster with the given pKey was not found."},
      {"a receiver with a header line", [&] { return emails.SendInviteEmail(Request(), badReceiver, "1"); }, refused},
      {"a second mailbox among the copies",
       [&] { return emails.SendConnectionEmail(Request(), Role(lind), std::vector<std::string>{"a@b.c,d@e.f"}); },
       refused},
      {"a semicolon in the reset address",
       [&] { return emails.SendPasswordRecovery("a@b.c;d@e.f", "1", Role(sender)); }, refused},
      {"a receiver without an address", [&] { return emails.SendInviteEmail(Request(), noReceiver, "1"); }, noAddress},
      {"an empty copy address",
       [&] {
         return emails.SendConnectionEmail(Request(), Role(lind), std::vector<std::string>{"owner@example.org", ""});
       },
       "ArgumentException: The e-mail has an empty copy address."},
      {"no support mailbox configured", [&] { return emails.SendErrorEmail("report"); }, noAddress},
      {"a meeting without a date", [&] { return emails.SendMeetingEmail(undated, undated->ToRole()); },
       "InvalidOperationException: The meeting has no date and time."},
      {"a main sphere the graph lacks",
       [&] {
         return emails.SendConnectionEmail(Request({77, 10}), Role(lind), std::vector<std::string>{});
       },
       "KeyNotFoundException: The given key '77' was not present in the dictionary."},
  };
  // Each comparison is an expectation, not an assertion, so a wrong message in one case does not
  // keep the remaining cases from running.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FailureOf(c.send()), c.failure);
  }
  // Checked once for all the refusals, including the send before the graph was installed. The
  // cases do make other requests, such as role reads, which is why only the mail path is counted.
  EXPECT_EQ(EmailRequests(), 0U);
  EXPECT_TRUE(LoggedEmails().empty());

  // The same error mail was refused above for want of a receiver. With the support address loaded
  // it is valid, so the failure below can come only from the service's answer.
  std::ofstream(DataPath() / "deployment.json") << R"({"SupportAddress":"support@kelvora.example"})";
  ASSERT_TRUE(Settings::LoadDeployment(DataPath() / "deployment.json"));
  // Set immediately before the send, since it applies to the next request; a request in between
  // would use it up.
  transport->FailNext(500);
  try {
    Wait(emails.SendErrorEmail("report"));
    ADD_FAILURE() << "a 500 succeeded";
  } catch (const Client::HttpRequestException& e) {
    EXPECT_EQ(e.StatusCode(), std::optional<int>(500));
  }
  // A count of 1 shows that the mail was attempted and not repeated, since a retry would make it
  // 2. The log stays empty because the request was answered with the failure.
  EXPECT_EQ(EmailRequests(), 1U);
  EXPECT_TRUE(LoggedEmails().empty());
}

}  // namespace
}  // namespace Kelvora::App::Testing
