// Member-data fields over a scripted service: a store per valid end of edit, hidden displays,
// stores into every role, find-or-create stores queued per role and list while an insert is
// held open, the address chain, postal-code, e-mail, repeat, password and phone fields, and
// the failures without a member.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App/UI/MemAddressFieldScript.h"
#include "Kelvora.App/UI/MemConfirmFieldScript.h"
#include "Kelvora.App/UI/MemEmailFieldScript.h"
#include "Kelvora.App/UI/MemInfoFieldScript.h"
#include "Kelvora.App/UI/MemPasswordFieldScript.h"
#include "Kelvora.App/UI/MemPhoneFieldScript.h"
#include "Kelvora.App/UI/MemZipCodeFieldScript.h"
#include "Kelvora.Client/Tables/DbMemberAddresses.h"
#include "Kelvora.Client/Tables/DbMemberEmails.h"
#include "Kelvora.Client/Tables/DbMemberPhones.h"
#include "Kelvora.Client/Tables/DbMemberURLs.h"
#include "Kelvora.Client/Tables/DbZipCodes.h"
#include "TovixTools/Utils.h"
#include "tests/Kelvora.App/UI/WidgetTest.h"
#include "tests/Kelvora.Client/Lists/ScriptedService.h"

namespace Kelvora::App::Testing {
namespace {

using Client::DbStatusMasterKeys;
using Client::Tables::DbMemberAddresses;
using Client::Tables::DbMemberData;
using Client::Tables::DbMemberPhones;
using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbMemberURLs;
using Client::Testing::RequestKind;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using UI::MemInfoFieldScript;

// One number ties the fixture together: the account row is registered under it and NewRole derives
// its role IDs from it, so the account and each role belong to the same member.
constexpr std::int64_t kMember = 50;
// The alert texts Build puts into a row unless the test gives its own jsonValue. The postal-code
// and e-mail tests compare the shown alert with these strings, so a change here has to be made
// there too.
const char* const kAlerts = R"({"InvalidAlert": "Not valid", "ExistsAlert": "Already used"})";

// Runs the fields against a real client whose requests end in a scripted service. A test makes a
// role, gets a field from Mem, gives it the member with SetMember, ends edits with Edit and then
// checks the role, its lists or the requests the service has seen. Tests that hold a request open
// call Store themselves and answer through manual.
class MemField : public WidgetTest {
 protected:
  MemField() {
    // The member initializers below have already run when this body starts, so the client exists.
    // It is put in the database slot before a test adds a row or a field.
    database->client = client;
    account = ReadRow<DbMemberData>({{"member", kMember}, {"status", 1}});
    members->accounts[kMember] = account;
  }

  // A role of the member, live on the client (its writes and inserts are sent) unless told.
  std::shared_ptr<DbMemberRoleMaster> NewRole(std::int32_t index, bool live = true) {
    // The ID comes from the member and the index, so a test that needs several roles has to pass
    // different indexes. Using one twice would replace the earlier entry in members->roles.
    auto role =
        DbMemberRoleMaster::Create(*client, DbMemberRoleMaster::CreateID(kMember, index), DbStatusMasterKeys::Active);
    if (live) client->Register(role);
    members->roles[role->MemberRoleID()] = role;
    return role;
  }

