// The member-creation screens on the test service: the form rules of the creation form, sign-up
// keeping everything off the server until the welcome screen's accept, the greeting, an account
// that is already stored only signed in, and the update screen's text and store link.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Kelvora.App.Screens/NewRoleScreenScript.h"
#include "Kelvora.App.Screens/SetProfileInfoScreenScript.h"
#include "Kelvora.App.Screens/SignUpScreenScript.h"
#include "Kelvora.App.Screens/UpdateAvailableScreenScript.h"
#include "Kelvora.App.Screens/WelcomeScreenScript.h"
#include "Kelvora.App/Data/DeviceContact.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/KVInputField.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/PasswordVerifier.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Services/Fakes/FakeAppEnvironment.h"
#include "Platform/Services/Fakes/FakeRemoteSettings.h"
#include "Platform/Services/ServiceLocator.h"
#include "tests/Kelvora.App.Screens/ScreenTest.h"

namespace Kelvora::App::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Drives the member-creation screens the way a user would: text goes into named fields, buttons
// are clicked by path, and Idle() lets the app settle before a result is checked. Results are read
// in two places, in the app (screen shown, visible nodes, field texts) and on the service, through
// the members manager or a client made for the purpose. A new member passes from the form through
// confirm to the welcome screen and its accept, and tests have to keep that order because the
// welcome screen works on the account and role the form hands it. Tests that start further along
// build those two rows themselves and open the welcome screen with them.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

constexpr auto kSignUp = ScreenName::SignUp;
constexpr auto kWelcome = ScreenName::WelcomeNewMember;
// Membership types of the catalogue: a person's and an organisation's.
constexpr std::int32_t kPerson = 1;
// The type that hides the nickname field on the new-role form; with type 1 the same field is
// shown.
constexpr std::int32_t kGroup = 10;

// Adds form helpers to ScreenTest and holds no data of its own, so what a test leaves behind sits
// in the inherited driver, the managers and the service.
class MemberCreationScreens : public ScreenTest {
 protected:
  // Looks the script up at the moment of the call, so tests ask again after an Open() instead of
  // keeping the result from an earlier visit.
  std::shared_ptr<Screens::SignUpScreenScript> Form() {
    return driver.GetComponent<Screens::SignUpScreenScript>(Platform::ToString(kSignUp));
  }
  // Leaves the form ready to confirm: both password fields get the same text because the repeat
  // must match. The nickname is skipped when empty, which still gives a finished form, and the
  // closing Idle() lets callers check the buttons straight away.
  void FillSignUp(const std::string& email, const std::string& nickname = "") {
    Type(kSignUp, "firstNameField", "Kit");
    Type(kSignUp, "lastNameField", "Moran");
    if (!nickname.empty()) Type(kSignUp, "nicknameField", nickname);
    Type(kSignUp, "emailField", email);
    Type(kSignUp, "passwordField", "s3cret-pass");
    Type(kSignUp, "passwordConfirmField", "s3cret-pass");
    Idle();
  }
  // Empties a field and ends the edit, as deleting its text does.
  void Clear(ScreenName screen, const std::string& name) {
    // There is no Idle() in this helper; a caller that looks at the form's buttons afterwards has
    // to run it first.
    Find<UI::KVInputField>(screen, name)->SetText("");
    driver.EndEdit(Path(screen, name));
  }
  // Asks for both signs, so a form showing the button together with the message counts as
  // unfinished. A false result doesn't tell which of the two failed, which is why some checks look
  // at the nodes one by one.
  bool Finished() { return Visible(kSignUp, "confirmButton") && !Visible(kSignUp, "notFinishedMessage"); }
  // Reads what the input field holds, not the row behind it; the two can differ, as with an
  // address that is shown but refused.
  std::string Text(ScreenName screen, const std::string& name) { return Find<UI::KVInputField>(screen, name)->Text(); }
  // Asks the app's own members manager by e-mail address and waits for the answer.
  bool Exists(const std::string& email) { return Run(members->CheckMemberExists(email)); }
};

