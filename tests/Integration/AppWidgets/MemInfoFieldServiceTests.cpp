// Member-data fields against the test service: postal-code, state, country and time-zone rows
// seeded; the state, country and time-zone displays (the time moving on a pinned clock), the
// postal-code store, and a member with three roles edited in a profile form and read back by a
// second client.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/UI/FieldTemplates.h"
#include "Kelvora.App/UI/MemAddressFieldScript.h"
#include "Kelvora.App/UI/MemConfirmFieldScript.h"
#include "Kelvora.App/UI/MemEmailFieldScript.h"
#include "Kelvora.App/UI/MemInfoFieldScript.h"
#include "Kelvora.App/UI/MemPasswordFieldScript.h"
#include "Kelvora.App/UI/MemPhoneFieldScript.h"
#include "Kelvora.App/UI/MemTimeZoneFieldScript.h"
#include "Kelvora.App/UI/MemZipCodeFieldScript.h"
#include "Kelvora.Client/Tables/DbMemberAddresses.h"
#include "Kelvora.Client/Tables/DbMemberEmails.h"
#include "Kelvora.Client/Tables/DbMemberPhones.h"
#include "Kelvora.Client/Tables/DbMemberURLs.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Engine/Time.h"
#include "TovixTools/Utils.h"
#include "tests/Integration/AppManagers/SignInTestSupport.h"

namespace Kelvora::App::Testing {
namespace {

using Client::DbStatusMasterKeys;
using Client::Tables::DbMemberAddresses;
using Client::Tables::DbMemberRoleMaster;
using ::testing::HasSubstr;
using UI::MemInfoFieldScript;

// Drives member-data fields through typed edits and frames, and checks both what they display and
// what reaches the service. The fixture seeds rows that refer to each other by key and updates the
// managers' caches; each test then creates its members, signs one in and builds fields on the open
// profile screen. Displays resolve a member's keys into text, while stores run as tasks that the
// helpers wait for. The last test reads through a separate client, so its results come from the
// service and not from objects the app holds.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

// The objects of the form; their rows are named with spaces at the word breaks.
constexpr const char* kFields[] = {"FirstName", "LastName", "Url",    "Address1", "Address2", "ZipCode", "Phone",
                                   "Email",     "Password", "Repeat", "TimeZone", "State",    "Country"};

// Seeds the lookup rows and offers helpers to build, edit and wait for fields. Mem and Build need
// SignInTo to have run, because they place fields on the canvas of the shown screen.
class MemFieldService : public SignInTest {
 protected:
  MemFieldService() {
    UI::RegisterFieldTemplates();
    std::string ids;
    for (std::size_t i = 0; i < std::size(kFields); ++i) {
      // Keys follow the order of kFields: FirstName gets 910, LastName 911, and so on up to
      // Country with 922. The comma is left out for the first key, giving 910,911 and so on for
      // the list below.
      const auto key = std::to_string(910 + i);
      ids += (i ? "," : "") + key;
      Sql("INSERT INTO \"fm2\" (\"rowid\", \"name\", \"featuremasteridlist\", \"helpcode\", \"maxcharacters\", "
          "\"lastupdated\", \"status\") VALUES (" +
          key + ", '" + TovixTools::Utils::CamelSpace(kFields[i]) + "', '{900}', 0, 80, now() AT TIME ZONE 'UTC', 1)");
    }
    // Inserted after the loop because its field list needs all the keys collected there; the field
    // rows already refer to 900.
    Sql("INSERT INTO \"fm\" (\"rowid\", \"name\", \"featurecategory\", \"type\", \"helpcode\", \"fieldidlist\", "
        "\"lastupdated\", \"status\") VALUES (900, 'MyProfile', 5, '', 0, '{" +
        ids + "}', now() AT TIME ZONE 'UTC', 1)");
    // State 14, country 1 and time zone 6 are the keys that the postal-code row below and the
    // tests' addresses refer to.
    Sql("INSERT INTO \"sm3\" (\"rowid\", \"statecode\", \"name\", \"country\", \"lastupdated\", \"status\") VALUES "
        "(14, 'IL', 'Illinois', 1, now() AT TIME ZONE 'UTC', 1)");
    Sql("INSERT INTO \"cm4\" (\"rowid\", \"iso2abbrev\", \"iso3abbrev\", \"name\", \"currency\", "
        "\"phoneprefixcode\", \"languagelist\", \"lastupdated\", \"status\") VALUES "
        "(1, 'US', 'USA', 'United States', 1, '1', '{en}', now() AT TIME ZONE 'UTC', 1)");
    // A zone without abbreviation: its ISO name is shown.
    Sql("INSERT INTO \"tzm\" (\"rowid\", \"isoname\", \"abbreviation\", \"dstactive\", \"utcoffset\", \"dstoffset\", "
        "\"lastupdated\", \"status\") VALUES (6, 'America/Chicago', '', false, interval '-6 hours', "
        "interval '-5 hours', now() AT TIME ZONE 'UTC', 1)");
    // The row key 6061 differs from the code 60611, so a test can tell whether an address stores
    // the key or the typed text.
    Sql("INSERT INTO \"zc\" (\"rowid\", \"zipcode\", \"city\", \"state\", \"country\", \"county\", \"timezone\", "
        "\"decomissionedstatus\", \"lastupdated\", \"status\") VALUES (6061, '60611', 'Chicago', 14, 1, 'Cook', 6, 0, "
        "now() AT TIME ZONE 'UTC', 1)");
    // The caches are updated only after all rows are in, so that the managers can find them.
    Run(database->UpdateCaches());
    Run(members->UpdateCaches());
  }

