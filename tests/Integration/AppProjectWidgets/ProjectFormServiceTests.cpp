// The project data form on the project world: field rows with minimums for the four texts, two
// primary spheres with a child each; the form bound to the stored project (every accepted edit
// sent at once) or to a new, not yet inserted one; what it writes is read back by another client.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App/Managers/Database/DatabaseManager.h"
#include "Kelvora.App/Managers/Sphere/SphereManager.h"
#include "Kelvora.App/UI/FieldTemplates.h"
#include "Kelvora.App/UI/LW/ProjectDataScript.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/DbSphereCategories.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "tests/Integration/AppProjectWidgets/ProjectWorldTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::Tables::DbSphereMaster;
using UI::LW::ProjectDataScript;
using Category = Client::Tables::DbSphereCategories::Keys;
using Reason = Client::Tables::DbRelationReputationCategories::Keys;

// Drives the project data form through simulated typing and dropdown choices, then checks the
// bound row, the requests sent and the project in the service. The fixture's constructor writes
// field limits and spheres, loads the app's caches, signs in and opens the screen, and that order
// matters because each step reads what the one before it left. Tests build a form with Form, edit
// it through EndEdit or the driver, and read the result with Stored, which first lets the app's
// client finish sending.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

constexpr auto kNone = static_cast<std::int32_t>(Reason::None);
constexpr auto kBusiness = static_cast<std::int32_t>(Reason::Business);
constexpr auto kPersonal = static_cast<std::int32_t>(Reason::Personal);
constexpr auto kCommunity = static_cast<std::int32_t>(Reason::Community);

class ProjectForm : public ProjectWorldTest {
 protected:
  ProjectForm() {
    UI::RegisterFieldTemplates();
    // The four rows have to exist before the UPDATE below, since it changes only rows whose names
    // it finds.
    for (const char* name : {"Project Name", "Short Desc", "Mission", "Project Values"})
      ScreenField(ScreenName::LWProject, name);
    // With a minimum of 3, "Ha", "Go" and "Ok" are too short by one character, while "Care" and
    // "Harbour" pass.
    Sql("UPDATE \"fm2\" SET \"mincharacters\" = 3 WHERE \"name\" IN ('Project Name', 'Short Desc', 'Mission', "
        "'Project Values')");
    arts = InsertSphere("Arts", Category::Primary);
    business = InsertSphere("Business", Category::Primary);
    // A child is given its parent sphere, so the primary ones are inserted first.
    painting = InsertSphere("Painting", Category::Standard, arts);
    InsertSphere("Finance", Category::Standard, business);
    // The writer's inserts must have reached the service before the caches load, or the app could
    // miss the new spheres.
    EXPECT_TRUE(Client::ServiceTesting::Wait(writer.WaitUntilFinished()).empty());
    Run(database->UpdateCaches());
    Run(std::dynamic_pointer_cast<AppManager::SphereManager>(AppManager::Spheres())->UpdateCaches());
    SignInAs(owner);
    Open(ScreenName::LWProject);
  }