// Takes one form back and forth between finished and unfinished, so that a button which appears
// once and then stays would fail as well.
TEST_F(MemberCreationScreens, TheFormShowsConfirmOnlyWhileEveryShownFieldIsValid) {
  Open(kSignUp);
  EXPECT_FALSE(Visible(kSignUp, "confirmButton"));
  EXPECT_TRUE(Visible(kSignUp, "notFinishedMessage"));
  FillSignUp("kit@example.org");
  EXPECT_TRUE(Finished());

  // A field turning invalid hides confirm, whatever the others hold; turning valid again shows it.
  Clear(kSignUp, "lastNameField");
  Idle();
  EXPECT_FALSE(Visible(kSignUp, "confirmButton"));
  EXPECT_TRUE(Visible(kSignUp, "notFinishedMessage"));
  Type(kSignUp, "lastNameField", "Moran");
  Idle();
  EXPECT_TRUE(Finished());

  // The repeat of the password is required once shown: a different repeat keeps the form unfinished.
  Type(kSignUp, "passwordConfirmField", "x");
  Idle();
  EXPECT_FALSE(Finished());
  // The wrong repeat "x" is emptied before the right one is typed, so the field passes through
  // empty on its way back to valid.
  Clear(kSignUp, "passwordConfirmField");
  Type(kSignUp, "passwordConfirmField", "s3cret-pass");
  Idle();
  EXPECT_TRUE(Finished());
}

// Two different rules meet here. Whether confirm is shown depends on the field's own active flag,
// while confirming validates just the fields that can be seen, so a field under a hidden parent is
// treated differently by the two.
TEST_F(MemberCreationScreens, HiddenFieldsAreRequiredByTheirOwnFlagAndValidatedOnlyWhenShown) {
  struct Case {
    const char* name;
    bool ownFlag;       // the last-name field's own active flag
    bool underHidden;   // moved under an inactive parent
    bool finished;      // confirm shown with the field empty
    bool confirms;      // confirm reaches the welcome screen with the field empty
  };
  // In the last row the empty field's own flag is on, so it still counts as required and confirm
  // stays hidden. Its parent is off, so it isn't seen, the validation passes it over and the
  // confirm reaches the welcome screen.
  for (const Case c : {Case{"shown", true, false, false, false}, Case{"own flag off", false, false, true, true},
                       Case{"own flag on, parent hidden", true, true, false, true}}) {
    SCOPED_TRACE(c.name);
    // The form is opened anew because the case before may have switched the last-name field off
    // and ended on the welcome screen.
    Open(kSignUp);
    // The two flags give a different address per row: kit.ad, kit.bd and kit.ac. No case can then
    // fail on an address used by another.
    FillSignUp("kit." + std::string(c.ownFlag ? "a" : "b") + (c.underHidden ? "c" : "d") + "@example.org");
    // Found before the move below, since the field's path changes once it has another parent.
    // Clear() goes by path too and therefore also comes first.
    const auto last = driver.Find(Path(kSignUp, "lastNameField"));
    Clear(kSignUp, "lastNameField");
    Idle();
    if (c.underHidden) {
      const auto holder = Platform::GameObject::Create("holder", driver.Find(Path(kSignUp, "")));
      // Switching off the holder and not the field keeps the field's own flag on while it is out
      // of sight.
      holder->SetActive(false);
      last->SetParent(holder);
    }
    last->SetActive(c.ownFlag);
    // Changing an active flag is not an edit of a field, so the form is told to work out its
    // validity again.
    Form()->UpdateValidity(true);
    Idle();
    EXPECT_EQ(Finished(), c.finished);
    // Called directly and not through a click, because two of the three rows expect the button to
    // be hidden.
    Run(Form()->OnConfirmClicked());
    Idle();
    EXPECT_EQ(Shown(), c.confirms ? kWelcome : kSignUp);
  }
}

// The address is already taken, which the service knows and the typed text alone doesn't show. The
// confirm has to end there, before the fields that follow.
TEST_F(MemberCreationScreens, ConfirmStopsAtTheFirstFieldThatFailsItsFullValidation) {
  NewMember("taken@example.org");
  Open(kSignUp);
  FillSignUp("taken@example.org");
  // A server-style check on the password, after the e-mail address in form order.
  int passwordChecks = 0;
  // Added after the form is filled, so that typing can't raise the count. It fails whenever it is
  // asked; a count of 0 therefore means the confirm never got as far as the password.
  Find<UI::KVInputField>(kSignUp, "passwordField")
      ->AddAlertedManualValidityTest(
          [&](const std::string&) {
            ++passwordChecks;
            return false;
          },
          UI::KVInputField::DbKey::InvalidAlert);
  Run(Form()->OnConfirmClicked());
  Idle();
  EXPECT_EQ(Shown(), kSignUp);
  // Shows which field stopped the confirm; the screen staying open could have other causes.
  EXPECT_FALSE(Find<UI::KVInputField>(kSignUp, "emailField")->IsValid());
  EXPECT_EQ(passwordChecks, 0);
}

