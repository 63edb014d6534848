// The roles display over the fake project manager's Group catalogue: the role-name test and its
// suggestions, duplicate rows, the edit mode and the rights, Back, and the role picker with its
// new-role form and the role description.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/UI/InputFieldMessageScript.h"
#include "Kelvora.App/UI/InputSuggestionScript.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/Popups/PickRolePopupScript.h"
#include "Kelvora.App/UI/Popups/RoleDescPopupScript.h"
#include "Kelvora.App/UI/RolesDisplayScript.h"
#include "Kelvora.App/UI/RolesDisplayTemplates.h"
#include "Kelvora.Client/Tables/DbRelationReputationCategories.h"
#include "Kelvora.Client/Tables/DbRoleMaster.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Platform/Engine/SceneManager.h"
#include "tests/Kelvora.App/UI/WidgetTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::PermissionsFlags;
using Client::Tables::DbRoleMaster;
using Group = Client::Tables::DbRelationReputationCategories::Keys;
using UI::Popups::PickRolePopupScript;
using UI::Popups::RoleDescPopupScript;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A display whose stored set starts empty: Display drops the rows, SaveRoles keeps the keys.
class ListedRoles final : public UI::RolesDisplayScript {
 public:
  ListedRoles() = default;
  // Hands just the base part on, so a copy starts with no saves and a display count of 0 instead
  // of inheriting the source's records.
  ListedRoles(const ListedRoles& other) : RolesDisplayScript(other) {}

  void Open(std::vector<std::int64_t> spheres) { Initialize(std::move(spheres)); }
  // Runs for the first build and again when Back undoes an edit. Rows are removed from the last
  // one down, so the index passed is valid until the list is empty, and the base then starts
  // without leftovers.
  Platform::Task<> Display() override {
    while (!Roles().empty()) RemoveRoleRowAt(Roles().size() - 1);
    // Counted before the base is awaited, so a rebuild shows in the count as soon as it starts.
    ++displays;
    co_await RolesDisplayScript::Display();
  }
  [[nodiscard]] CategoryKey Category() const override { return CategoryKey::Group; }
  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return std::make_shared<ListedRoles>(*this);
  }

  std::vector<std::vector<std::int64_t>> saves;
  int displays = 0;

 protected:
  // Dereferences the role of each row without a null test, so it may run only when all rows have a
  // selected role. An empty or unmatched row has none, and Save has to stop before this point for
  // such rows.
  void SaveRoles() override {
    std::vector<std::int64_t> keys;
    for (const auto& row : Roles()) keys.push_back(row->SelectedRole()->RowID());
    // One inner list per save, in row order: a single save of one row with DevOps gives {{12}},
    // which checks both the number of saves and their content.
    saves.push_back(std::move(keys));
  }
};

class RolesDisplay : public WidgetTest {
 protected:
  // Builds the catalogue before the display, then waits for the first Display, so a test body
  // starts with a finished display in view mode and a display count of 1.
  RolesDisplay() {
    // The minimum of 3 is what the search tests count on: "de" is too short to search, "dev" is
    // enough.
    Row("Role Name", {{"minCharacters", 3}, {"jsonValue", R"({"NoSuggestions": "Pick or add a role"})"}});
    for (const auto& [key, name] : {std::pair{11, "Developer"}, std::pair{12, "DevOps"}, std::pair{13, "Designer"},
                                    std::pair{14, "Ops Lead"}})
      projects->roles[Group::Group].push_back(Role(key, name));
    // Filed under Business in the fake while the display asks for Group, so "broker" has to be
    // refused although the role exists.
    projects->roles[Group::Business].push_back(Role(21, "Broker"));
    display = UI::BuildRolesDisplay<ListedRoles>("Roles", canvas, {0, 0}, {1, 0.9f});
    display->Open({5, 6});
    Wait(display->Display());
  }

