// FieldScript: the field row of a UI object, found by the screen shown and the object's spaced
// name, asked for once per component; a name the screen does not hold is asked again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Kelvora.App/UI/AppFieldScript.h"
#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/Popups/DescPopupScript.h"
#include "Kelvora.App/UI/TextFromFieldScript.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbHelpMaster.h"
#include "Kelvora.Client/Tables/DbMemberData.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Engine/GameObject.h"
#include "tests/Kelvora.App/ShellTest.h"
#include "tests/Kelvora.Client/Client/FakeTransport.h"

namespace Kelvora::App::Testing {
namespace {

using Client::Tables::DbFieldMaster;
using Client::Tables::DbHelpMaster;
using Client::Tables::DbMemberData;
using Client::Tables::DbMemberRoleMaster;
using ::testing::ElementsAre;

// These tests check how a UI object finds its field row and what it does with it: share it among
// readers, hide the object, fill a text or open a help popup. The fake database holds tasks under
// keys made of a scope and the spaced object name, and lists each key it was asked for, so a test
// can count requests. Enabling a FieldScript already asks for the row, so most tests store the row
// before adding the component. The member data decides who counts as signed in, which the
// visibility cases and the help popup depend on.
class FieldScriptTest : public ShellTest {};

TEST_F(FieldScriptTest, TheRowIsAskedForOnceByTheSpacedObjectName) {
  // Left unanswered at first, so both GetField calls below happen while the request is still open
  // and have to share it.
  Platform::TaskCompletionSource<std::shared_ptr<DbFieldMaster>> row;
  database->fields["CloseApplication/Page Title"] = row.GetTask();
  auto field = Platform::GameObject::Create("PageTitle")->AddComponent<UI::FieldScript>();
  auto first = field->GetField();
  auto second = field->GetField();
  // One entry covers three askers: the enabling of the component and the two GetField calls.
  EXPECT_THAT(database->lookups, ElementsAre("CloseApplication/Page Title"));

  const auto read = FieldRow({{"rowID", 4}, {"value1", "Projects"}});
  row.SetResult(read);
  driver.RunUntil([&] { return second.IsCompleted(); });
  EXPECT_EQ(first.Result(), read);
  EXPECT_EQ(second.Result(), read);

  // A failed row stays the answer of that component.
  Platform::TaskCompletionSource<std::shared_ptr<DbFieldMaster>> failing;
  database->fields["CloseApplication/Name"] = failing.GetTask();
  // A second component with its own name asks for itself; what the first one holds is not shared
  // with it.
  auto other = Platform::GameObject::Create("Name")->AddComponent<UI::FieldScript>();
  auto failed = other->GetField();
  failing.SetException(std::make_exception_ptr(Platform::KeyNotFoundException("gone")));
  driver.RunUntil([&] { return failed.IsCompleted(); });
  // Asked again after the failure, the component rethrows the stored error instead of starting a
  // new request.
  EXPECT_THROW((void)other->GetField().Result(), Platform::KeyNotFoundException);
  // One lookup for each of the two components, although the second was read twice.
  EXPECT_EQ(database->lookups.size(), 2U);
}

TEST_F(FieldScriptTest, ANameTheScreenDoesNotHoldFailsAtOnceAndIsAskedAgain) {
  // No row is stored yet, so the lookup made on enabling fails, but that failure does not come out
  // of AddComponent.
  auto field = Platform::GameObject::Create("IDCard")->AddComponent<UI::FieldScript>();
  // The exception comes from the call itself and not from a returned task. That is the difference
  // from the failed row in the test above: here there is no task to keep, so the next call asks
  // again.
  EXPECT_THROW((void)field->GetField(), Platform::KeyNotFoundException);
  database->fields["CloseApplication/ID Card"] =
      Platform::Task<std::shared_ptr<DbFieldMaster>>::FromResult(FieldRow({{"rowID", 9}}));
  EXPECT_EQ(field->GetField().Result()->ID(), 9);
  // Asked when enabled (failing too), then by each reader.
  EXPECT_THAT(database->lookups,
              ElementsAre("CloseApplication/ID Card", "CloseApplication/ID Card", "CloseApplication/ID Card"));
}

// A space goes before a capital that starts a new word and before a digit. A run of capitals stays
// together except for its last letter when a small letter follows: ABCDef gives ABC Def, not A B C
// Def.
TEST_F(FieldScriptTest, ObjectNamesBindToTheirSpacedRowNames) {
  for (const auto& [object, row] : std::vector<std::pair<std::string, std::string>>{
           {"WhyConnect", "Why Connect"}, {"ABCDef", "ABC Def"}, {"Item2", "Item 2"}}) {
    // Cleared for each pair, so the check below sees only the lookups of its own object.
    database->lookups.clear();
    database->fields["CloseApplication/" + row] =
        Platform::Task<std::shared_ptr<DbFieldMaster>>::FromResult(FieldRow({{"rowID", 1}}));
    (void)Platform::GameObject::Create(object)->AddComponent<UI::FieldScript>()->GetField();
    EXPECT_THAT(database->lookups, ElementsAre("CloseApplication/" + row)) << object;
  }
}

TEST_F(FieldScriptTest, AnAppFieldIsLookedUpAmongTheAppWideFields) {
  database->fields["App/App Version"] =
      Platform::Task<std::shared_ptr<DbFieldMaster>>::FromResult(FieldRow({{"rowID", 3}, {"value1", "Version"}}));
  const auto object = Platform::GameObject::Create("AppVersion");
  auto text = object->AddComponent<UI::KVText>();
  // The same naming rule applies, but the scope is App instead of the name of the screen shown.
  object->AddComponent<UI::AppFieldScript>();
  object->AddComponent<UI::TextFromFieldScript>()->text = text;
  // TextFromFieldScript was enabled once its reference was set: enable again to show.
  object->SetActive(false);
  object->SetActive(true);
  driver.RunUntil([&] { return text->GetText() == "Version"; });
  // Still one lookup after the object was switched off and on again: the row is kept across
  // enabling.
  EXPECT_THAT(database->lookups, ElementsAre("App/App Version"));
}

// Visibility by membership, decided each time the object is enabled.
struct VisibilityCase {
  // Also becomes the test's name through the generator at the end of the suite, so it must be
  // unique and made of letters and digits.
  const char* name;
  nlohmann::json row;      // the field row's visibility columns
  bool signedIn;           // as member type 2 (a person)
  bool startsActive;       // the object's state before it is enabled again
  // The expected active flag of the object itself once the rule has been applied.
  bool shown;
};

class FieldVisibility : public FieldScriptTest, public ::testing::WithParamInterface<VisibilityCase> {};

TEST_P(FieldVisibility, TheMembershipListDecidesWhenItHasEntries) {
  const auto& c = GetParam();
  auto row = c.row;
  // A case without a rule has a null json here; assigning a key turns it into an object, so it
  // needs no special handling.
  row["rowID"] = 5;
  database->fields["CloseApplication/Org Name"] = Platform::Task<std::shared_ptr<DbFieldMaster>>::FromResult(FieldRow(row));
  // Being signed in takes two rows: the current role, and the account that carries the membership
  // type compared with the list. Without them there is no type to compare.
  if (c.signedIn) {
    members->current = ReadRow<DbMemberRoleMaster>({{"memberRoleID", 501}, {"status", 1}});
    members->accounts[5] = ReadRow<DbMemberData>({{"memberID", 5}, {"membershipType", 2}, {"status", 1}});
  }
  const auto parent = Platform::GameObject::Create("Canvas");
  const auto object = Platform::GameObject::Create("OrgName", parent);
  // With the parent inactive, adding the script does not enable it yet, so the visibility decision
  // waits until the whole setup is in place.
  parent->SetActive(false);
  object->AddComponent<UI::FieldScript>();
  object->SetActive(c.startsActive);
  parent->SetActive(true);  // enables the script only when the object itself is active
  if (!c.startsActive) object->SetActive(true);
  // Gives the script frames to read the row and the member before the result is checked.
  driver.Step(2);
  EXPECT_EQ(object->ActiveSelf(), c.shown);
}

// The signed-in person has type 2: the list 1, 2 contains it and shows the object, the list 3 does
// not and hides it. With nobody signed in, a list hides the object even if it names type 2, while
// the organisation flag alone leaves it shown.
INSTANTIATE_TEST_SUITE_P(
    FieldScript, FieldVisibility,
    ::testing::Values(
        VisibilityCase{"NoRuleLeavesItShown", {}, true, true, true},
        VisibilityCase{"ListedTypeShows", {{"membershipTypeList", {1, 2}}}, true, true, true},
        VisibilityCase{"UnlistedTypeHides", {{"membershipTypeList", {3}}}, true, true, false},
        // The list is decisive: an organisation-only flag that would allow a person is not read.
        VisibilityCase{"UnlistedTypeHidesWhateverTheOrgFlag", {{"membershipTypeList", {3}}, {"isOrgOnly", false}},
                       true, true, false},
        VisibilityCase{"AListHidesWhileNobodyIsSignedIn", {{"membershipTypeList", {2}}}, false, true, false},
        // Nobody signed in: an organisation flag has nobody to compare with and leaves it alone.
        VisibilityCase{"OrgFlagWithoutMemberLeavesItShown", {{"isOrgOnly", true}}, false, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FieldScriptTest, ShowHelpOpensTheHelpRowForAdministratorsToEdit) {
  // Answers every request with the same help row, so the test does not depend on the request's
  // form.
  auto transport = std::make_shared<Client::Testing::FakeTransport>();
  transport->SetResponder([](const Client::HttpRequest&) -> std::optional<Client::HttpResponse> {
    return Client::HttpResponse{200, R"j([{"rowID":7,"status":1,"shortDesc":"What to write"}])j"};
  });
  database->client = std::make_shared<Client::KelvoraClient>(transport);
  // The helpCode 7 is the link to the help row, whose rowID in the answer above is 7 as well.
  database->fields["CloseApplication/Why Connect"] = Platform::Task<std::shared_ptr<DbFieldMaster>>::FromResult(
      FieldRow({{"rowID", 42}, {"name", "Why Connect"}, {"helpCode", 7}}));
  members->adminMode = true;  // the internal numbers show only to an administrator
  auto field = Platform::GameObject::Create("WhyConnect")->AddComponent<UI::FieldScript>();
  field->ShowHelp();
  // ShowHelp has to load the help row first, so the popup is waited for and not expected right
  // after the call.
  driver.RunUntil([] { return Platform::SceneManager::FindComponent<UI::Popups::DescPopupScript>() != nullptr; });
  const auto popup = Platform::SceneManager::FindComponent<UI::Popups::DescPopupScript>();
  EXPECT_EQ(popup->ShownTitle(), "Why Connect");
  EXPECT_EQ(popup->ExtraInfo(), "FieldID: 42, HelpID: 7");
  EXPECT_EQ(popup->Edit(), UI::Popups::EditRights::Admin);
  // The popup carries the help row and not the field row, although its title comes from the
  // field's name; the cast would give null for the wrong kind.
  const auto help = std::dynamic_pointer_cast<DbHelpMaster>(popup->Described());
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->ShortDesc(), "What to write");
}

}  // namespace
}  // namespace Kelvora::App::Testing