// Asks the service for the same address at each stop: on the welcome screen, back on the form and
// after the accept. The answer may change only at the last one.
TEST_F(MemberCreationScreens, SignUpStoresNothingUntilAcceptAndBackShowsTheTypedValues) {
  Open(kSignUp);
  const auto firstVisit = Form()->newData;
  Open(kSignUp);
  // A fresh visit starts another temporary member, with nothing typed.
  EXPECT_NE(Form()->newData, firstVisit);
  EXPECT_EQ(Text(kSignUp, "firstNameField"), "");

  // The nickname carries markup on purpose. The greeting must show it as literal text, while the
  // form and the stored role must keep it exactly as typed.
  FillSignUp("kit@example.org", "<b>Kit</b>");
  driver.Click(Path(kSignUp, "confirmButton"));
  Idle();
  ASSERT_EQ(Shown(), kWelcome);
  EXPECT_EQ(Find<UI::KVText>(kWelcome, "headerText")->GetText(), "Hi " + UI::KVText::Literal("<b>Kit</b>") + "!");
  EXPECT_FALSE(Exists("kit@example.org"));

  Run(app()->GoBack());
  Idle();
  ASSERT_EQ(Shown(), kSignUp);
  EXPECT_EQ(Text(kSignUp, "firstNameField"), "Kit");
  EXPECT_EQ(Text(kSignUp, "nicknameField"), "<b>Kit</b>");
  EXPECT_EQ(Text(kSignUp, "emailField"), "kit@example.org");
  EXPECT_FALSE(Exists("kit@example.org"));
  // The password is never shown again: it is typed anew.
  EXPECT_EQ(Text(kSignUp, "passwordField"), "");
  // Both password fields came back empty, so they are filled again before confirm can be used.
  Type(kSignUp, "passwordField", "s3cret-pass");
  Type(kSignUp, "passwordConfirmField", "s3cret-pass");
  Idle();

  driver.Click(Path(kSignUp, "confirmButton"));
  Idle();
  ASSERT_EQ(Shown(), kWelcome);
  // Fetched while the welcome screen is still shown. Their row IDs are read after the accept, to
  // find the stored rows.
  const auto account = driver.GetComponent<Screens::WelcomeScreenScript>(Platform::ToString(kWelcome))->newData;
  const auto role = driver.GetComponent<Screens::WelcomeScreenScript>(Platform::ToString(kWelcome))->newRole;
  driver.Click(Path(kWelcome, "acceptButton"));
  Idle();
  EXPECT_EQ(Shown(), ScreenName::MyProfile);

  // Read back by a second client: the account Active, its role with the names typed.
  Client::KelvoraClient reader(BaseUrl());
  const auto stored = Run(reader.GetRow<DbMemberData>(account->RowID(), false));
  // A missing row comes back as null, so the test stops here before using it.
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->Status(), Client::DbStatusMasterKeys::Active);
  const auto storedRole = Run(reader.GetRow<DbMemberRoleMaster>(role->RowID(), false));
  ASSERT_NE(storedRole, nullptr);
  EXPECT_EQ(storedRole->FirstName(), "Kit");
  EXPECT_EQ(storedRole->Nickname(), "<b>Kit</b>");
  EXPECT_EQ(storedRole->Email(), "kit@example.org");
  // The same question as the two before, now answered yes, which shows that the earlier "no"
  // didn't come from a lookup unable to find the address.
  EXPECT_TRUE(Exists("kit@example.org"));
}