  // The Group category goes on whatever list the caller files the role in; the key of the fake's
  // roles map is what sets Broker apart. The "Some" qualifications are read back by the role
  // description test.
  static std::shared_ptr<DbRoleMaster> Role(std::int64_t key, const std::string& name) {
    auto role = ReadRow<DbRoleMaster>({{"rowID", key}, {"name", name}, {"qualifications", "Some"}, {"status", 1}});
    role->CategoryList()->Populate({static_cast<std::int32_t>(Group::Group)});
    return role;
  }
  // Edit mode and a new row, its field ready.
  std::shared_ptr<ListedRoles::RoleRowScript> NewRow() {
    // Clicked only from view mode, so a second call adds its row to the edit already under way and
    // leaves the first row in place.
    if (!display->Interactable()) display->editButton->Click();
    display->addButton->Click();
    const auto row = display->Roles().back();
    // The field's row arrives asynchronously and carries the minimum length, so typing before it
    // is there would be tested without that limit.
    driver.RunUntil([&] { return row->Field()->DbField() != nullptr; });
    driver.Step();
    return row;
  }
  void Type(const std::shared_ptr<ListedRoles::RoleRowScript>& row, const std::string& text) {
    // Character by character, as typing changes the text (the rows share their template's path).
    row->Field()->SetText("");
    // Each prefix passes through the field's change handling: "dev" is seen as "d", "de" and
    // "dev", which matters to the tests that count searches.
    for (const char c : text) row->Field()->SetText(row->Field()->Text() + c);
  }
  static std::vector<std::string> Names(const std::vector<std::shared_ptr<DbRoleMaster>>& roles) {
    std::vector<std::string> names;
    for (const auto& role : roles) names.push_back(role->Name().value_or(""));
    return names;
  }
  static bool Visible(const std::shared_ptr<Platform::Button>& button) { return button->Owner()->ActiveSelf(); }
  // Two separate conditions: a change makes the button visible, and valid rows make it
  // interactable. A new empty row gives the first without the second.
  bool SaveOffered() const { return Visible(display->saveButton) && display->saveButton->IsInteractable(); }
  template <typename T>
  T Wait(Platform::Task<T> task) {
    // Steps the engine instead of blocking, since the task may need further frames to complete.
    driver.RunUntil([&] { return task.IsCompleted(); });
    return task.Result();
  }
  void Wait(Platform::Task<> task) {
    driver.RunUntil([&] { return task.IsCompleted(); });
    task.Result();
  }

  std::shared_ptr<ListedRoles> display;
};

TEST_F(RolesDisplay, StartsInViewModeWithNothingToSave) {
  EXPECT_FALSE(display->Interactable());
  EXPECT_FALSE(display->HasChanged());
  EXPECT_TRUE(Visible(display->editButton));
  EXPECT_FALSE(Visible(display->addButton));
  EXPECT_FALSE(Visible(display->undoButton));
  EXPECT_FALSE(Visible(display->saveButton));
  EXPECT_FALSE(display->roleTemplate->ActiveSelf());
  EXPECT_THAT(display->Roles(), IsEmpty());
}

TEST_F(RolesDisplay, TypedTextSelectsTheCatalogueRoleIgnoringCase) {
  const auto row = NewRow();
  EXPECT_TRUE(Visible(display->saveButton)) << "a row was added";
  EXPECT_FALSE(display->saveButton->IsInteractable()) << "the empty row is invalid";
  EXPECT_TRUE(Visible(row->PickButton()));
  EXPECT_TRUE(Visible(row->DeleteButton()));
  EXPECT_FALSE(Visible(row->InfoButton()));

  Type(row, "developer");
  EXPECT_TRUE(row->Field()->IsValid());
  ASSERT_NE(row->SelectedRole(), nullptr);
  EXPECT_EQ(row->SelectedRole()->RowID(), 11);
  EXPECT_TRUE(Visible(row->InfoButton()));
  EXPECT_TRUE(SaveOffered());

  // Type clears the field first, so the earlier match on role 11 has to be dropped here, not just
  // left unconfirmed.
  Type(row, "de");
  EXPECT_THAT(row->SuggestedRoles(), IsEmpty()) << "under the row's minimum";
  EXPECT_FALSE(row->Field()->IsValid());
  EXPECT_EQ(row->SelectedRole(), nullptr);
  EXPECT_FALSE(display->saveButton->IsInteractable());

  // Six letters, well over the minimum, so the length cannot be what makes it invalid.
  Type(row, "broker");
  EXPECT_FALSE(row->Field()->IsValid()) << "a role of another category";
}