  // A member-data field named after its row, ready for edits (row there, started).
  template <typename T>
  std::shared_ptr<T> Mem(const std::string& name, int slot, UI::MemInfoFieldOptions options, void (T::*display)(),
                         void (T::*store)(), nlohmann::json columns = nlohmann::json::object(),
                         const std::function<void(T&)>& configure = {}) {
    auto script = Build<T>(name, slot, options, display, store, std::move(columns), configure);
    // The row arrives some frames after the field is made. Limits such as minCharacters are
    // columns of that row, so an edit typed earlier could not be judged by them.
    driver.RunUntil([&] { return script->Field()->DbField() != nullptr; });
    driver.Step(2);
    return script;
  }
  // The same, not started yet.
  template <typename T>
  std::shared_ptr<T> Build(const std::string& name, int slot, UI::MemInfoFieldOptions options, void (T::*display)(),
                           void (T::*store)(), nlohmann::json columns = nlohmann::json::object(),
                           const std::function<void(T&)>& configure = {}) {
    // columns is taken by value, so the default goes into this call's own copy, and a jsonValue
    // the caller passed is kept.
    if (!columns.contains("jsonValue")) columns["jsonValue"] = kAlerts;
    // Rows are found by the spaced name: the field FirstName belongs to the row "First Name". The
    // row is made before the field that will look for it.
    Row(TovixTools::Utils::CamelSpace(name), columns);
    return UI::AddMemInfoField<T>(Field(name, slot), options, display, store, configure);
  }

  // Ends an edit that leaves text in the field, and waits until its stores are done.
  void Edit(MemInfoFieldScript& field, const std::string& text) {
    const auto path = field.Field()->Owner()->Path();
    // The text is set whole before the field gets the focus, so the end of edit judges exactly
    // this text, whatever the field held before.
    field.SetText(text);
    driver.TypeText(path, "");  // focused
    driver.EndEdit(path);
    Settle(field);
  }
  // Waits in two stages, because a store may be done while the writes it caused are still on their
  // way: first the field's store tasks, then the client's requests. Only this field's tasks count;
  // a store started in another field needs its own Settle. A store that failed counts as done, and
  // its exception is not rethrown here.
  void Settle(const MemInfoFieldScript& field) {
    driver.RunUntil([&] {
      // The tasks are asked for again at each check, so a store that is added while waiting is
      // waited for as well.
      for (const auto& task : field.StoreTasks())
        if (!task.IsCompleted()) return false;
      return true;
    });
    EXPECT_THAT(Await(client->WaitUntilFinished()), IsEmpty());
  }
  // Runs frames until the task has ended, then takes its result. Result rethrows what the task
  // threw, which is what lets a test wrap Await in EXPECT_THROW. A task that waits for an answer
  // from manual never ends here unless the test has given that answer first.
  template <typename T>
  T Await(Platform::Task<T> task) {
    driver.RunUntil([&] { return task.IsCompleted(); });
    if constexpr (std::is_void_v<T>)
      task.Result();
    else
      return task.Result();
  }
  // Collects the bodies in the order the service saw them. The tests ask for mul, where the
  // inserts of links go, and for ma, where those of addresses go.
  std::vector<std::string> Inserts(const std::string& table) const {
    std::vector<std::string> bodies;
    for (const auto& seen : service->Seen())
      if (seen.kind == RequestKind::Insert && seen.table == table) bodies.push_back(seen.body);
    return bodies;
  }
  template <typename T>
  std::vector<std::shared_ptr<T>> Active(const std::shared_ptr<Client::DbList<T>>& list) {
    return Await(list->TypedGetActive());
  }