// The nickname wins when there is one, otherwise the first name is used. With no nickname and the
// organisation "Acme" the greeting is still "Hi Katherine!".
TEST_F(MemberCreationScreens, TheWelcomeGreetsByTheShortName) {
  struct Case {
    const char* nickname;
    const char* orgName;
    const char* expected;
  };
  // A first role (index 0) is a person's: its organisation name is not its name.
  for (const Case c : {Case{"Kit", "Acme", "Kit"}, Case{nullptr, "Acme", "Katherine"},
                       Case{nullptr, nullptr, "Katherine"}}) {
    // CreateTempData() fills this pointer through its parameter and returns the account, so the
    // role can be used right after the call.
    std::shared_ptr<DbMemberRoleMaster> role;
    const auto data = members->CreateTempData(role, Client::DbStatusMasterKeys::Inactive);
    role->SetFirstName("Katherine");
    // A null entry leaves the nickname unset, which is not the same as setting it to an empty
    // string.
    if (c.nickname) role->SetNickname(std::string(c.nickname));
    if (c.orgName) role->SetOrgName(std::string(c.orgName));
    Open(kWelcome, {data, role});
    EXPECT_EQ(Find<UI::KVText>(kWelcome, "headerText")->GetText(), "Hi " + UI::KVText::Literal(c.expected) + "!");
  }
}

TEST_F(MemberCreationScreens, AnAccountAlreadyStoredIsOnlySignedInAndTheAgreementOpensItsAddress) {
  const auto ana = NewMember("ana@example.org");
  // Loaded again through the app's manager, because the rows in ana belong to the fixture's writer
  // and the screen works with the app's own.
  const auto account = Run(members->GetData(ana.account->RowID()));
  const auto role = Run(members->GetRole(ana.role->MemberRoleID()));
  Open(kWelcome, {account, role});
  // The agreement is opened before the accept, since accepting leaves the welcome screen.
  driver.Click(Path(kWelcome, "eulaButton"));
  Idle();
  const auto environment =
      std::dynamic_pointer_cast<Platform::FakeAppEnvironment>(Platform::ServiceLocator::GetAppEnvironment());
  EXPECT_THAT(environment->OpenedUrls(), ElementsAre("https://kelvora.example.org/eula"));

  driver.Click(Path(kWelcome, "acceptButton"));
  Idle();
  EXPECT_EQ(Shown(), ScreenName::MyProfile);
  // The current role is the one handed in, so the accept signed in the existing member and not a
  // new one.
  EXPECT_EQ(members->Current()->MemberRoleID(), ana.role->MemberRoleID());
}

TEST_F(MemberCreationScreens, TheUpdateScreenStatesBothVersionsAndOpensTheStoreLink) {
  const auto environment =
      std::dynamic_pointer_cast<Platform::FakeAppEnvironment>(Platform::ServiceLocator::GetAppEnvironment());
  const auto remote =
      std::dynamic_pointer_cast<Platform::FakeRemoteSettings>(Platform::ServiceLocator::GetRemoteSettings());
  // Order matters from here on: the values are set and delivered first, then SetValues() takes
  // them into the settings, and only then is the screen opened to build its text.
  environment->SetVersion("1.2.0");
  // The version has two parts where the installed one has three; the message has to show it as
  // delivered, "2.1", with no part added.
  remote->SetServiceValues({{"LatestVersion-Android", std::string("2.1")},
                            {"UpdateLink-Android", std::string("https://store.example.org/kelvora")}});
  remote->Deliver(true);
  Settings::SetValues();
  Open(ScreenName::UpdateAvailable);
  EXPECT_EQ(Find<UI::KVText>(ScreenName::UpdateAvailable, "updateMessage")->GetText(),
            "This application is version 1.2.0. The latest version is version 2.1. Please update to the latest "
            "version.");
  // Showing the screen must not open the link by itself.
  EXPECT_THAT(environment->OpenedUrls(), IsEmpty());
  driver.Click(Path(ScreenName::UpdateAvailable, "downloadButton"));
  // Checked without an Idle() because the link is opened during the click.
  EXPECT_THAT(environment->OpenedUrls(), ElementsAre("https://store.example.org/kelvora"));
}