TEST_F(RolesDisplay, ExtendingTheTextFiltersLocallyAndOtherTextSearchesAgain) {
  const auto row = NewRow();
  // Typing passes through "d" and "de" without a search; the third letter makes the first one.
  Type(row, "dev");
  EXPECT_EQ(projects->roleSearches, 1) << "no search under the minimum";
  EXPECT_THAT(Names(row->SuggestedRoles()), ElementsAre("Developer", "DevOps"));
  // "deve" extends "dev", so the two roles already found are filtered in place: Developer stays,
  // DevOps drops out, and the search count stays at 1.
  row->Field()->SetText(row->Field()->Text() + "e");
  EXPECT_EQ(projects->roleSearches, 1);
  EXPECT_THAT(Names(row->SuggestedRoles()), ElementsAre("Developer"));
  // "ops" does not continue "deve", so the held results are no use and a second search runs. It
  // matches inside a name too, which brings in DevOps beside Ops Lead.
  row->Field()->SetText("ops");
  EXPECT_EQ(projects->roleSearches, 2);
  EXPECT_THAT(Names(row->SuggestedRoles()), ElementsAre("DevOps", "Ops Lead"));
  const auto list = row->Field()->GetComponent<UI::InputSuggestionScript>();
  ASSERT_EQ(list->Suggestions().size(), 2U);
  EXPECT_EQ(list->Suggestions()[1]->Text()->GetText(), "Ops Lead");
}

TEST_F(RolesDisplay, TwoRowsWithOneRoleBlockSavingUntilOneIsChangedOrDeleted) {
  const auto first = NewRow();
  const auto second = NewRow();
  Type(first, "Developer");
  Type(second, "developer");
  EXPECT_TRUE(first->Field()->IsValid());
  EXPECT_FALSE(second->Field()->IsValid()) << "the row changed last";
  EXPECT_FALSE(display->saveButton->IsInteractable());
  // Called directly because the disabled button would not get this far: Save itself has to refuse
  // the duplicate and stay in edit mode.
  display->Save();
  EXPECT_THAT(display->saves, IsEmpty());
  EXPECT_TRUE(display->Interactable());

  Type(second, "DevOps");
  EXPECT_TRUE(second->Field()->IsValid());
  EXPECT_TRUE(SaveOffered());

  // The first row takes the second's role: the first is invalid until the second is deleted.
  Type(first, "devops");
  EXPECT_FALSE(first->Field()->IsValid());
  // Deleting a row must test the remaining ones again, as the first row became invalid through
  // this one and its own text does not change.
  second->DeleteButton()->Click();
  EXPECT_TRUE(first->Field()->IsValid());
  ASSERT_TRUE(SaveOffered());
  display->saveButton->Click();
  EXPECT_THAT(display->saves, ElementsAre(ElementsAre(12)));
  EXPECT_FALSE(display->Interactable());
  EXPECT_FALSE(display->HasChanged());
  EXPECT_FALSE(Visible(display->saveButton));
  // The removed object goes away at a step, not within the click; the test's own pointer keeps the
  // row script reachable to ask for its owner.
  driver.Step();
  EXPECT_FALSE(second->Owner()) << "the deleted row's object is gone";
}

TEST_F(RolesDisplay, BackInEditModeUndoesAndStaysASecondBackLeaves) {
  NewRow();
  // The second argument is true for Back. The answer false keeps the screen, while the undo it
  // started may still be running, hence the wait on the next line.
  EXPECT_FALSE(Wait(display->OnScreenCleanup(ScreenName::LCHome, true)));
  driver.RunUntil([&] { return !display->Interactable(); });
  EXPECT_THAT(display->Roles(), IsEmpty()) << "rebuilt from the stored set";
  // One display from the fixture's constructor and one from the undo.
  EXPECT_EQ(display->displays, 2);
  EXPECT_TRUE(Wait(display->OnScreenCleanup(ScreenName::LCHome, true)));

  // A forward move in edit mode neither saves nor undoes.
  NewRow();
  EXPECT_TRUE(Wait(display->OnScreenCleanup(ScreenName::LCTwo, false)));
  EXPECT_TRUE(display->Interactable());
  EXPECT_EQ(display->Roles().size(), 1U);
  EXPECT_THAT(display->saves, IsEmpty());
  EXPECT_EQ(display->Layer(), CleanupLayer::EditArea);
}

TEST_F(RolesDisplay, ViewRightsHideTheEditControlsInEitherMode) {
  display->SetPermissions(PermissionsFlags::View);
  EXPECT_FALSE(display->Interactable());
  EXPECT_FALSE(Visible(display->editButton));

  display->SetPermissions(PermissionsFlags::All);
  EXPECT_TRUE(Visible(display->editButton));
  const auto row = NewRow();
  // Rights withdrawn in the middle of an edit: adding and deleting go, but picking and undo stay,
  // so the member can still get out of the edit mode.
  display->SetPermissions(PermissionsFlags::View);
  EXPECT_TRUE(display->Interactable()) << "the edit mode stays";
  EXPECT_FALSE(Visible(display->addButton));
  EXPECT_FALSE(Visible(row->DeleteButton()));
  EXPECT_TRUE(Visible(row->PickButton()));
  EXPECT_TRUE(Visible(display->undoButton));
  EXPECT_FALSE(Visible(display->editButton));
}