  // Takes the requests the script leaves unanswered and holds them until the test answers. This
  // member, service and client must stay in this order: members are initialized as declared, and
  // each of the later two is built from the one before it.
  std::shared_ptr<Client::Testing::FakeTransport> manual = std::make_shared<Client::Testing::FakeTransport>();
  std::shared_ptr<Client::Testing::ScriptedService> service =
      std::make_shared<Client::Testing::ScriptedService>(manual);
  std::shared_ptr<Client::KelvoraClient> client = std::make_shared<Client::KelvoraClient>(service);
  std::shared_ptr<DbMemberData> account;
};

TEST_F(MemField, AValidEndOfEditWritesOnceAnInvalidOneNothingAndAHiddenFieldKeepsItsDisplay) {
  const auto role = NewRole(0);
  role->SetFirstName("Ann");
  const auto name = Mem<MemInfoFieldScript>("FirstName", 0, {}, &MemInfoFieldScript::DisplayFirstName,
                                            &MemInfoFieldScript::StoreFirstName, {{"minCharacters", 2}});
  name->SetMember(account, role);
  Await(name->Display());
  EXPECT_EQ(name->Text(), "Ann");

  // The role is live, so the SetFirstName above may already have sent a write of firstName.
  // Forgetting it leaves just the writes of the two edits to count.
  service->ClearSeen();
  Edit(*name, "Anne");
  Edit(*name, "A");  // below the row's minimum
  // With a minimum of 2, "Anne" is written and the one-letter "A" is not, which leaves one patch
  // and the role at "Anne".
  EXPECT_EQ(service->PatchesOf("firstName").size(), 1U);
  EXPECT_EQ(role->FirstName(), "Anne");

  // Hidden: nothing raised, the previous display answered.
  const auto previous = name->DisplayTask();
  // The role now differs from the field, which still holds the refused "A". A display that ran in
  // spite of the hidden field would show "Bea".
  role->SetFirstName("Bea");
  name->Field()->Owner()->SetActive(false);
  const auto task = name->Display();
  // Comparing the shared states proves that the very same task came back, not just another one
  // that is also complete.
  EXPECT_EQ(task.SharedState(), previous.SharedState());
  EXPECT_EQ(name->Text(), "A");
  EXPECT_THAT(Failures(), IsEmpty());
}

// A field built as a template (under an inactive parent, never woken) and copied keeps its
// settings and its bound operations, re-pointed at the copy.
TEST_F(MemField, ACopiedTemplateRunsItsOwnOperations) {
  const auto role = NewRole(0);
  role->SetFirstName("Ann");
  Row("First Name");
  const auto templates = Platform::GameObject::Create("Templates");
  // Switched off before the field is built under it, so the template's components never get a
  // chance to wake.
  templates->SetActive(false);
  const auto field = UI::BuildInputField("FirstName", templates, {0, 0.9f}, {1, 1});
  const auto original = UI::AddMemInfoField<MemInfoFieldScript>(
      field, {.required = true}, &MemInfoFieldScript::DisplayFirstName, &MemInfoFieldScript::StoreFirstName);
  // The copy goes under the active canvas, so unlike its template it wakes and starts in the
  // frames that follow.
  const auto copy = Platform::GameObject::Instantiate(*field->Owner(), canvas)->GetComponent<MemInfoFieldScript>();
  ASSERT_NE(copy, nullptr);
  driver.Step(2);
  EXPECT_TRUE(copy->required);
  EXPECT_NE(copy->Field(), field);
  copy->SetMember(account, role);
  Await(copy->Display());
  EXPECT_EQ(copy->Text(), "Ann");
  // An operation still bound to the template would work on the template's field and on a script
  // that has no role. The empty text here and the null role at the end show that neither display
  // nor store went there.
  EXPECT_EQ(field->Text(), "");
  copy->SetText("Anna");
  Await(copy->Store());
  EXPECT_EQ(role->FirstName(), "Anna");
  EXPECT_EQ(original->Role(), nullptr);
}

TEST_F(MemField, StoreToAllRolesWritesEveryRoleGivesEachItsOwnLinkAndRestoresRole) {
  const std::vector roles{NewRole(0), NewRole(1), NewRole(2)};
  const auto tagLine = Mem<MemInfoFieldScript>("TagLine", 0, {.storeToAllRoles = true},
                                               &MemInfoFieldScript::DisplayTagLine, &MemInfoFieldScript::StoreTagLine);
  // The middle role is the field's own, so the check of Role below would notice a store that ends
  // on the first or last role it wrote.
  tagLine->SetMember(account, roles[1]);
  Edit(*tagLine, "Builder");
  for (const auto& role : roles) EXPECT_EQ(role->TagLine(), "Builder") << role->MemberRoleID();
  EXPECT_EQ(tagLine->Role(), roles[1]);

  // The links have to be counted on the server first: each count waits until the test answers it.
  service->OnCount([](const Client::Testing::SeenRequest& seen) {
    // No answer for mul sends its counts to manual, where they wait. Counts of other tables are
    // answered with 0 at once, so the requests held there are just the links'.
    return seen.table == "mul" ? std::nullopt : std::optional(Client::HttpResponse{200, "0"});
  });
  const auto link = Mem<MemInfoFieldScript>("Url", 1, {.storeToAllRoles = true}, &MemInfoFieldScript::DisplayUrl,
                                            &MemInfoFieldScript::StoreUrl);
  link->SetMember(account, roles[0]);
  link->SetText("https://example.org/me");
  // Started directly, since Edit would wait for the store to end, and it cannot end before the
  // counts are answered below.
  auto store = link->Store();
  // Three counts are open at the same time, one per role, so the stores of different roles do not
  // wait for one another.
  driver.RunUntil([&] { return manual->Count() == 3; });
  // The field is back on its own role while the requests are still open. Each pending store
  // therefore has to keep the role it began with instead of asking the field again.
  EXPECT_EQ(link->Role(), roles[0]);
  // A count of 0 says the server has no link for the role, so each store goes on to insert one.
  manual->AnswerAll(200, "0");
  Await(store);
  const auto inserted = Inserts("mul");
  ASSERT_EQ(inserted.size(), 3U);
  for (std::size_t i = 0; i < roles.size(); ++i) {
    const auto links = Active(roles[i]->MemberURLsList());
    ASSERT_EQ(links.size(), 1U) << i;
    EXPECT_EQ(links[0]->URL(), "https://example.org/me");
    EXPECT_EQ(links[0]->URLType(), 58);
    // Three inserts alone could all belong to one role; the parent IDs show that each role got its
    // own link.
    EXPECT_EQ(links[0]->ParentID(), roles[i]->MemberRoleID());
  }
}

// While the first insert of a role's link or address is held open, a second store of the same
// list waits for it and then writes into the row it made.
TEST_F(MemField, QuickStoresOfOneRolesListEndWithOneRowHoldingTheLastTexts) {
  const auto role = NewRole(0);
  // Leaves each insert unanswered, so it stays open in manual until the test answers it by its
  // index.
  service->OnInsert([](const Client::Testing::SeenRequest&) { return std::optional<Client::HttpResponse>(); });
  const auto link =
      Mem<MemInfoFieldScript>("Url", 0, {}, &MemInfoFieldScript::DisplayUrl, &MemInfoFieldScript::StoreUrl);
  const auto line1 = Mem<UI::MemAddressFieldScript>("Address1", 1, {}, &UI::MemAddressFieldScript::DisplayAddress1,
                                                    &UI::MemAddressFieldScript::StoreAddress1);
  const auto line2 = Mem<UI::MemAddressFieldScript>("Address2", 2, {}, &UI::MemAddressFieldScript::DisplayAddress2,
                                                    &UI::MemAddressFieldScript::StoreAddress2);
  // The casts in the list give its elements one type, which a loop over a braced list needs; link
  // already has it.
  for (const auto& field :
       {link, std::static_pointer_cast<MemInfoFieldScript>(line1), std::static_pointer_cast<MemInfoFieldScript>(line2)})
    field->SetMember(account, role);

  link->SetText("https://a.example");
  auto first = link->Store();
  // The first insert has to be on its way before the text changes, otherwise the second store
  // would not meet an open one.
  driver.RunUntil([&] { return manual->Count() == 1; });
  link->SetText("https://b.example");
  auto second = link->Store();
  line1->SetText("1 Main St");
  auto firstLine = line1->Store();
  // The address insert goes out although the link's is still open: stores queue per list, not per
  // role. This also fixes the indexes used below, 0 for the link and 1 for the address.
  driver.RunUntil([&] { return manual->Count() == 2; });
  line2->SetText("Suite 4");
  auto secondLine = line2->Store();
  // Gives the waiting stores several frames in which a wrong second insert would show up.
  driver.Step(5);
  EXPECT_FALSE(second.IsCompleted()) << "waits for the insert of the first";
  EXPECT_EQ(manual->Count(), 2U) << "one insert per list";
  manual->Answer(0, 200, "700");
  manual->Answer(1, 200, "800");
  Await(first);
  Await(second);
  Await(firstLine);
  Await(secondLine);

  EXPECT_EQ(Inserts("mul").size(), 1U);
  EXPECT_EQ(Inserts("ma").size(), 1U);
  const auto links = Active(role->MemberURLsList());
  ASSERT_EQ(links.size(), 1U);
  EXPECT_EQ(links[0]->URL(), "https://b.example");
  const auto addresses = Active(role->MemberAddressesList());
  ASSERT_EQ(addresses.size(), 1U);
  EXPECT_EQ(addresses[0]->Address1(), "1 Main St");
  EXPECT_EQ(addresses[0]->Address2(), "Suite 4");
  EXPECT_THAT(Await(client->WaitUntilFinished()), IsEmpty());
  // Only the second text of each list appears as a patch, since the second store wrote into the
  // row the first one had inserted.
  EXPECT_THAT(service->PatchesOf("uRL"), ElementsAre(HasSubstr("b.example")));
  EXPECT_THAT(service->PatchesOf("address2"), ElementsAre(HasSubstr("Suite 4")));
}

TEST_F(MemField, AddressLinesFollowTheLineAboveAndAnEmptyLineInsertsNothing) {
  const auto role = NewRole(0);
  using Address = UI::MemAddressFieldScript;
  // The lines are built from the bottom up, because each one takes the line below it as its
  // childField and that line has to exist by then.
  const auto line3 = Mem<Address>("Address3", 2, {}, &Address::DisplayAddress3, &Address::StoreAddress3);
  const auto line2 = Mem<Address>("Address2", 1, {}, &Address::DisplayAddress2, &Address::StoreAddress2, {},
                                  [&](Address& f) { f.childField = line3; });
  const auto line1 = Mem<Address>("Address1", 0, {}, &Address::DisplayAddress1, &Address::StoreAddress1, {},
                                  [&](Address& f) { f.childField = line2; });
  const auto shown = [](const std::shared_ptr<Address>& line) { return line->Field()->Owner()->ActiveSelf(); };
  EXPECT_FALSE(shown(line2)) << "line 1 starts empty";

  driver.TypeText(line1->Field()->Owner()->Path(), "1 Main St");
  EXPECT_TRUE(shown(line2));
  EXPECT_FALSE(shown(line3)) << "line 2 is still empty";
  driver.TypeText(line2->Field()->Owner()->Path(), "Suite 4");
  EXPECT_TRUE(shown(line3));
  driver.TypeText(line3->Field()->Owner()->Path(), "Back door");
  line1->SetText("");
  EXPECT_FALSE(shown(line2));
  EXPECT_EQ(line2->Text(), "");
  EXPECT_FALSE(shown(line3));
  EXPECT_EQ(line3->Text(), "");

  // An empty line of a role without address makes no row; city, state and country stay empty.
  line1->SetMember(account, role);
  Edit(*line1, "");
  EXPECT_THAT(Inserts("ma"), IsEmpty());
  EXPECT_THAT(Active(role->MemberAddressesList()), IsEmpty());
  const auto city = Mem<MemInfoFieldScript>("City", 3, {}, &MemInfoFieldScript::DisplayCity, nullptr);
  const auto state = Mem<MemInfoFieldScript>("State", 4, {}, &MemInfoFieldScript::DisplayState, nullptr);
  const auto country = Mem<MemInfoFieldScript>("Country", 5, {}, &MemInfoFieldScript::DisplayCountry, nullptr);
  for (const auto& field : {city, state, country}) {
    field->SetMember(account, role);
    // A leftover text makes the check mean something: the display has to clear it, as the role has
    // no address to show.
    field->SetText("old");
    Await(field->Display());
    EXPECT_EQ(field->Text(), "") << field->Field()->Owner()->Name();
  }
}

TEST_F(MemField, AnUnknownPostalCodeAlertsAndStoresNothingAKnownOneFillsTheAddress) {
  const auto role = NewRole(0);
  auto zip = ReadRow<Client::Tables::DbZipCodes>({{"rowID", 6061},
                                                  {"zipCode", "60611"},
                                                  {"city", "Chicago"},
                                                  {"state", 14},
                                                  {"country", 1},
                                                  {"county", "Cook"},
                                                  {"timeZone", 6},
                                                  {"status", 1}});
  // Looked up by the text of the code, while an address keeps the row's ID. Hence the later check
  // expects 6061 and not 60611.
  database->zips["60611"] = zip;
  using Zip = UI::MemZipCodeFieldScript;
  const auto field = Mem<Zip>("ZipCode", 0, {.required = true}, &Zip::DisplayZipCode, &Zip::StoreZipCode);
  field->SetMember(account, role);

  driver.TypeText(field->Field()->Owner()->Path(), "99999");
  driver.EndEdit(field->Field()->Owner()->Path());
  Settle(*field);
  EXPECT_FALSE(field->Field()->IsValid());
  // The alert is read after a click on the invalid field.
  driver.Click(field->Field()->Owner()->Path());
  EXPECT_EQ(Shown(*field->Field()), "Not valid");
  EXPECT_THAT(Inserts("ma"), IsEmpty());

  Edit(*field, "60611");
  EXPECT_TRUE(field->Field()->IsValid());
  const auto addresses = Active(role->MemberAddressesList());
  ASSERT_EQ(addresses.size(), 1U);
  EXPECT_EQ(addresses[0]->Zip(), 6061);
  EXPECT_EQ(addresses[0]->City(), "Chicago");
  EXPECT_EQ(addresses[0]->State(), 14);
  EXPECT_EQ(addresses[0]->Country(), 1);
  EXPECT_EQ(addresses[0]->County(), "Cook");
  EXPECT_EQ(addresses[0]->TimeZone(), 6);

  // Without required nothing is looked up: a store writes nothing and says so.
  const auto loose = Mem<Zip>("ZipCode2", 1, {}, &Zip::DisplayZipCode, &Zip::StoreZipCode);
  // A second role is needed, because the first one already has an address from the store above and
  // its list would not be empty.
  loose->SetMember(account, NewRole(1));
  // Drops the earlier lines, so the one warning expected below can only come from this store.
  log.Clear();
  Edit(*loose, "60611");
  EXPECT_THAT(Active(loose->Role()->MemberAddressesList()), IsEmpty());
  EXPECT_THAT(log.Warnings(), ElementsAre(HasSubstr("ZipCode2")));
  EXPECT_THAT(Failures(), IsEmpty());
}

TEST_F(MemField, AnEmailIsTheRolesOwnOrFreeAndAValidAddress) {
  const auto role = NewRole(0);
  role->SetEmail("me@example.org");
  // The role's own address is listed as in use as well. It can therefore pass only because it
  // belongs to this role, not because it is free.
  members->passwords["me@example.org"] = "x";
  members->passwords["taken@example.org"] = "y";
  using Email = UI::MemEmailFieldScript;
  const auto field = Mem<Email>("Email", 0, {.required = true}, &Email::DisplayEmail, &Email::StoreEmail);
  field->SetMember(account, role);
  Await(field->Display());
  EXPECT_EQ(field->Text(), "me@example.org");

  struct Case {
    const char* text;
    bool valid;
    const char* alert;
  };
  // The order matters: the role's own address comes first and makes the row, and the free one
  // comes last and has to change that row. The two refused texts between them must leave the role
  // and its list alone.
  for (const auto& c : {Case{"me@example.org", true, ""}, Case{"taken@example.org", false, "Already used"},
                        Case{"not an address", false, "Not valid"}, Case{"new@example.org", true, ""}}) {
    Edit(*field, c.text);
    EXPECT_EQ(field->Field()->IsValid(), c.valid) << c.text;
    driver.Click(field->Field()->Owner()->Path());
    if (*c.alert) {
      EXPECT_EQ(Shown(*field->Field()), c.alert) << c.text;
    }
  }
  EXPECT_EQ(role->Email(), "new@example.org");
  const auto rows = Active(role->MemberEmailsList());
  ASSERT_EQ(rows.size(), 1U) << "the first valid store made the row, the later one wrote it";
  EXPECT_EQ(rows[0]->Email(), "new@example.org");
}

// The repeat field shows once the password is valid, follows changes of it, and the password is
// stored only at the valid end of edit that makes the two match.
TEST_F(MemField, APasswordIsStoredOnlyOnceItsRepeatMatches) {
  const auto role = NewRole(0);
  using Password = UI::MemPasswordFieldScript;
  using Confirm = UI::MemConfirmFieldScript;
  // Built together and started together, as one template's fields are.
  const auto password = Build<Password>("Password", 0, {}, nullptr, &Password::StorePassword, {{"minCharacters", 6}});
  const auto repeat = Build<Confirm>("Repeat", 1, {.required = true}, nullptr, nullptr, {},
                                     [&](Confirm& f) { f.baseField = password->Field(); });
  driver.RunUntil([&] { return repeat->Field()->DbField() != nullptr; });
  driver.Step(2);
  password->SetMember(account, role);
  repeat->SetMember(account, role);
  const auto repeatShown = [&] { return repeat->Field()->Owner()->ActiveSelf(); };
  EXPECT_FALSE(repeatShown());

  Edit(*password, "secret1");
  // "secret1" has 7 characters and the row asks for 6, so the password is valid and the repeat
  // appears. Nothing is stored yet, as the repeat does not match.
  EXPECT_TRUE(repeatShown());
  EXPECT_FALSE(account->CheckPassword("secret1")) << "not confirmed yet";
  Edit(*repeat, "secret1");
  // The end of edit in the repeat makes the password field store. Edit waited only for the
  // repeat's tasks, so the password's have to be waited for separately.
  Settle(*password);
  EXPECT_TRUE(account->CheckPassword("secret1"));

  Edit(*password, "secret22");
  // The repeat still holds "secret1", which no longer equals "secret22". It turns invalid without
  // being touched, and the account keeps the old password until both match again.
  EXPECT_FALSE(repeat->Field()->IsValid()) << "the base changed under the repeat";
  EXPECT_FALSE(account->CheckPassword("secret22"));
  EXPECT_TRUE(account->CheckPassword("secret1"));
  Edit(*repeat, "secret22");
  Settle(*password);
  EXPECT_TRUE(account->CheckPassword("secret22"));

  // Three characters are below the minimum of 6. Setting the text is enough to hide the repeat,
  // with no end of edit.
  password->SetText("abc");
  EXPECT_FALSE(repeatShown()) << "hidden while the password is invalid";
  // Both stored passwords contain this word, so one search over the whole log covers them.
  for (const auto& line : log.Lines()) EXPECT_THAT(line, ::testing::Not(HasSubstr("secret"))) << "never logged";
}

TEST_F(MemField, PhoneNumbersAreReadWithOrWithoutPrefix) {
  struct Case {
    const char* text;
    bool valid;
    const char* prefix = "";
    const char* area = "";
    const char* number = "";
  };
  const auto role = NewRole(0, /*live=*/false);
  using Phone = UI::MemPhoneFieldScript;
  const auto field = Mem<Phone>("Phone", 0, {.required = true}, &Phone::DisplayPhone, &Phone::StorePhone);
  field->SetMember(account, role);
  // All cases run on one field and one role, so each valid number rewrites the same row. Ten
  // digits get the prefix 1: "(312) 555-0142" gives 1, 312 and 5550142. With eleven the first
  // digit is the prefix, as the 4 in "4 312 555 0144". Nine digits, twelve digits and letters are
  // refused.
  for (const auto& c :
       {Case{"(312) 555-0142", true, "1", "312", "5550142"}, Case{"312.555.0143", true, "1", "312", "5550143"},
        Case{"4 312 555 0144", true, "4", "312", "5550144"}, Case{"+1-312-555-0145", true, "1", "312", "5550145"},
        Case{"312 555 014", false}, Case{"123 4567 89012", false}, Case{"312 CALL NOW", false}}) {
    Edit(*field, c.text);
    EXPECT_EQ(field->Field()->IsValid(), c.valid) << c.text;
    // A refused number has no parts to compare; the list still holds the row of the last valid
    // one.
    if (!c.valid) continue;
    const auto phones = Active(role->MemberPhonesList());
    ASSERT_EQ(phones.size(), 1U) << c.text;
    EXPECT_EQ(phones[0]->PhonePrefixCode(), c.prefix) << c.text;
    EXPECT_EQ(phones[0]->AreaCode(), c.area) << c.text;
    EXPECT_EQ(phones[0]->PhoneNumber(), c.number) << c.text;
  }
  Await(field->Display());
  // The field was left with the refused "312 CALL NOW". The display replaces it with the last
  // number stored, joined from 1, 312 and 5550145 behind a plus sign.
  EXPECT_EQ(field->Text(), "+13125550145");

  // Without required there is no test: a text that is no number writes nothing and says so.
  const auto loose = Mem<Phone>("Phone2", 1, {}, &Phone::DisplayPhone, &Phone::StorePhone);
  // A fresh role, so an empty phone list shows that this store wrote nothing.
  const auto other = NewRole(1, false);
  loose->SetMember(account, other);
  log.Clear();
  Edit(*loose, "call me");
  EXPECT_THAT(Active(other->MemberPhonesList()), IsEmpty());
  EXPECT_THAT(log.Warnings(), ElementsAre(HasSubstr("Phone2")));
  EXPECT_THAT(Failures(), IsEmpty());
}

TEST_F(MemField, WithoutAMemberTheOperationsFailAndShowNothing) {
  const auto name = Mem<MemInfoFieldScript>("FirstName", 0, {}, &MemInfoFieldScript::DisplayFirstName,
                                            &MemInfoFieldScript::StoreFirstName);
  // SetMember was never called on this field. The failure comes out when Await takes the task's
  // result.
  EXPECT_THROW(Await(name->Display()), Platform::InvalidOperationException);
  EXPECT_THROW(Await(name->Store()), Platform::InvalidOperationException);
  const auto membership = Mem<MemInfoFieldScript>("Membership", 1, {}, &MemInfoFieldScript::DisplayMembership, nullptr);
  // A role without an account is not enough here: the membership display needs the account and
  // fails without it.
  membership->SetMember(nullptr, NewRole(0));
  EXPECT_THROW(Await(membership->Display()), Platform::InvalidOperationException);

  // Shown by itself with nobody signed in: the member manager's failure, an empty field.
  const auto shown =
      Mem<MemInfoFieldScript>("LastName", 2, {.autoDisplay = true}, &MemInfoFieldScript::DisplayLastName, nullptr);
  // The display started by itself during the frames Mem runs, so no caller held its task and the
  // failure went to the sink.
  EXPECT_EQ(shown->Text(), "");
  // Exactly one entry: the failures caught by EXPECT_THROW above went to their callers and are not
  // reported a second time.
  EXPECT_THAT(Failures(), ElementsAre(HasSubstr("Attempted to access signed-in member when no member is signed in.")));
}

}  // namespace
}  // namespace Kelvora::App::Testing