TEST_F(MemberCreationScreens, ANewRoleIsACopyKeptInTheAppUntilConfirmThenInsertedCountedAndSignedIn) {
  // Three addresses make three roles with the indexes 0 to 2. The new role therefore gets index 3,
  // and the account must count 4 roles at the end.
  const auto ana = NewMember({"ana@example.org", "ana.1@example.org", "ana.2@example.org"});
  // Set so that the empty tag line expected on the form shows this value is not copied.
  ana.role->SetTagLine(std::string("Old tag"));
  ana.account->SetMembershipType(kPerson);
  // The changes have to be on the service before the sign-in, or the app could load the member
  // without them. An empty list means no write failed.
  ASSERT_TRUE(Client::ServiceTesting::Wait(writer.WaitUntilFinished()).empty());
  SignIn(ana.role);
  Open(ScreenName::NewRole);
  const auto script = driver.GetComponent<Screens::NewRoleScreenScript>(Platform::ToString(ScreenName::NewRole));
  const auto role = script->newRole;
  const auto id = DbMemberRoleMaster::CreateID(ana.account->RowID(), 3);
  EXPECT_EQ(role->MemberRoleID(), id);

  // Copied values show; the fields not copied start with the scene's text; the copied address
  // belongs to the signed-in role, so it is shown but not stored, and the form is unfinished.
  EXPECT_EQ(Text(ScreenName::NewRole, "firstNameField"), "Role");
  EXPECT_EQ(Text(ScreenName::NewRole, "roleNameField"), "New Role");
  EXPECT_EQ(Text(ScreenName::NewRole, "tagLineField"), "");
  EXPECT_EQ(Text(ScreenName::NewRole, "emailField"), "ana@example.org");
  EXPECT_EQ(role->FirstName(), "Role");
  EXPECT_EQ(role->RoleName(), "New Role");
  EXPECT_NE(role->Email(), "ana@example.org");
  EXPECT_FALSE(Visible(ScreenName::NewRole, "confirmButton"));
  EXPECT_TRUE(Visible(ScreenName::NewRole, "nicknameField"));

  Clear(ScreenName::NewRole, "emailField");
  Type(ScreenName::NewRole, "emailField", "ana.3@example.org");
  // Differs from the signed-in role's last name "0", so an edit that lands on the original instead
  // of the copy shows up when that role is read back.
  Type(ScreenName::NewRole, "lastNameField", "x");
  Idle();
  ASSERT_TRUE(Visible(ScreenName::NewRole, "confirmButton"));
  // Nothing of it on the server yet, and the signed-in role untouched.
  EXPECT_FALSE(Exists("ana.3@example.org"));
  Client::KelvoraClient reader(BaseUrl());
  EXPECT_EQ(Run(reader.GetRow<DbMemberRoleMaster>(ana.role->RowID(), false))->LastName(), "0");

  driver.Click(Path(ScreenName::NewRole, "confirmButton"));
  Idle();
  EXPECT_EQ(Shown(), ScreenName::MyProfile);
  EXPECT_EQ(members->Current()->MemberRoleID(), id);
  // A new client, because the one above has already loaded the signed-in role and could answer
  // from what it holds.
  Client::KelvoraClient after(BaseUrl());
  const auto stored = Run(after.GetRow<DbMemberRoleMaster>(role->RowID(), false));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->RoleName(), "New Role");
  EXPECT_EQ(stored->LastName(), "x");
  EXPECT_EQ(stored->Email(), "ana.3@example.org");
  // The new role must have a permission set of its own, or changing the rights of one role would
  // change the other's.
  EXPECT_NE(stored->PermissionsID(), ana.role->PermissionsID());
  EXPECT_EQ(Run(after.GetRow<DbMemberData>(ana.account->RowID(), false))->RoleQuantity(), 4);
  EXPECT_EQ(Run(after.GetRow<DbMemberRoleMaster>(ana.role->RowID(), false))->LastName(), "0");
}

TEST_F(MemberCreationScreens, AnOrganisationSeesNoneOfTheFieldsForPersonsOnly) {
  const auto club = NewMember("club@example.org");
  club.account->SetMembershipType(kGroup);
  ASSERT_TRUE(Client::ServiceTesting::Wait(writer.WaitUntilFinished()).empty());
  SignIn(club.role);
  Open(ScreenName::NewRole);
  EXPECT_FALSE(Visible(ScreenName::NewRole, "nicknameField"));
  // Proves that the form is open, without which the hidden nickname would mean nothing.
  EXPECT_TRUE(Visible(ScreenName::NewRole, "firstNameField"));
}

