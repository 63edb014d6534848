// The meeting screen on the test service: the meeting's zone (the first active address's, else
// the device's) and its text at once and each minute on a pinned clock, the date rule with the
// zone's offset, the place and the completeness, and the e-mail that sending writes (no row).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App.Screens/LM/LMOneScreenScript.h"
#include "Kelvora.App/Data/MeetConnection.h"
#include "Kelvora.Client/Tables/DbMemberAddresses.h"
#include "Kelvora.Client/Tables/DbTimeZoneMaster.h"
#include "Platform/Core/DateTimeOffset.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Engine/Time.h"
#include "Platform/Testing/ZonePin.h"
#include "tests/Kelvora.App.Screens/ConnectionScreensTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::Tables::DbMemberAddresses;
using Platform::DateTime;
using Platform::DateTimeKind;
using Platform::DateTimeOffset;
using Platform::TimeSpan;
using Screens::LM::LMOneScreenScript;

[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

constexpr auto kMeet = ScreenName::LMOne;

class MeetingScreen : public ConnectionScreensTest {
 protected:
  MeetingScreen() {
    // In daylight saving time, with an abbreviation; and the same zone no longer active.
    Sql("INSERT INTO \"tzm\" (\"rowid\", \"isoname\", \"abbreviation\", \"dstactive\", \"utcoffset\", \"dstoffset\", "
        "\"lastupdated\", \"status\") VALUES (7, 'America/New_York', 'ET', true, interval '-5 hours', "
        "interval '-4 hours', now() AT TIME ZONE 'UTC', 1), (8, 'Europe/Old', 'OT', false, interval '1 hours', "
        "interval '2 hours', now() AT TIME ZONE 'UTC', -1)");
  }

  std::shared_ptr<LMOneScreenScript> Meet() { return Platform::SceneManager::FindComponent<LMOneScreenScript>(); }
  // An address of the role in that zone, written by the other client (inactive when asked).
  void AddAddress(const Member& member, std::int32_t zone, S status = S::Active) {
    auto address = Client::DbRow::Create<DbMemberAddresses>(status);
    address->SetAddress1("1 Lake Shore Dr");
    address->SetCity("Springfield");
    address->SetTimeZone(zone);
    Client::ServiceTesting::Wait(member.role->MemberAddressesList()->Add(address));
    Flush();
  }
  // The meeting screen for a connected member, entered from its profile.
  std::shared_ptr<Data::MeetConnection> OpenMeeting(const Member& with) {
    const auto result = ResultFor(with);
    Open(ScreenName::MemberProfile, {result});
    const auto role = Run(members->GetRole(ID(with)));
    auto meeting = std::make_shared<Data::MeetConnection>(role);
    meeting->SetSenderID(members->Current()->MemberRoleID());
    Platform::Time::SetWallClock(DateTime(2026, 12, 26, 12, 34, 25, DateTimeKind::Utc));
    Open(kMeet, {result, meeting});
    return meeting;
  }
  // The zone text for now at that offset, or for the minute before (a tick may be due).
  void ExpectZoneText(const std::string& name, TimeSpan offset) {
    const auto now = Platform::Time::UtcNow() + offset;
    const auto text = [&name](DateTime at) { return Platform::Format("Time zone: {0} (Currently {1:t})", name, at); };
    EXPECT_THAT(ZoneText(), ::testing::AnyOf(text(now), text(now.AddMinutes(-1))));
  }
  // Real time, a second at a time, until the zone text changes (at most a minute and a bit).
  void UntilNextTick() {
    const auto before = ZoneText();
    for (int i = 0; i < 70 && ZoneText() == before; ++i) driver.AdvanceRealTime(1);
  }
  std::string ZoneText() { return Meet()->timeZoneText->GetParsedText(); }
};

TEST_F(MeetingScreen, TheZoneIsTheFirstActiveAddressesElseTheDevicesAndItsTextMovesEachMinute) {
  Platform::Testing::ZonePin pin("JST-9");
  struct Case {
    std::string name;
    std::vector<std::pair<std::int32_t, S>> addresses;
    std::string shown;  // the zone's name in the text
    int offsetHours;
    std::int64_t zoneRow;
  };
  const std::vector<Case> cases{
      {"no address: the device's zone", {}, "JST", 9, 0},
      {"an inactive address only", {{7, S::Inactive}}, "JST", 9, 0},
      {"the first active address, in daylight saving", {{7, S::Active}}, "ET", -4, 7},
      {"a zone row no longer active", {{8, S::Active}}, "JST", 9, 0},
      {"a zone without a row", {{99, S::Active}}, "JST", 9, 0},
  };
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto tag = std::to_string(++run);
    const auto me = Person("Mia", "Moss", {"mia" + tag + "@example.org"});
    const auto lin = Person("Lin", "Ked", {"lin" + tag + "@example.org"});
    for (const auto& [zone, status] : c.addresses) AddAddress(me, zone, status);
    Connect(me, lin, {arts->RowID()});
    SignIn(me.role);
    const auto meeting = OpenMeeting(lin);
    ASSERT_TRUE(Meet());
    ASSERT_TRUE(meeting->TimeZone());
    EXPECT_EQ(meeting->TimeZone()->RowID(), c.zoneRow);
    EXPECT_EQ(meeting->TimeZone()->CurrentOffset(), TimeSpan::FromHours(c.offsetHours));
    ExpectZoneText(c.shown, TimeSpan::FromHours(c.offsetHours));
    members->SignOut();
    Idle();
  }
}

