// The records that carry connection state and connection wording: the sending message read from
// a catalogue field's JSON value, the display maps, a search result's organisation flag, and
// the lines of an address-book contact.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App/Data/ConnectionDisplayInfo.h"
#include "Kelvora.App/Data/ConnectionStatusData.h"
#include "Kelvora.App/Data/ConnectionType.h"
#include "Kelvora.App/Data/DeviceContact.h"
#include "Kelvora.App/Data/PendConnDisplayInfo.h"
#include "Kelvora.App/Data/PhoneNum.h"
#include "Kelvora.App/Data/ResultWithConnection.h"
#include "Kelvora.App/Data/SendDisplayInfo.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.Client/DbRowColumns.h"
#include "Kelvora.Client/Tables/DbFieldMaster.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Platform/Core/Exceptions.h"
#include "tests/Kelvora.App/AppTestSupport.h"

namespace Kelvora::App::Data {
namespace {

using Client::Tables::DbMemberRoleMaster;
using ::testing::ElementsAre;
using Testing::FieldRow;
using ::testing::HasSubstr;

// Checks how connection wording and connection state are read from JSON and turned into what the
// app shows. Most tests build a value as JSON, wrap it in a catalogue row with FromField and
// compare the typed record that comes back; the others construct the record directly. The fixture
// inherits a log recorder, so a test can also check which warnings its reads and formatting
// raised. Tables of cases run in a loop inside one test, so they share that recorder and the row
// must say which case failed.
class ConnectionRecords : public Testing::AppTest {
 protected:
  template <typename T>
  static T FromField(const nlohmann::json& value) {
    // The column holds JSON as text, not as a nested object, so the value is dumped first and
    // GetJsonValue parses it again into T.
    return FieldRow({{"name", "Texts"}, {"jsonValue", value.dump()}})->GetJsonValue<T>();
  }
};

TEST_F(ConnectionRecords, SendingMessageTakesTheSingleTextForOneAndThePluralOtherwise) {
  // The catalogue's writers use any case for the member names.
  const auto texts = FromField<SendDisplayInfo>({{"MessageTitle", "Sent!"},
                                                 {"SINGLEMESSAGE", "Your {0} is on its way."},
                                                 {"pluralmessage", "Your {0}s are on their way."},
                                                 {"Names", {{"request", "request"}, {"Suggestion", "suggestion"}}}});
  EXPECT_EQ(texts.MessageTitle(), "Sent!");
  struct Case {
    PendConnectionType type;
    int sent;
    const char* expected;
  };
  // Only a count of exactly 1 takes the single text; 0 goes with 2 to the plural one. The noun
  // replaces {0} unchanged, and the plural s belongs to the text: "Your {0}s" with "request" gives
  // "Your requests".
  for (const Case& c : {Case{PendConnectionType::Request, 1, "Your request is on its way."},
                        Case{PendConnectionType::Request, 2, "Your requests are on their way."},
                        Case{PendConnectionType::Request, 0, "Your requests are on their way."},
                        Case{PendConnectionType::Suggestion, 1, "Your suggestion is on its way."}}) {
    EXPECT_EQ(texts.GetMessage(c.type, c.sent), c.expected) << c.sent;
  }
  EXPECT_TRUE(log.Warnings().empty());
}

TEST_F(ConnectionRecords, SendingMessageNeverFailsOnItsTextsButOnAMissingNoun) {
  const nlohmann::json names = {{"Invite", "invitation"}};
  struct Case {
    const char* name;
    nlohmann::json value;
    int sent;
    std::string expected;
    // A null pointer here means that the case must log no warning at all.
    const char* warning;  // part of the one warning, or none
  };
  // A missing text and a null one both give an empty message and a warning. A malformed text is
  // still shown: its {0} is filled in and the rest stays as written, so "{0} to {1}" becomes
  // "invitation to {1}". In the last case the doubled braces are escapes: "{{" gives "{", {0}
  // gives "invitation" and "}}" gives "}".
  const std::vector<Case> cases = {
      {"missing single message", {{"pluralMessage", "{0}s sent"}, {"names", names}}, 1, "", "no singleMessage text"},
      {"null plural message", {{"pluralMessage", nullptr}, {"names", names}}, 3, "", "no pluralMessage text"},
      {"unclosed brace",
       {{"singleMessage", "Your {0} is {sent"}, {"names", names}},
       1,
       "Your invitation is {sent",
       "\"Your {0} is {sent\" is malformed"},
      {"second placeholder",
       {{"singleMessage", "{0} to {1}"}, {"names", names}},
       1,
       "invitation to {1}",
       "is malformed"},
      {"stray closing brace",
       {{"singleMessage", "{0} sent}"}, {"names", names}},
       1,
       "invitation sent}",
       "is malformed"},
      {"escaped braces are fine",
       {{"singleMessage", "{{{0}}} sent"}, {"names", names}},
       1,
       "{invitation} sent",
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorder lives as long as the test, so without this the warning of an earlier case would
    // be counted in the next one. It has to come before the read, since the read and GetMessage
    // are both part of what is checked.
    log.Clear();
    EXPECT_EQ(FromField<SendDisplayInfo>(c.value).GetMessage(PendConnectionType::Invite, c.sent), c.expected);
    if (c.warning) {
      // ElementsAre with a single matcher also fixes the count: a second warning would fail the
      // case.
      EXPECT_THAT(log.Warnings(), ElementsAre(HasSubstr(c.warning)));
    } else {
      EXPECT_TRUE(log.Warnings().empty());
    }
  }

  // A kind without a noun fails as a dictionary does; so does the empty record of a field
  // without a JSON value, at first use.
  const auto texts = FromField<SendDisplayInfo>({{"singleMessage", "{0}"}, {"names", names}});
  // A try block rather than EXPECT_THROW, because the text of the exception is checked too: it
  // must name the missing key by its type name.
  try {
    (void)texts.GetMessage(PendConnectionType::Request, 1);
    ADD_FAILURE() << "no failure";
  } catch (const Platform::KeyNotFoundException& e) {
    EXPECT_EQ(e.Message(), "The given key 'Request' was not present in the dictionary.");
  }
  // Without a jsonValue column the read itself succeeds and gives a record with no title and no
  // nouns; only GetMessage throws.
  const auto empty = FieldRow({{"name", "Texts"}})->GetJsonValue<SendDisplayInfo>();
  EXPECT_EQ(empty.MessageTitle(), std::nullopt);
  EXPECT_THROW((void)empty.GetMessage(PendConnectionType::Invite, 1), Platform::KeyNotFoundException);
}

TEST_F(ConnectionRecords, DisplayMapsAreReadByTypeNameAndMayLackAType) {
  // The keys are matched to the enum names without regard to case, so "anytoorg" lands under
  // AnyToOrg.
  const auto byType = FromField<std::map<ConnectionType, ConnectionDisplayInfo>>(
      {{"MemberToMember", {{"title", "Connection"}, {"DisconnectTitle", "Disconnect"}}},
       {"anytoorg", {{"Title", "Organisation"}, {"successMessage", nullptr}}}});
  // Fatal on purpose, as the at() calls below would throw on a missing entry.
  ASSERT_EQ(byType.size(), 2U);
  EXPECT_EQ(byType.at(ConnectionType::MemberToMember).Title, "Connection");
  EXPECT_EQ(byType.at(ConnectionType::MemberToMember).DisconnectTitle, "Disconnect");
  EXPECT_EQ(byType.at(ConnectionType::MemberToMember).ConfirmMessage, std::nullopt);
  EXPECT_EQ(byType.at(ConnectionType::AnyToOrg).Title, "Organisation");
  EXPECT_FALSE(byType.contains(ConnectionType::AnyToGroup));

  // JSON object keys are text, so "158" has to be converted to the number 158 for the map.
  const auto pending = FromField<PendConnDisplayInfo>(
      {{"startReqIn", "{0} asks to connect"}, {"FeatureAdditions", {{"158", " on the project {0}"}}}});
  EXPECT_EQ(pending.StartReqIn, "{0} asks to connect");
  EXPECT_EQ(pending.TitleOrgIn, std::nullopt);
  EXPECT_EQ(pending.FeatureAdditions, (std::map<std::int64_t, std::string>{{158, " on the project {0}"}}));
}

TEST_F(ConnectionRecords, StatesCountAsConnectedAboveAPendingOne) {
  const ConnectionStatusData fresh;
  EXPECT_EQ(fresh.Status, ConnectionStatus::None);
  EXPECT_FALSE(fresh.Requested || fresh.Suggested || fresh.DbConnection);
  EXPECT_FALSE(Extensions::IsConnected(ConnectionStatus::None));
  EXPECT_FALSE(Extensions::IsConnected(ConnectionStatus::Pending));
  EXPECT_TRUE(Extensions::IsConnected(ConnectionStatus::Connected));
  // Favorite counts as connected as well, so a test for equality with Connected would not be
  // enough.
  EXPECT_TRUE(Extensions::IsConnected(ConnectionStatus::Favorite));
}

TEST_F(ConnectionRecords, AResultIsAnOrganisationWhenItsRecordHasAnOrganisationName) {
  struct Case {
    const char* name;
    std::optional<nlohmann::json> orgName;  // none: the record lacks the column
    bool org;
  };
  for (const Case& c : {Case{"missing column", std::nullopt, false}, Case{"null", nlohmann::json(nullptr), false},
                        Case{"empty text", nlohmann::json(""), false}, Case{"a name", nlohmann::json("Acme"), true}}) {
    nlohmann::json record = {{"memberRoleID", 4200}};  // role index 0: not looked at
    // This asks whether the case has a column at all, not whether its value is null: the "null"
    // case holds a JSON null, so its column is written with that value.
    if (c.orgName) record["orgName"] = *c.orgName;
    const ResultWithConnection result(4200, Client::DbRowColumns(record), nullptr);
    EXPECT_EQ(result.Org(), c.org) << c.name;
    EXPECT_EQ(result.ID(), 4200);
  }
}

TEST_F(ConnectionRecords, AContactHasItsNameItsLowerCasedAddressAndOneLinePerKind) {
  // Only the address is lower-cased; the names keep their case.
  const DeviceContact invited("Ana", "Berg", "Ana.Berg@Example.ORG");
  EXPECT_EQ(invited.Name(), "Ana Berg");
  EXPECT_THAT(invited.Emails, ElementsAre("ana.berg@example.org"));
  EXPECT_TRUE(invited.Phones.empty());
  EXPECT_EQ(invited.Photo, nullptr);
  // A contact without phones gets no phone line, and the last line also ends with a newline.
  EXPECT_EQ(invited.ToString(), "Name: Ana Berg\nEmail: ana.berg@example.org\n");

  struct Case {
    std::vector<PhoneNum> phones;
    std::vector<std::string> emails;
    const char* expected;
  };
  const PhoneNum home("1", "555", "1234567");
  const PhoneNum work("44", "207", "7654321");
  // One entry is written bare after a singular label; two are put in brackets after a plural
  // label, separated by a comma without a space. A number is a plus sign and its three parts run
  // together: "1", "555", "1234567" give +15551234567.
  for (const Case& c : {Case{{}, {}, "Name: Ana Berg\n"}, Case{{home}, {}, "Name: Ana Berg\nPhone: +15551234567\n"},
                        Case{{home, work},
                             {"a@x.org", "b@y.org"},
                             "Name: Ana Berg\nPhones: [+15551234567,+442077654321]\nEmails: [a@x.org,b@y.org]\n"}}) {
    DeviceContact contact;
    contact.FirstName = "Ana";
    contact.LastName = "Berg";
    contact.Phones = c.phones;
    contact.Emails = c.emails;
    EXPECT_EQ(contact.ToString(), c.expected);
  }
  // The space between the names is there even when both are empty.
  EXPECT_EQ(DeviceContact().Name(), " ");
}

}  // namespace
}  // namespace Kelvora::App::Data