TEST_F(MemberCreationScreens, AnInviteeChoosesAPasswordOnItsProfileFormAndEndsActive) {
  const auto ivy = NewMember("ivy@example.org", "mailed-code", Client::DbStatusMasterKeys::Pending);
  // Signs in by address and mailed password, not with the SignIn() helper, because it is this
  // sign-in of a Pending account that must lead to the profile form.
  Run(members->SignIn("ivy@example.org", "mailed-code", false));
  Idle();
  ASSERT_EQ(Shown(), ScreenName::SetProfileInfo);
  EXPECT_EQ(Text(ScreenName::SetProfileInfo, "firstNameField"), "Role");
  EXPECT_FALSE(Visible(ScreenName::SetProfileInfo, "confirmButton"));

  // The names are already filled in from the account, so the two password fields are what the form
  // still lacks.
  Type(ScreenName::SetProfileInfo, "passwordField", "ivy-new-pass");
  Type(ScreenName::SetProfileInfo, "passwordConfirmField", "ivy-new-pass");
  Idle();
  ASSERT_TRUE(Visible(ScreenName::SetProfileInfo, "confirmButton"));
  driver.Click(Path(ScreenName::SetProfileInfo, "confirmButton"));
  Idle();
  ASSERT_EQ(Shown(), kWelcome);
  driver.Click(Path(kWelcome, "acceptButton"));
  Idle();
  EXPECT_EQ(Shown(), ScreenName::MyProfile);

  Client::KelvoraClient reader(BaseUrl());
  const auto stored = Run(reader.GetRow<DbMemberData>(ivy.account->RowID(), false));
  EXPECT_EQ(stored->Status(), Client::DbStatusMasterKeys::Active);
  // Checked both ways: the chosen password must fit the stored hash and the mailed one must no
  // longer do so.
  EXPECT_TRUE(Client::Tables::PasswordVerifier::Verify(stored->PasswordHash(), "ivy-new-pass"));
  EXPECT_FALSE(Client::Tables::PasswordVerifier::Verify(stored->PasswordHash(), "mailed-code"));
}

// An invitee made as the app makes one: a signed-in member sends a request to an address-book
// contact, which makes a Pending member and mails it a code. Its own profile form, then the
// welcome screen: the account's status reaches the service only with the accept, and the
// request waiting for it opens the pending connections.
TEST_F(MemberCreationScreens, AnInviteeMadeBySendingARequestIsActivatedOnlyByAcceptAndSeesTheRequest) {
  const auto ana = NewMember("ana@example.org");
  SignIn(ana.role);
  auto contact = std::make_shared<Data::DeviceContact>();
  contact->FirstName = "Ivy";
  contact->LastName = "Stone";
  contact->Emails = {"ivy@example.org"};
  auto request = Client::DbRow::Create<Client::Tables::DbRequestedConnectionsMaster>(Client::DbStatusMasterKeys::Active);
  request->SetRequesterMRID(ana.role->MemberRoleID());
  // The contact has no membership yet, so a temporary ID stands for it as the requestee until the
  // request is sent.
  request->SetRequesteeMRID(members->CreateTempID(contact));
  request->SetWhyConnect(std::string("Join me"));
  (void)Run(members->Send(request));
  // The request is written by the app's client and not by the fixture's writer, so this is the
  // queue to wait for before reading the mail.
  EXPECT_TRUE(Run(database->Client()->WaitUntilFinished()).empty());
  const auto mails = LoggedEmails();
  ASSERT_FALSE(mails.empty());
  // The test takes the password from the mail, as the invitee would.
  const std::string code = mails.back()["data"]["TempPass"];
  ASSERT_FALSE(code.empty());
  members->SignOut();

  Run(members->SignIn("ivy@example.org", code, false));
  Idle();
  ASSERT_EQ(Shown(), ScreenName::SetProfileInfo);
  // Kept from the profile form, since its row ID is needed after that screen has been left.
  const auto account = driver.GetComponent<Screens::SetProfileInfoScreenScript>(Platform::ToString(ScreenName::SetProfileInfo))->account;
  EXPECT_EQ(Text(ScreenName::SetProfileInfo, "firstNameField"), "Ivy");
  // Empties the request log, so the writes made by the invitation and the sign-in are not counted
  // below.
  transport->Clear();
  Type(ScreenName::SetProfileInfo, "passwordField", "ivy-new-pass");
  Type(ScreenName::SetProfileInfo, "passwordConfirmField", "ivy-new-pass");
  Idle();
  driver.Click(Path(ScreenName::SetProfileInfo, "confirmButton"));
  Idle();
  ASSERT_EQ(Shown(), kWelcome);
  // Until the accept the account stays as the invitation left it: no write names its status.
  const auto statusWrites = [&] {
    // Goes through the whole log on each call, so the same lambda gives 0 before the accept and
    // more after it. The quotes in the search text keep a longer column name that merely ends in
    // the word from matching.
    std::size_t count = 0;
    for (const auto& request : transport->Requests()) {
      if (request.Method == "PATCH" && request.Path == "database/md/" + std::to_string(account->RowID()) &&
          request.Body.find("\"status\"") != std::string::npos)
        ++count;
    }
    return count;
  };
  EXPECT_EQ(statusWrites(), 0U);
  Client::KelvoraClient reader(BaseUrl());
  EXPECT_EQ(Run(reader.GetRow<DbMemberData>(account->RowID(), false))->Status(), Client::DbStatusMasterKeys::Pending);

  driver.Click(Path(kWelcome, "acceptButton"));
  Idle();
  EXPECT_EQ(Shown(), ScreenName::LCViewPendConn);
  EXPECT_GT(statusWrites(), 0U);
  // The client above has already loaded this account as Pending, so the changed status is read by
  // another.
  Client::KelvoraClient after(BaseUrl());
  EXPECT_EQ(Run(after.GetRow<DbMemberData>(account->RowID(), false))->Status(), Client::DbStatusMasterKeys::Active);
}