  // The parent of the screen header, so a form built here becomes the header's sibling. It needs
  // an open screen that has a header.
  static std::shared_ptr<Platform::GameObject> Canvas() {
    return Platform::SceneManager::FindComponent<UI::ScreenHeaderScript>()->Owner()->Parent();
  }
  // A form over row showing its values, once the four fields have their rows' limits.
  std::shared_ptr<ProjectDataScript> Form(const std::shared_ptr<DbProjectMaster>& row,
                                          std::function<void()> onNameEndEdit = nullptr) {
    auto form = UI::LW::BuildProjectDataForm(Canvas(), {0, 0.05f}, {1, 0.85f});
    form->Initialize(row, std::move(onNameEndEdit));
    form->UpdateFieldsFromData();
    // The limits arrive some frames after the form is built. The counter is shared with the
    // callbacks by value, so it stays alive even if one of them runs after this method has
    // returned.
    auto limited = std::make_shared<int>(0);
    for (const auto& field : Fields(*form)) field->CallWhenLimitsSet([limited] { ++*limited; });
    // Four is the number of fields that Fields returns; a field added there has to be counted here
    // too. Typing before this point could be judged without the minimums.
    driver.RunUntil([&] { return *limited == 4; }, kManyFrames);
    driver.Step(2);
    return form;
  }
  static std::vector<std::shared_ptr<UI::KVInputField>> Fields(const ProjectDataScript& form) {
    return {form.nameField, form.missionField, form.shortDescField, form.valuesField};
  }
  // The text typed into the field and its edit ended, as the keyboard's done key does.
  void EndEdit(const std::shared_ptr<UI::KVInputField>& field, const std::string& text) {
    // The old text is cleared first, so the typed text replaces it instead of being added to it.
    // An empty text therefore leaves the field empty and still ends the edit.
    const auto path = field->Owner()->Path();
    field->SetText("");
    driver.TypeText(path, text);
    driver.EndEdit(path);
  }
  // A new project of the owner with these values (not inserted).
  std::shared_ptr<DbProjectMaster> NewProject(const std::string& name, const std::string& mission, std::int32_t reason,
                                              std::vector<std::int64_t> spheres) {
    // Created on the app's own client, the one that later inserts it. The reason is set as given,
    // which lets a test store a number outside the list, and the spheres go in as main first, then
    // sub-sphere.
    auto row = DbProjectMaster::Create(*database->Client(), S::Active);
    row->SetMemberRoleID(owner.role->MemberRoleID());
    row->SetName(name);
    row->SetMission(mission);
    row->SetReason(reason);
    row->SphereList()->SetItems(spheres);
    return row;
  }
  // The project as another client reads it, once the app's updates are done.
  std::shared_ptr<DbProjectMaster> Stored(std::int64_t key) {
    Run(database->Client()->WaitUntilFinished());
    // A new client for each call, so a second read in the same test cannot be answered from rows
    // an earlier reader holds.
    readers_.push_back(std::make_unique<Client::KelvoraClient>(BaseUrl()));
    return Client::ServiceTesting::Wait(readers_.back()->GetRow<DbProjectMaster>(key, false));
  }
  // Counts since the transport was last cleared. Only updates of existing rows are PATCH requests
  // here, so reads do not disturb the count.
  std::size_t Patches() const {
    std::size_t count = 0;
    for (const auto& request : transport->Requests()) count += request.Method == "PATCH" ? 1 : 0;
    return count;
  }

  std::shared_ptr<DbSphereMaster> arts, business, painting;

 private:
  std::vector<std::unique_ptr<Client::KelvoraClient>> readers_;  // each outlives the rows it read
};

TEST_F(ProjectForm, ChoosingPersonalStoresItAndASecondCopyShowsIt) {
  const auto mine = AppProject();
  const auto form = Form(mine);
  // Option 0 is the placeholder, then come Business 1, Personal 2 and Community 3.
  driver.SelectOption(form->reasonDropdown->Owner()->Path(), 2);
  EXPECT_EQ(mine->Reason(), kPersonal);

  const auto stored = Stored(project->RowID());
  EXPECT_EQ(stored->Reason(), kPersonal);
  // The first form is removed and a frame run before the second is built, so only one form stands
  // on the canvas and the second can show only what the other client read.
  Platform::Destroy(form->Owner());
  driver.Step();
  const auto theirs = Form(stored);
  EXPECT_EQ(theirs->reasonDropdown->Value(), 2);
  EXPECT_EQ(theirs->reasonDropdown->CaptionText()->GetText(), "Personal");
}