TEST_F(MeetingScreen, TheTextIsRewrittenEveryMinute) {
  const auto me = Person("Mia", "Moss", {"mia@example.org"});
  const auto lin = Person("Lin", "Ked", {"lin@example.org"});
  AddAddress(me, 7);
  Connect(me, lin, {arts->RowID()});
  SignIn(me.role);
  (void)OpenMeeting(lin);
  ExpectZoneText("ET", TimeSpan::FromHours(-4));
  for (int minute = 0; minute < 2; ++minute) {
    const auto before = ZoneText();
    UntilNextTick();
    EXPECT_NE(ZoneText(), before);
    // Just past the tick: the text is this minute's.
    EXPECT_EQ(ZoneText(), Platform::Format("Time zone: ET (Currently {0:t})",
                                           Platform::Time::UtcNow() + TimeSpan::FromHours(-4)));
  }
}

TEST_F(MeetingScreen, ThePickedClockTimeTakesTheZonesOffsetAndSendingMailsTheMeetingWithoutARow) {
  const auto me = Person("Mia", "Moss", {"mia@example.org"});
  const auto lin = Person("Lin", "Ked", {"lin@example.org"});
  AddAddress(me, 7);
  Connect(me, lin, {arts->RowID(), painting->RowID()});
  SignIn(me.role);
  const auto meeting = OpenMeeting(lin);
  const auto screen = Meet();
  ASSERT_TRUE(screen);
  EXPECT_EQ(app()->ScreenHeader()->titleText->GetText(), "Meet Lin");
  EXPECT_FALSE(Visible(kMeet, "sendButton"));
  EXPECT_TRUE(Visible(kMeet, "fieldsIncomplete"));

  // The clock time as picked, meant in the meeting's zone (daylight saving: -4 h).
  screen->dateTimeField->SetValue(DateTimeOffset(DateTime(2027, 1, 15, 14, 30, 0), TimeSpan::FromHours(9)));
  ASSERT_TRUE(meeting->DateTime());
  EXPECT_EQ(meeting->DateTime()->ClockDateTime(), DateTime(2027, 1, 15, 14, 30, 0));
  EXPECT_EQ(meeting->DateTime()->Offset(), TimeSpan::FromHours(-4));
  Type(kMeet, "locationField", "Cafe Lumen");
  Idle();
  EXPECT_EQ(meeting->Location(), "Cafe Lumen");
  SetSpheres(meeting, screen->options, {arts->RowID(), painting->RowID()});
  EXPECT_TRUE(Visible(kMeet, "sendButton"));
  EXPECT_FALSE(Visible(kMeet, "fieldsIncomplete"));

  // A cleared date empties the meeting's; an invalid place is not written; both hide send.
  screen->dateTimeField->SetValue(std::nullopt);
  EXPECT_FALSE(meeting->DateTime());
  EXPECT_FALSE(Visible(kMeet, "sendButton"));
  screen->dateTimeField->SetValue(DateTimeOffset(DateTime(2027, 1, 15, 14, 30, 0), TimeSpan::FromHours(9)));
  EXPECT_TRUE(Visible(kMeet, "sendButton"));
  Find<UI::KVInputField>(kMeet, "locationField")->SetText("");
  Type(kMeet, "locationField", "");
  Idle();
  EXPECT_EQ(meeting->Location(), "Cafe Lumen");
  EXPECT_FALSE(Visible(kMeet, "sendButton"));
  Type(kMeet, "locationField", "Cafe Lumen");
  Idle();
  ASSERT_TRUE(Visible(kMeet, "sendButton"));

  const auto mails = LoggedEmails().size();
  driver.Click(Path(kMeet, "sendButton"));
  Idle();
  ASSERT_TRUE(Message());
  EXPECT_EQ(Message()->Title(), "Sent");
  EXPECT_EQ(Message()->Message(), "Your meeting proposal was sent.");
  const auto logged = LoggedEmails();
  ASSERT_EQ(logged.size(), mails + 1);
  EXPECT_EQ(logged.back()["toAddresses"], nlohmann::json::array({"lin@example.org"}));
  EXPECT_EQ(logged.back()["data"]["Date"], "Friday, January 15, 2027");
  EXPECT_EQ(logged.back()["data"]["Time"], "2:30 PM ET");
  EXPECT_EQ(logged.back()["data"]["Location"], "Cafe Lumen");
  // Nothing stored: no request or suggestion of the sender.
  EXPECT_TRUE(Run(members->Current()->MemRequestedConnectionOutList()->TypedGetActive()).empty());
  EXPECT_TRUE(Run(members->Current()->MemSuggestedConnectionOutList()->TypedGetActive()).empty());

  Message()->Close();
  Idle();
  EXPECT_EQ(Shown(), ScreenName::MemberProfile);
}

}  // namespace
}  // namespace Kelvora::App::Testing