// Adds the spheres and categories that the new-role form offers, on top of the roles display with
// its Group catalogue.
class RolePicker : public RolesDisplay {
 protected:
  RolePicker() {
    for (const auto& [key, name] : {std::pair{5, "Music"}, std::pair{6, "Film"}}) {
      auto sphere = ReadRow<Client::Tables::DbSphereMaster>({{"rowID", key}, {"name", name}, {"status", 1}});
      // Stored both by key and in the primary list, so the fake can answer a lookup of one sphere
      // as well as a request for the list.
      spheres->rows[key] = sphere;
      spheres->primary.push_back(sphere);
    }
    for (const auto& [key, name] : {std::pair{31, "Group"}, std::pair{1, "Business"}})
      database->categories.push_back(ReadRow<Client::Tables::DbRelationReputationCategories>(
          {{"rowID", key}, {"name", name}, {"status", 1}}));
  }
  // Pick on the row; the picker when its form is ready.
  std::shared_ptr<PickRolePopupScript> Pick(const std::shared_ptr<ListedRoles::RoleRowScript>& row) {
    row->PickButton()->Click();
    std::shared_ptr<PickRolePopupScript> picker;
    // The picker is looked up again at each poll, as it may not exist at first. The title and the
    // enabled new-role button together show that its loading is done.
    driver.RunUntil([&] {
      picker = Platform::SceneManager::FindComponent<PickRolePopupScript>();
      return picker && !picker->Title().empty() && picker->newRoleButton->IsInteractable();
    });
    return picker;
  }
};

TEST_F(RolePicker, ListsTheCategorysRolesAndAPickHandsTheRoleToTheRow) {
  const auto row = NewRow();
  // The text would narrow the row's suggestions to two roles, yet the picker is expected to list
  // all four.
  Type(row, "dev");
  const auto picker = Pick(row);
  EXPECT_EQ(picker->Title(), "Pick a Role");
  std::vector<std::string> entries;
  for (const auto& entry : picker->Entries()) entries.push_back(entry->GetComponentInChildren<UI::KVText>()->GetText());
  EXPECT_THAT(entries, ElementsAre("Developer", "DevOps", "Designer", "Ops Lead"));
  EXPECT_FALSE(picker->existingRoleTemplate->ActiveSelf());
  EXPECT_FALSE(picker->newRoleFields->Owner()->ActiveSelf());
  EXPECT_FALSE(picker->backButton->Owner()->ActiveSelf());

  // The entry's info button describes its role; the entry itself picks it.
  picker->Entries()[2]->Children()[1]->GetComponent<Platform::Button>()->Click();
  const auto description = Platform::SceneManager::FindComponent<RoleDescPopupScript>();
  ASSERT_NE(description, nullptr);
  EXPECT_EQ(description->ShownTitle(), "Designer");
  description->Close();
  picker->Entries()[3]->GetComponent<Platform::Button>()->Click();
  driver.RunUntil([&] { return !picker->Owner(); });
  EXPECT_EQ(row->Field()->Text(), "Ops Lead") << "the picked role replaces the text";
  ASSERT_NE(row->SelectedRole(), nullptr);
  EXPECT_EQ(row->SelectedRole()->RowID(), 14);
  EXPECT_TRUE(row->Field()->IsValid());
  EXPECT_TRUE(SaveOffered());
  EXPECT_THAT(Failures(), IsEmpty());
}

TEST_F(RolePicker, ClosingThePickerChangesNothingEvenWhileItLoads) {
  const auto row = NewRow();
  Type(row, "Developer");
  const auto picker = Pick(row);
  picker->Close();
  driver.Step(2);
  EXPECT_EQ(row->Field()->Text(), "Developer");
  EXPECT_EQ(row->SelectedRole()->RowID(), 11);

  // Closed before its title row arrived: the late steps find it gone.
  Platform::TaskCompletionSource<std::shared_ptr<Client::Tables::DbFieldMaster>> title;
  // Leaves the title row pending, so the picker stays in the middle of its loading until the test
  // sets the result.
  database->fields["App/Pick Role Window"] = title.GetTask();
  row->PickButton()->Click();
  // Looked up directly, since Pick waits for a title that cannot arrive yet.
  const auto loading = Platform::SceneManager::FindComponent<PickRolePopupScript>();
  ASSERT_NE(loading, nullptr);
  loading->Close();
  driver.Step(2);
  // Completing the task after the close resumes whatever still waits for it; the row must keep its
  // text and no failure may be reported.
  title.SetResult(FieldRow({{"rowID", 99}, {"name", "Pick Role Window"}, {"value1", "Pick"}}));
  driver.Step(3);
  EXPECT_EQ(row->Field()->Text(), "Developer");
  EXPECT_THAT(Failures(), IsEmpty());
}