  // The role signed in, on the profile screen.
  void SignInTo(const std::shared_ptr<DbMemberRoleMaster>& role) {
    SignIn(role);
    Open(ScreenName::MyProfile);
  }
  // A member-data field on the shown screen's canvas, its row arrived and started.
  template <typename T>
  std::shared_ptr<T> Mem(const std::string& name, int slot, UI::MemInfoFieldOptions options, void (T::*display)(),
                         void (T::*store)(), const std::function<void(T&)>& configure = {}) {
    auto script = Build<T>(name, slot, options, display, store, configure);
    // The field's database row arrives over frames, so the script is not ready for use until it is
    // there.
    driver.RunUntil([&] { return script->Field()->DbField() != nullptr; }, kManyFrames);
    driver.Step(2);
    return script;
  }
  // The same, not started yet.
  template <typename T>
  std::shared_ptr<T> Build(const std::string& name, int slot, UI::MemInfoFieldOptions options, void (T::*display)(),
                           void (T::*store)(), const std::function<void(T&)>& configure = {}) {
    const auto canvas = Platform::SceneManager::FindComponent<UI::ScreenHeaderScript>()->Owner()->Parent();
    // Slots stack downwards, each 0.06 high: slot 0 spans 0.74 to 0.80 and slot 9 spans 0.20 to
    // 0.26.
    const float top = 0.8f - 0.06f * static_cast<float>(slot);
    const auto field = UI::BuildInputField(name, canvas, {0, top - 0.06f}, {1, top});
    return UI::AddMemInfoField<T>(field, options, display, store, configure);
  }
  // Ends an edit with text; with `stores`, waits until the store it starts (after its tests,
  // which may ask the service) is done.
  void Edit(MemInfoFieldScript& field, const std::string& text, bool stores = true) {
    const auto path = field.Field()->Owner()->Path();
    // The shared state identifies the newest task before the edit, so that a later one can be told
    // apart from it. The list must already hold a task, since its last element is read here.
    const auto last = field.StoreTasks().back().SharedState();
    field.SetText(text);
    driver.TypeText(path, "");  // focused
    driver.EndEdit(path);
    // Pass false when the edit is expected to start no store, as with a rejected text, or when the
    // caller waits for something else; otherwise this would wait for a task that does not come.
    if (stores) driver.RunUntil([&] { return field.StoreTasks().back().SharedState() != last; }, kManyFrames);
    Settle(field);
  }
  void Settle(const MemInfoFieldScript& field) {
    driver.RunUntil(
        [&] {
          // The list is walked again on each check, so a store that starts during the wait is
          // waited for as well.
          for (const auto& task : field.StoreTasks())
            if (!task.IsCompleted()) return false;
          return true;
        },
        kManyFrames);
    driver.Step(2);
  }
  // Real time until the pinned wall clock is nearly a second past hour:minute:second (the ticker
  // counts from the fraction of the second it was started in).
  void RunTo(int hour, int minute, int second) {
    // The date must match the day to which the test pins the clock, or the difference would span
    // days.
    const auto target = Platform::DateTime(2026, 12, 26, hour, minute, second, Platform::DateTimeKind::Utc);
    // With the clock at 12:34:25 and a target of 12:35:01, this gives 36 + 0.95 = 36.95 seconds.
    // The cast to double keeps the fraction of a second that an integer division would drop.
    const double seconds =
        static_cast<double>((target - Platform::Time::UtcNow()).Ticks()) / Platform::TimeSpan::TicksPerSecond + 0.95;
    // A target already passed by more than the margin gives a negative value, and time is then
    // left alone.
    if (seconds > 0) driver.AdvanceRealTime(seconds);
  }
  // An address of the role written by the other client.
  void AddAddress(const std::shared_ptr<DbMemberRoleMaster>& role, std::int16_t state, std::int32_t zone) {
    // The state key is written as given, which lets a test store one that has no row.
    auto address = Client::DbRow::Create<DbMemberAddresses>(DbStatusMasterKeys::Active);
    address->SetAddress1("1 Lake Shore Dr");
    address->SetCity("Chicago");
    address->SetState(state);
    address->SetCountry(1);
    address->SetTimeZone(zone);
    Client::ServiceTesting::Wait(role->MemberAddressesList()->Add(address));
    // The writer is drained so that the address is at the service before the app reads the member.
    EXPECT_TRUE(Client::ServiceTesting::Wait(writer.WaitUntilFinished()).empty());
  }
};

TEST_F(MemFieldService, StateCountryAndTimeZoneComeFromTheirRowsAndTheTimeMovesEachMinute) {
  const auto ana = NewMember("ana@example.org");
  // Written before sign-in, so the signed-in role has an address whose keys 14 and 6 match the
  // seeded rows.
  AddAddress(ana.role, 14, 6);
  SignInTo(ana.role);
  const auto state =
      Mem<MemInfoFieldScript>("State", 0, {.autoDisplay = true}, &MemInfoFieldScript::DisplayState, nullptr);
  const auto country =
      Mem<MemInfoFieldScript>("Country", 1, {.autoDisplay = true}, &MemInfoFieldScript::DisplayCountry, nullptr);
  // With autoDisplay the field starts its display by itself; the test only waits for that task.
  Run(state->DisplayTask());
  Run(country->DisplayTask());
  EXPECT_EQ(state->Text(), "Illinois");
  EXPECT_EQ(country->Text(), "United States");

  const auto zone =
      Mem<UI::MemTimeZoneFieldScript>("TimeZone", 2, {}, &UI::MemTimeZoneFieldScript::DisplayTimeZone, nullptr);
  // This field is built without autoDisplay, so the test supplies the member and calls Display
  // itself, after the clock has been pinned.
  zone->SetMember(members->CurrentData(), members->Current());
  // The zone's offset is -6 hours with daylight saving inactive, so 12:34 UTC is shown as 6:34 AM;
  // the -5 hour offset plays no part.
  Platform::Time::SetWallClock(Platform::DateTime(2026, 12, 26, 12, 34, 25, Platform::DateTimeKind::Utc));
  Run(zone->Display());
  EXPECT_EQ(zone->tzName, "America/Chicago");
  EXPECT_EQ(zone->Text(), "America/Chicago (6:34 AM)");
  // Display is not called again: only time passes, so the new minute has to come from the field's
  // own ticker.
  RunTo(12, 35, 1);
  EXPECT_EQ(zone->Text(), "America/Chicago (6:35 AM)");
  RunTo(12, 36, 1);
  EXPECT_EQ(zone->Text(), "America/Chicago (6:36 AM)");
}

TEST_F(MemFieldService, WithoutAnAddressNothingIsShownAndAKeyWithoutRowFailsTheDisplay) {
  const auto ana = NewMember("ana@example.org");
  SignInTo(ana.role);
  const auto zone =
      Mem<UI::MemTimeZoneFieldScript>("TimeZone", 0, {}, &UI::MemTimeZoneFieldScript::DisplayTimeZone, nullptr);
  zone->SetMember(members->CurrentData(), members->Current());
  // Old text is put in first, so that the empty result shows the display cleared it.
  zone->SetText("old");
  Run(zone->Display());
  EXPECT_EQ(zone->Text(), "");
  EXPECT_EQ(zone->timeZone, nullptr) << "no zone, so nothing for a ticker to show";

  // A state key without a row: the client's failure, the text left as it was.
  const auto bob = NewMember("bob@example.org");
  AddAddress(bob.role, 99, 6);
  const auto state = Mem<MemInfoFieldScript>("State", 1, {}, &MemInfoFieldScript::DisplayState, nullptr);
  // Bob's role is read through the app's manager while Ana stays signed in, and it is set on the
  // field without an account.
  state->SetMember(nullptr, Run(members->GetRole(bob.role->MemberRoleID())));
  state->SetText("before");
  // Caught by hand so that the message can be checked; the failure line is reached only if the
  // display does not throw.
  try {
    Run(state->Display());
    ADD_FAILURE() << "no failure";
  } catch (const Platform::KeyNotFoundException& e) {
    EXPECT_THAT(e.Message(), HasSubstr("was not found"));
  }
  EXPECT_EQ(state->Text(), "before");
}

// The signed-in member edits its profile; another client reads every datum back.
TEST_F(MemFieldService, AMemberWithThreeRolesEditedInAFormIsReadBackByAnotherClient) {
  // Three addresses give the account three roles, which the first-name check at the end goes
  // through one by one.
  const auto ana = NewMember({"ana@example.org", "ana.work@example.org", "ana.club@example.org"});
  // Bob exists only so that his address is already taken when Ana tries to use it.
  NewMember("bob@example.org");
  SignInTo(ana.role);
  using Address = UI::MemAddressFieldScript;
  using Zip = UI::MemZipCodeFieldScript;
  // The one field here with storeToAllRoles set; an edit of it must reach all three roles, not
  // just the current one.
  const auto first =
      Mem<MemInfoFieldScript>("FirstName", 0, {.autoDisplay = true, .storeToAllRoles = true},
                              &MemInfoFieldScript::DisplayFirstName, &MemInfoFieldScript::StoreFirstName);
  const auto last = Mem<MemInfoFieldScript>("LastName", 1, {.autoDisplay = true}, &MemInfoFieldScript::DisplayLastName,
                                            &MemInfoFieldScript::StoreLastName);
  const auto url = Mem<MemInfoFieldScript>("Url", 2, {.autoDisplay = true}, &MemInfoFieldScript::DisplayUrl,
                                           &MemInfoFieldScript::StoreUrl);
  // Built before the first address line, although it sits one slot lower, because that field takes
  // it as its child.
  const auto line2 =
      Mem<Address>("Address2", 4, {.autoDisplay = true}, &Address::DisplayAddress2, &Address::StoreAddress2);
  const auto line1 = Mem<Address>("Address1", 3, {.autoDisplay = true}, &Address::DisplayAddress1,
                                  &Address::StoreAddress1, [&](Address& f) { f.childField = line2; });
  const auto zip =
      Mem<Zip>("ZipCode", 5, {.required = true, .autoDisplay = true}, &Zip::DisplayZipCode, &Zip::StoreZipCode);
  const auto phone =
      Mem<UI::MemPhoneFieldScript>("Phone", 6, {.required = true, .autoDisplay = true},
                                   &UI::MemPhoneFieldScript::DisplayPhone, &UI::MemPhoneFieldScript::StorePhone);
  const auto email =
      Mem<UI::MemEmailFieldScript>("Email", 7, {.required = true, .autoDisplay = true},
                                   &UI::MemEmailFieldScript::DisplayEmail, &UI::MemEmailFieldScript::StoreEmail);
  // The repeat binds itself to the password field before that one starts, as in one template.
  const auto password = Build<UI::MemPasswordFieldScript>("Password", 8, {.autoDisplay = true}, nullptr,
                                                          &UI::MemPasswordFieldScript::StorePassword);
  const auto repeat =
      Build<UI::MemConfirmFieldScript>("Repeat", 9, {.required = true, .autoDisplay = true}, nullptr, nullptr,
                                       [&](UI::MemConfirmFieldScript& f) { f.baseField = password->Field(); });
  // Password and repeat come from Build, which does not wait, so their start is awaited here.
  driver.RunUntil([&] { return repeat->Field()->DbField() != nullptr; }, kManyFrames);
  driver.Step(2);
  EXPECT_EQ(first->Text(), "Role");
  EXPECT_EQ(email->Text(), "ana@example.org");

  // Names are written at once; into every role once the member's roles have been read.
  const auto held = Run(members->GetRoles(members->CurrentData()));
  ASSERT_EQ(held.size(), 3U);
  Edit(*first, "Ana", false);
  driver.RunUntil(
      [&] {
        for (const auto& role : held)
          if (role->FirstName() != "Ana") return false;
        return true;
      },
      kManyFrames);
  // Storing to every role must leave the field on the role that is signed in.
  EXPECT_EQ(first->Role(), members->Current());
  Edit(*last, "Lopez", false);
  Edit(*url, "https://ana.example");
  // Each of these edits waits for its store before the next begins. The two address lines and the
  // postal code must end up in a single address row, as the count below checks.
  Edit(*line1, "1 Lake Shore Dr");
  Edit(*line2, "Apt 9");
  // The typed code is resolved to its row: the address gets key 6061, and the city Chicago and
  // time zone 6 of that row are expected with it.
  Edit(*zip, "60611");
  // The punctuation is dropped and the number is split into area code 312 and 5550142.
  Edit(*phone, "(312) 555-0142");
  // Bob's address is refused and no store follows, so the wait is for the field to become invalid.
  Edit(*email, "bob@example.org", false);
  driver.RunUntil([&] { return !email->Field()->IsValid(); }, kManyFrames);  // another member's address
  Edit(*email, "ana.new@example.org");
  Edit(*password, "n3w-secret", false);  // not confirmed yet
  Edit(*repeat, "n3w-secret", false);
  // The repeat field was built without a store method, so the password field's tasks are the ones
  // to wait for.
  Settle(*password);
  // The app's own client must have finished its writes before another client reads them.
  EXPECT_TRUE(Client::ServiceTesting::Wait(AppManager::Database()->Client()->WaitUntilFinished()).empty());

  Client::KelvoraClient reader{BaseUrl()};
  // A generic lambda, because the rows and lists below yield tasks of different types.
  const auto wait = [](auto task) { return Client::ServiceTesting::Wait(std::move(task)); };
  for (const auto& written : ana.roles) {
    const auto role = wait(reader.GetRow<DbMemberRoleMaster>(written->MemberRoleID()));
    EXPECT_EQ(role->FirstName(), "Ana") << role->MemberRoleID();
  }
  const auto role = wait(reader.GetRow<DbMemberRoleMaster>(ana.role->MemberRoleID()));
  EXPECT_EQ(role->LastName(), "Lopez");
  EXPECT_EQ(role->Email(), "ana.new@example.org");
  const auto links = wait(role->MemberURLsList()->TypedGetActive());
  ASSERT_EQ(links.size(), 1U);
  EXPECT_EQ(links[0]->URL(), "https://ana.example");
  const auto addresses = wait(role->MemberAddressesList()->TypedGetActive());
  // Exactly one active address shows that the separate edits shared a row instead of adding one
  // each.
  ASSERT_EQ(addresses.size(), 1U);
  EXPECT_EQ(addresses[0]->Address1(), "1 Lake Shore Dr");
  EXPECT_EQ(addresses[0]->Address2(), "Apt 9");
  EXPECT_EQ(addresses[0]->Zip(), 6061);
  EXPECT_EQ(addresses[0]->City(), "Chicago");
  EXPECT_EQ(addresses[0]->TimeZone(), 6);
  const auto phones = wait(role->MemberPhonesList()->TypedGetActive());
  ASSERT_EQ(phones.size(), 1U);
  EXPECT_EQ(phones[0]->AreaCode(), "312");
  EXPECT_EQ(phones[0]->PhoneNumber(), "5550142");
  const auto emails = wait(role->MemberEmailsList()->TypedGetActive());
  // The new address replaces the old one as the role's only active email; it is not added beside
  // it.
  ASSERT_EQ(emails.size(), 1U);
  EXPECT_EQ(emails[0]->Email(), "ana.new@example.org");
  // The password belongs to the account and not to a role, so it is checked on the member-data
  // row, through CheckPassword.
  const auto account = wait(reader.GetRow<Client::Tables::DbMemberData>(ana.account->RowID()));
  EXPECT_TRUE(account->CheckPassword("n3w-secret"));
}

}  // namespace
}  // namespace Kelvora::App::Testing