// Watches the app between frames, because a short gap in the indicator would be over by the time
// Idle() returns.
TEST_F(MemberCreationScreens, TheLoadingIndicatorStaysUpFromAcceptUntilTheHomeScreenIsShown) {
  Open(kSignUp);
  FillSignUp("kit@example.org");
  driver.Click(Path(kSignUp, "confirmButton"));
  Idle();
  ASSERT_EQ(Shown(), kWelcome);
  driver.Click(Path(kWelcome, "acceptButton"));
  bool gap = false;  // a frame without the indicator before the profile is shown
  // Started right after the click, with no Idle() in between that would let frames pass unwatched.
  // The shown screen is tested first, so the frame in which the profile appears needs no
  // indicator.
  driver.RunUntil(
      [&] {
        if (Shown() == ScreenName::MyProfile) return true;
        if (!AppManager::Popups()->IsLoading()) gap = true;
        return false;
      },
      kManyFrames);
  EXPECT_FALSE(gap);
  Idle();
  // Also catches the case where the frame limit ran out before the profile was shown.
  EXPECT_EQ(Shown(), ScreenName::MyProfile);
}

TEST_F(MemberCreationScreens, ASignUpWithAnAccountButNoRoleFailsTheLoadWithTheArgumentsText) {
  std::shared_ptr<DbMemberRoleMaster> role;
  const auto data = members->CreateTempData(role, Client::DbStatusMasterKeys::Inactive);
  // Just the account is passed although the role exists too. The load is watched until it
  // completes and then judged by the error screen and the log, since it is expected to fail.
  auto load = app()->LoadScreen(kSignUp, {data});
  driver.RunUntil([&] { return load.IsCompleted(); }, kManyFrames);
  Idle();
  EXPECT_TRUE(app()->ShownError());
  EXPECT_TRUE(driver.Logged(Platform::LogKind::Exception, "There was no data at the given index in the collection."));
}

TEST_F(MemberCreationScreens, WithoutAnUpdateLinkTheDownloadButtonOpensNothingAndWarns) {
  Settings::SetValues();
  // States what the test depends on: the link may be absent or empty, and both count as not set.
  ASSERT_FALSE(Settings::UpdateLink().has_value() && !Settings::UpdateLink()->empty());
  Open(ScreenName::UpdateAvailable);
  driver.Click(Path(ScreenName::UpdateAvailable, "downloadButton"));
  EXPECT_THAT(services.appEnvironment->OpenedUrls(), IsEmpty());
  EXPECT_TRUE(driver.Logged(Platform::LogKind::Warning, "No update link is set"));
}

}  // namespace
}  // namespace Kelvora::App::Testing