TEST_F(RolePicker, TheNewRoleFormStartsFromTheRowAndRefusesAnExistingName) {
  const auto row = NewRow();
  Type(row, "senior dev");
  const auto picker = Pick(row);
  picker->newRoleButton->Click();
  EXPECT_EQ(picker->Title(), "New Role");
  EXPECT_TRUE(picker->backButton->Owner()->ActiveSelf());
  EXPECT_FALSE(picker->existingRoleFields->ActiveSelf());
  const auto form = picker->newRoleFields;
  // The row's text is carried over with its words capitalised: "senior dev" becomes "Senior Dev".
  EXPECT_EQ(form->nameField->Text(), "Senior Dev");
  EXPECT_THAT(form->categoryDropdown->GetSelected(), ElementsAre(31));
  EXPECT_THAT(form->sphereDropdown->GetSelected(), ElementsAre(5, 6));
  EXPECT_THAT(form->CreatedRole()->CategoryList()->Snapshot(), ElementsAre(31));

  // Back returns to the list.
  picker->backButton->Click();
  EXPECT_EQ(picker->Title(), "Pick a Role");
  EXPECT_TRUE(picker->existingRoleFields->ActiveSelf());
  picker->newRoleButton->Click();

  // An existing name in any letter case: the invalid alert, nothing added.
  driver.RunUntil([&] { return form->nameField->DbField() != nullptr; });
  // Differs from the catalogue's DevOps in letter case alone, so an exact comparison would let it
  // through.
  form->nameField->SetText("DEVOPS");
  form->shortDescField->SetText("Keeps it running");
  driver.Step();
  form->addButton->Click();
  driver.Step(3);
  EXPECT_FALSE(form->nameField->IsValid());
  EXPECT_EQ(Shown(*form->nameField), "That role exists");
  // Role searches are kept in a counter of their own, so an empty call list here means that no
  // role was added.
  EXPECT_THAT(projects->Calls(), IsEmpty());
  EXPECT_TRUE(picker->Owner()) << "still open";

  // A free name, tested again when the edit ends.
  form->nameField->SetText("Senior Dev");
  // Setting the text does not stand for the end of an edit, so the event is raised by hand to
  // start the name test that enables the add button again.
  form->nameField->EndEditEvent().Raise("Senior Dev");
  driver.RunUntil([&] { return form->addButton->IsInteractable(); });
  form->addButton->Click();
  driver.RunUntil([&] { return !picker->Owner(); });
  EXPECT_THAT(projects->Calls(), ElementsAre("AddRole:Senior Dev"));
  ASSERT_NE(row->SelectedRole(), nullptr);
  EXPECT_EQ(row->SelectedRole()->Name(), "Senior Dev");
  EXPECT_THAT(row->SelectedRole()->SphereList()->Snapshot(), ElementsAre(5, 6));
  EXPECT_EQ(row->SelectedRole()->ShortDesc(), "Keeps it running");
}

TEST_F(RolePicker, TheRoleDescriptionShowsItsKeyAndTakesQualificationsOnlyInAdminMode) {
  const auto role = projects->roles[Group::Group][0];
  // The member's pass must come first: the admin pass writes to the same role object, and "Some"
  // would no longer be found after it.
  for (const bool admin : {false, true}) {
    SCOPED_TRACE(admin ? "admin mode" : "member");
    members->adminMode = admin;
    const auto popup = AppManager::Popups()->Show<RoleDescPopupScript>();
    EXPECT_EQ(popup->Initialize(role), admin);
    driver.Step(2);
    EXPECT_EQ(popup->ShownTitle(), "Developer");
    EXPECT_EQ(popup->ExtraInfo(), admin ? "RoleID: 11" : "");
    EXPECT_EQ(popup->qualificationsField->Text(), "Some");
    EXPECT_EQ(popup->qualificationsField->ReadOnly(), !admin);
    if (admin) {
      popup->qualificationsField->SetText("Some more");
      // The end of the edit is what the test uses to hand the text over; the new value is then
      // read from the role itself, not from the popup.
      popup->qualificationsField->EndEditEvent().Raise("Some more");
      EXPECT_EQ(role->Qualifications(), "Some more");
    }
    popup->Close();
    driver.Step();
  }
}

}  // namespace
}  // namespace Kelvora::App::Testing