// Complete only with a valid name, mission and reason and a main sphere with a sub-sphere; a
// stored reason that is None or outside the list shows the placeholder and is not rewritten.
TEST_F(ProjectForm, CompletenessFollowsNameMissionReasonAndSpheres) {
  struct Case {
    const char* name;
    std::string projectName, mission;
    std::int32_t reason;
    bool withSpheres;
    int option;
    bool complete;
  };
  // Each failing case spoils one thing in the first, complete case. "Ha" has 2 characters against
  // a minimum of 3; reason 7 matches no option, so the dropdown stays at 0 while the row keeps 7.
  const Case cases[] = {
      {"all there", "Harbour", "Build boats", kBusiness, true, 1, true},
      {"community", "Harbour", "Build boats", kCommunity, true, 3, true},
      {"no name", "", "Build boats", kBusiness, true, 1, false},
      {"name too short", "Ha", "Build boats", kBusiness, true, 1, false},
      {"no mission", "Harbour", "", kBusiness, true, 1, false},
      {"reason None", "Harbour", "Build boats", kNone, true, 0, false},
      {"reason outside the list", "Harbour", "Build boats", 7, true, 0, false},
      {"no spheres", "Harbour", "Build boats", kBusiness, false, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto row = NewProject(c.projectName, c.mission, c.reason,
                                c.withSpheres ? std::vector<std::int64_t>{arts->RowID(), painting->RowID()}
                                              : std::vector<std::int64_t>{});
    // Short description and values are empty (below their minimum) in every case.
    const auto form = Form(row);
    // The short description is invalid in the complete cases as well, which shows that it does not
    // count towards completeness.
    EXPECT_FALSE(form->shortDescField->IsValid());
    EXPECT_EQ(form->reasonDropdown->Value(), c.option);
    // The getter and the method must give the same answer in every case.
    EXPECT_EQ(form->GetIsComplete(), c.complete);
    EXPECT_EQ(form->Complete(), c.complete);
    EXPECT_EQ(row->Reason(), c.reason) << "showing the reason writes none";
    Platform::Destroy(form->Owner());
    driver.Step();
  }
}

TEST_F(ProjectForm, AcceptedEditsAreSentAndInvalidNamesAndMissionsAreNot) {
  {
    // Values are stored before the form opens, so a rejected edit can be told from one that
    // cleared the text. The block also keeps this reference apart from the later variable of the
    // same name.
    auto& stored = *project;
    stored.SetMission("Build boats");
    stored.SetProjectValues("Care");
    stored.SetShortDesc("Boats for all");
    EXPECT_TRUE(Client::ServiceTesting::Wait(writer.WaitUntilFinished()).empty());
  }
  int renamed = 0;
  const auto mine = AppProject();
  const auto form = Form(mine, [&] { ++renamed; });

  // All four texts are below the minimum, yet only name and mission hold theirs back. The short
  // description and the values are written regardless.
  EndEdit(form->nameField, "Ha");
  EndEdit(form->missionField, "Go");
  EndEdit(form->shortDescField, "");
  EndEdit(form->valuesField, "Ok");
  EXPECT_FALSE(form->nameField->IsValid());
  EXPECT_FALSE(form->Complete());
  // The callback given to Form runs for accepted names only, so "Ha" does not raise the count.
  EXPECT_EQ(renamed, 0);
  auto stored = Stored(project->RowID());
  EXPECT_EQ(stored->Name(), "Harbour");
  EXPECT_EQ(stored->Mission(), "Build boats");
  EXPECT_EQ(stored->ShortDesc(), "") << "cleared, although below its minimum";
  EXPECT_EQ(stored->ProjectValues(), "Ok") << "written although below its minimum";

  // The 14 typed characters become 11 once the outer spaces are cut. The mission edit that follows
  // does not run the name callback, so the count ends at 1.
  EndEdit(form->nameField, "  Harbour Two ");
  EndEdit(form->missionField, "Build ships");
  EXPECT_EQ(renamed, 1);
  stored = Stored(project->RowID());
  EXPECT_EQ(stored->Name(), "Harbour Two") << "trimmed";
  EXPECT_EQ(stored->Mission(), "Build ships");
}

TEST_F(ProjectForm, ShowingTheStoredValuesSendsNothing) {
  project->SetMission("Build boats");
  project->SetProjectValues("Care");
  project->SetReason(kCommunity);
  project->SphereList()->SetItems({arts->RowID(), painting->RowID()});
  EXPECT_TRUE(Client::ServiceTesting::Wait(writer.WaitUntilFinished()).empty());
  const auto mine = AppProject();
  // Cleared after the app has read the project, so what is counted from here on comes from
  // building and showing the form.
  transport->Clear();
  const auto form = Form(mine);
  // Filling the fields a second time must not look like an edit either.
  form->UpdateFieldsFromData();
  driver.Step(3);
  // Without this wait an update still on its way would escape the count.
  Run(database->Client()->WaitUntilFinished());
  EXPECT_EQ(Patches(), 0U);
  EXPECT_EQ(form->reasonDropdown->Value(), 3);
  EXPECT_EQ(form->sphereDropdown->Value(), 1);
  EXPECT_TRUE(form->Complete());
}

TEST_F(ProjectForm, ANewProjectChangesOnlyTheRowUntilItsInsertCarriesTheEdits) {
  const auto row = NewProject("", "", kNone, {});
  // NewProject leaves the permissions unset, so they are given here, before the form reads the
  // row.
  Client::PermissionUtils::SetPermissions(*row, *open);
  const auto form = Form(row);
  transport->Clear();
  EndEdit(form->nameField, "Lighthouse");
  EndEdit(form->missionField, "Guide ships");
  EndEdit(form->shortDescField, "A light");
  EndEdit(form->valuesField, "Safety");
  driver.SelectOption(form->reasonDropdown->Owner()->Path(), 3);
  // The main sphere comes first because the sub-spheres on offer depend on it. Option 1 is Arts,
  // the parent of Painting.
  driver.SelectOption(form->sphereDropdown->Owner()->Path(), 1);
  form->subSphereDropdown->SelectPKey(painting->RowID());
  driver.Step(2);
  EXPECT_TRUE(form->Complete());
  EXPECT_EQ(row->Name(), "Lighthouse");
  // The edits are already in the row, but nothing has been sent as an update.
  EXPECT_EQ(Patches(), 0U);

  // This insert is the first write of the row, so every value read back below travelled with it.
  Run(database->Client()->Insert(row));
  const auto stored = Stored(row->RowID());
  EXPECT_EQ(stored->Name(), "Lighthouse");
  EXPECT_EQ(stored->Mission(), "Guide ships");
  EXPECT_EQ(stored->ShortDesc(), "A light");
  EXPECT_EQ(stored->ProjectValues(), "Safety");
  EXPECT_EQ(stored->Reason(), kCommunity);
  // The order is part of the check: main sphere first, then its sub-sphere.
  EXPECT_THAT(stored->SphereList()->Snapshot(), ::testing::ElementsAre(arts->RowID(), painting->RowID()));
}

TEST_F(ProjectForm, WithoutEditEveryControlIsReadOnlyAndWithoutViewHidden) {
  project->SphereList()->SetItems({arts->RowID(), painting->RowID()});
  EXPECT_TRUE(Client::ServiceTesting::Wait(writer.WaitUntilFinished()).empty());
  // With View the controls are shown but locked; with None they are hidden, and their locked state
  // is then not checked.
  for (const auto flags : {F::View, F::None}) {
    SCOPED_TRACE(static_cast<int>(flags));
    const auto form = Form(AppProject());
    form->SetPermissions(flags);
    driver.Step(2);
    const bool shown = flags == F::View;
    for (const auto& field : Fields(*form)) {
      EXPECT_EQ(field->Owner()->ActiveSelf(), shown) << field->Owner()->Name();
      if (shown) {
        EXPECT_TRUE(field->ReadOnly()) << field->Owner()->Name();
      }
    }
    // The two dropdowns are cast to their common base so that one list can hold both.
    for (const auto& dropdown : {std::static_pointer_cast<Platform::Dropdown>(form->reasonDropdown),
                                 std::static_pointer_cast<Platform::Dropdown>(form->sphereDropdown)}) {
      EXPECT_EQ(dropdown->Owner()->ActiveSelf(), shown) << dropdown->Owner()->Name();
      if (shown) {
        EXPECT_FALSE(dropdown->IsInteractable()) << dropdown->Owner()->Name();
      }
    }
    // Checked on its own because this control is asked through Interactable, not through
    // IsInteractable as the two above.
    EXPECT_EQ(form->subSphereDropdown->Owner()->ActiveSelf(), shown);
    if (shown) {
      EXPECT_FALSE(form->subSphereDropdown->Interactable());
    }
    Platform::Destroy(form->Owner());
    driver.Step();
  }
}

}  // namespace
}  // namespace Kelvora::App::Testing
