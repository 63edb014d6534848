// The project screen on the test service: a project written by another client with two
// deliverables and their tasks, three members (the owner, a member who may add deliverables
// only, a member who may only look) and what each viewer sees and may do. The service's own
// content ratings (keys 0 "NR", 1 "EC", 2 "E", ...) fill the rating drop-down.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App.Screens/LW/LWProjectScreenScript.h"
#include "Kelvora.App/UI/Popups/PopupBaseScript.h"
#include "Kelvora.App/UI/Popups/UploadPopupScript.h"
#include "Kelvora.Client/PermissionUtils.h"
#include "Kelvora.Client/Tables/ActionItem.h"
#include "Kelvora.Client/Tables/DbMemberPhotos.h"
#include "Kelvora.Client/Tables/DbMemberProjects.h"
#include "Kelvora.Client/Tables/DbMemberTasks.h"
#include "Kelvora.Client/Tables/DbPermissionsMaster.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectMembers.h"
#include "Kelvora.Client/Tables/DbProjectPhotos.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Platform/Media/Texture.h"
#include "tests/Kelvora.App.Screens/ScreenTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::PermissionsFlags;
using Client::Tables::DbMemberProjects;
using Client::Tables::DbMemberTasks;
using Client::Tables::DbPermissionsMaster;
using Client::Tables::DbProjectDeliverables;
using Client::Tables::DbProjectMaster;
using Client::Tables::DbProjectTasks;
using Screens::LW::LWProjectScreenScript;
using S = Client::DbStatusMasterKeys;
using F = PermissionsFlags;
using ::testing::Each;
using ::testing::HasSubstr;

[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

constexpr auto kProject = ScreenName::LWProject;
// The index an add button hands on in place of an existing row's, once for each level still to be
// made: once for a new deliverable, twice for a new task, whose deliverable isn't chosen either.
constexpr std::int32_t kNew = 2147483647;

// The writer builds the project and the app reads it through its own client, so a test that
// changes the writer's rows must call Settle before it opens the screen. All three viewers are
// members of the project; what differs is what they may do.
class ProjectScreen : public ScreenTest {
 protected:
  ProjectScreen() {
    owner = NewMember("owner@example.org");
    adder = NewMember("adder@example.org");
    viewer = NewMember("viewer@example.org");
    // `open` lets everyone view and governs the project itself. `adds` lets everyone view too, but
    // gives adder Add as well. It is set for the deliverables alone, so adder can add those but
    // not tasks, members or photos.
    const auto open = InsertSet(F::View, std::nullopt);
    const auto adds = InsertSet(F::View, std::pair{adder.role->MemberRoleID(), F::View | F::Add});

    project = DbProjectMaster::Create(writer, S::Active);
    project->SetMemberRoleID(owner.role->MemberRoleID());
    project->SetName("Harbour");
    Client::PermissionUtils::SetPermissions(*project, *open);
    project->SetProjectDeliverablesPID(adds->RowID());
    Client::ServiceTesting::Wait(writer.Insert(project));
    // Membership is stored from both ends: a row in the project's member list and a link in the
    // member's own project list. The delete test checks that the second kind is closed, so the
    // links have to exist here.
    for (const auto* who : {&owner, &adder, &viewer}) {
      auto joined = Client::DbRow::Create<Client::Tables::DbProjectMembers>(S::Active);
      joined->SetMemberRoleID(who->role->MemberRoleID());
      Client::ServiceTesting::Wait(project->ProjectMembersList()->Add(joined));
      auto link = Client::DbRow::Create<DbMemberProjects>(S::Active);
      link->SetProjectID(project->RowID());
      Client::ServiceTesting::Wait(who->role->MemberProjectsList()->Add(link));
    }
    // The tasks come in the order Plan 1, Plan 2, Build 1, Build 2, so deliverables[0] is Plan and
    // tasks[0] is its first task. The assignment below and the delete test rely on those
    // positions.
    for (const auto& [name, tasks] : {std::pair{"Plan", 2}, std::pair{"Build", 2}}) {
      auto deliverable = Client::DbRow::Create<DbProjectDeliverables>(S::Active);
      deliverable->SetName(name);
      Client::ServiceTesting::Wait(project->ProjectDeliverablesList()->Add(deliverable));
      for (int i = 1; i <= tasks; ++i) {
        auto task = Client::DbRow::Create<DbProjectTasks>(S::Active);
        task->SetName(std::string(name) + " " + std::to_string(i));
        Client::ServiceTesting::Wait(deliverable->ProjectTasksList()->Add(task));
        // `this->` is needed: the loop's own `tasks`, the number of tasks to make, hides the
        // member vector.
        this->tasks.push_back(task);
      }
      deliverables.push_back(deliverable);
    }
    tasks.back()->SetStatus(S::Inactive);  // "Build 2" no longer counts
    auto assigned = Client::DbRow::Create<DbMemberTasks>(S::Active);
    assigned->SetProjectID(project->RowID());
    assigned->SetDeliverableID(deliverables[0]->RowID());
    assigned->SetTaskID(tasks[0]->RowID());
    Client::ServiceTesting::Wait(adder.role->MemberTasksList()->Add(assigned));
    // The status change above isn't waited for, so both clients' queues are drained before the
    // app's caches are refreshed.
    Settle();
    Run(database->UpdateCaches());
  }

  // The two member lists run in parallel: the flags at a position belong to the role id at the
  // same position, so they must stay equally long. An entry {adder's id, View | Add} becomes one
  // item in each. Without an entry neither list is created and everyone's flags stand alone.
  std::shared_ptr<DbPermissionsMaster> InsertSet(F everyone, std::optional<std::pair<std::int64_t, F>> entry) {
    auto set = Client::DbRow::Create<DbPermissionsMaster>(S::Active);
    set->SetEveryoneFlags(everyone);
    if (entry) {
      set->SetMemberRoleIDList(std::make_shared<Client::RegistrableList<std::int64_t>>());
      set->SetMemberRoleFlagsList(std::make_shared<Client::RegistrableList<F>>());
      set->MemberRoleIDList()->SetItems({entry->first});
      set->MemberRoleFlagsList()->SetItems({entry->second});
    }
    Client::ServiceTesting::Wait(writer.Insert(set));
    return set;
  }
  void Settle() {
    EXPECT_TRUE(Client::ServiceTesting::Wait(writer.WaitUntilFinished()).empty());
    EXPECT_TRUE(Run(database->Client()->WaitUntilFinished()).empty());
  }
  // The project as the app's client reads it.
  std::shared_ptr<DbProjectMaster> AppProject() {
    return Run(database->Client()->GetRow<DbProjectMaster>(project->RowID(), false));
  }
  // The project as another device reads it now.
  std::shared_ptr<DbProjectMaster> ReadBack() {
    // Settle comes first so that an edit the app has queued reaches the service before the writer
    // reads. Without it a check could see the value from before the edit.
    Settle();
    return Client::ServiceTesting::Wait(writer.GetRow<DbProjectMaster>(project->RowID(), false));
  }
  void OpenAs(const Member& who) {
    SignIn(who.role);
    Open(kProject, {Data::Arg(AppProject())});
    ASSERT_EQ(Shown(), kProject);
  }
  std::shared_ptr<LWProjectScreenScript> Screen() {
    return Platform::SceneManager::FindComponent<LWProjectScreenScript>();
  }
  static bool AddShown(const std::shared_ptr<UI::ItemsCellButtonScript>& cell) {
    return cell->addButton->Owner()->ActiveInHierarchy();
  }
  std::string CellText(const std::string& name) { return driver.ReadText(Path(kProject, "Table/" + name + "/Label")); }
  // Searches from the newest entry back, since a test may open the same screen more than once, and
  // gives nothing if it was never opened.
  std::optional<OpenedScreen> LastOpened(ScreenName screen) {
    for (auto it = Opened().rbegin(); it != Opened().rend(); ++it)
      if (it->screen == screen) return *it;
    return std::nullopt;
  }

  Member owner, adder, viewer;
  std::shared_ptr<DbProjectMaster> project;  // the writer's
  std::vector<std::shared_ptr<DbProjectDeliverables>> deliverables;
  std::vector<std::shared_ptr<DbProjectTasks>> tasks;
};

TEST_F(ProjectScreen, EachViewerSeesTheControlsItsRightsAllow) {
  struct Case {
    const char* who;
    const Member* member;
    bool edits;            // the project's own fields
    bool addsDeliverables;
    bool addsOthers;       // tasks, members, photos
    bool managesProject;   // permissions and delete
  };
  // The adder's row is the telling one: Add on the deliverables shows that one button, while the
  // project's fields, the other add buttons, permissions and delete stay closed. The needs button
  // is expected for every viewer, so it has no column here.
  for (const auto& c : {Case{"owner", &owner, true, true, true, true},
                        Case{"adder", &adder, false, true, false, false},
                        Case{"viewer", &viewer, false, false, false, false}}) {
    SCOPED_TRACE(c.who);
    OpenAs(*c.member);
    const auto screen = Screen();
    EXPECT_EQ(!screen->emailField->ReadOnly(), c.edits);
    EXPECT_EQ(!screen->longDescField->ReadOnly(), c.edits);
    EXPECT_EQ(!screen->projectDisplay->nameField->ReadOnly(), c.edits);
    EXPECT_EQ(screen->esrbRatingDropdown->Interactable(), c.edits);
    EXPECT_TRUE(screen->urlField->ReadOnly());  // nothing stores the link
    EXPECT_TRUE(Visible(kProject, "Url"));
    EXPECT_EQ(AddShown(screen->deliverablesCountCell), c.addsDeliverables);
    EXPECT_EQ(AddShown(screen->tasksCountCell), c.addsOthers);
    EXPECT_EQ(AddShown(screen->membersCountCell), c.addsOthers);
    EXPECT_EQ(AddShown(screen->photosCountCell), c.addsOthers);
    EXPECT_TRUE(AddShown(screen->needsCountCell));
    EXPECT_EQ(Visible(kProject, "permissionsButton"), c.managesProject);
    EXPECT_EQ(Visible(kProject, "deleteButton"), c.managesProject);
  }
}

TEST_F(ProjectScreen, TheLoadCountsWithoutReadingChildRowsAndOpensTheDeliverables) {
  SignIn(owner.role);
  const auto appProject = AppProject();
  // The project is read before the record is cleared, so the searches checked below come from
  // opening the screen and not from fetching its argument. OpenAs does both in one go and can't be
  // used here.
  transport->Clear();
  Open(kProject, {Data::Arg(appProject)});
  // Counters answer every count; only the deliverables are read (the task count and the list).
  EXPECT_THAT(transport->Searches(), Each(HasSubstr("(pd.parentID = ")));
  EXPECT_EQ(CellText("Deliverables"), "Deliverables: 2");
  // Plan has two active tasks and Build has one, as Build 2 was deactivated, so the sum is 3 and
  // not 4.
  EXPECT_EQ(CellText("Tasks"), "Tasks: 3");
  EXPECT_EQ(CellText("Members"), "Members: 3");
  EXPECT_EQ(CellText("DateClosed"), "Close Project");
  // With no action items the share would be 0 of 0, so the cell shows a text in its place and a
  // click brings help.
  EXPECT_EQ(CellText("PercentComplete"), "No action items yet");
  const auto screen = Screen();
  EXPECT_EQ(screen->percentCompleteCell->CurrentAction(), UI::CellButtonScript::ClickKind::Help);
  EXPECT_TRUE(Visible(kProject, "Lists/Deliverables"));
  EXPECT_EQ(screen->deliverablesDisplay->Rows().size(), 2U);
  EXPECT_EQ(screen->CurrentDisplay(), screen->deliverablesDisplay->Owner()->Parent());
  // An empty list: its text for 0, and a click opens the help rather than a list.
  EXPECT_EQ(CellText("Needs"), "Needs: 0");
  EXPECT_EQ(screen->needsCountCell->CurrentAction(), UI::CellButtonScript::ClickKind::Help);
  driver.Click(Path(kProject, "Table/Needs"));
  Idle();
  EXPECT_FALSE(Visible(kProject, "Lists/ProjectNeeds"));
  EXPECT_TRUE(Visible(kProject, "Lists/Deliverables"));
}

TEST_F(ProjectScreen, AScreenLeftWhileItCountsTasksIsLeftAlone) {
  SignIn(owner.role);
  const auto appProject = AppProject();
  const auto isDeliverablesRead = [](const Client::HttpRequest& request) {
    return request.Body.find("pd.parentID") != std::string::npos;
  };
  transport->Hold(isDeliverablesRead);
  // The load can't finish while its read is held, so waiting for it here would not return. The
  // frames run below carry it up to that read.
  Platform::Forget(app()->LoadScreen(kProject, {Data::Arg(appProject)}));
  driver.RunUntil(
      [&] {
        const auto sent = transport->Requests();
        return std::any_of(sent.begin(), sent.end(), isDeliverablesRead);
      },
      kManyFrames, std::chrono::seconds(10));
  const auto screen = Screen();
  ASSERT_TRUE(screen);
  // The cell and the list are kept by pointer because Screen() looks in the scene, which shows
  // another screen by the time they are checked. They are what a late reply would write to.
  const auto tasksCell = screen->tasksCountCell;
  const auto deliverablesList = screen->deliverablesDisplay;
  const auto before = tasksCell->TextComponent()->GetText();
  Run(app()->LoadScreen(ScreenName::LWFindProjects));  // the read still held
  // The reply arrives after the screen was left, and Idle gives the rest of the load its chance to
  // run. The unchanged text and the empty list then show that it wrote nothing.
  transport->Release();
  Idle();
  EXPECT_EQ(Shown(), ScreenName::LWFindProjects);
  EXPECT_EQ(tasksCell->TextComponent()->GetText(), before);
  EXPECT_TRUE(deliverablesList->Rows().empty());
}

TEST_F(ProjectScreen, ThePercentageIsTheShareOfDoneActionItems) {
  project->SetActionItemTotalQty(4);
  // One done of four gives 1 / 4 = 0.25, which the cell prints as a fraction and not as 25.
  project->SetActionItemDoneQty(1);
  Settle();
  OpenAs(viewer);
  EXPECT_EQ(CellText("PercentComplete"), "Done: 0.25 of the action items");
}

TEST_F(ProjectScreen, EditsAreStoredOnlyWhenValid) {
  OpenAs(owner);
  const auto email = Find<UI::KVInputField>(kProject, "Email");
  // Focused, then the text as a paste would leave it, then the end of the edit.
  for (const char* bad : {"contact@harbour.org\r\nBcc: x@y.org", "a@harbour.org,b@harbour.org",
                          "a@harbour.org;b@harbour.org", "not an address"}) {
    SCOPED_TRACE(bad);
    // Typing an empty text just gives the field focus. SetText then puts in the whole string at
    // once, line break included, and ending the edit is the moment at which it could be stored.
    // The cases are a line break with more text after it, two addresses joined by a comma or a
    // semicolon, and text that is no address.
    driver.TypeText(Path(kProject, "Email"), "");
    email->SetText(bad);
    driver.EndEdit(Path(kProject, "Email"));
    Idle();
    EXPECT_FALSE(email->IsValid());
    EXPECT_EQ(ReadBack()->Email().value_or(""), "");
  }
  // Clears the last bad text, so that the field holds the good address alone once it is typed.
  email->SetText("");
  Type(kProject, "Email", "contact@harbour.org");
  Idle();
  EXPECT_EQ(ReadBack()->Email(), "contact@harbour.org");

  Type(kProject, "LongDesc", "A harbour");
  Idle();
  EXPECT_EQ(ReadBack()->LongDesc(), "A harbour");
  Find<UI::KVInputField>(kProject, "LongDesc")->SetText("");
  Type(kProject, "LongDesc", "A new harbour");
  Idle();
  EXPECT_EQ(ReadBack()->LongDesc(), "A new harbour");
}

TEST_F(ProjectScreen, TheRatingShowsTheFirstOptionForAnUnknownKeyAndWritesAPick) {
  project->SetESRBRating(7);  // no rating row has it
  Settle();
  OpenAs(owner);
  const auto dropdown = Screen()->esrbRatingDropdown;
  EXPECT_EQ(dropdown->Value(), 0);
  EXPECT_EQ(dropdown->CaptionText()->GetText(), "NR ()");
  // Falling back to option 0 is for display only. If filling the drop-down counted as a pick,
  // opening the screen would overwrite the stored 7 with 0.
  EXPECT_EQ(ReadBack()->ESRBRating(), 7);
  driver.SelectOption(Path(kProject, "Rating"), 2);
  Idle();
  EXPECT_EQ(ReadBack()->ESRBRating(), 2);
}

class ProjectScreenPhotos : public ProjectScreen {
 protected:
  // Taps the photos cell's add button, picks a picture and confirms it (or cancels the pick).
  void AddPhoto(bool pick) {
    const auto picks = services.nativeDialogs->PickCount();
    driver.Click(Path(kProject, "Table/Photos/AddButton"));
    // The dialog, and later the upload popup, may take some frames to appear after the step that
    // causes them. Frames are run until they are there, with a cap on frames and seconds in case
    // they never are.
    driver.RunUntil([&] { return services.nativeDialogs->PendingPicks() > 0; }, kManyFrames, std::chrono::seconds(10));
    ASSERT_EQ(services.nativeDialogs->PickCount(), picks + 1);
    if (!pick) {
      services.nativeDialogs->CompletePick(nullptr);
      Idle();
      return;
    }
    services.nativeDialogs->CompletePick(std::make_shared<Platform::Texture>(8, 6));
    std::shared_ptr<UI::Popups::UploadPopupScript> upload;
    driver.RunUntil(
        [&] {
          for (const auto& popup : UI::Popups::PopupBaseScript::CurrentPopups())
            if (auto found = std::dynamic_pointer_cast<UI::Popups::UploadPopupScript>(popup)) upload = found;
          return upload != nullptr;
        },
        kManyFrames, std::chrono::seconds(10));
    upload->OnConfirmClicked();
    Idle();
  }
};

TEST_F(ProjectScreenPhotos, APhotoAddedWithItsPanelOpenShowsAtOnceAndOtherwiseOnlyCounts) {
  OpenAs(owner);
  const auto screen = Screen();
  AddPhoto(false);  // cancelled: nothing written
  EXPECT_EQ(ReadBack()->ProjectPhotosList()->ActiveCount(), 0);

  AddPhoto(true);  // the deliverables panel is open
  EXPECT_EQ(CellText("Photos"), "Photos: 1");
  // The count went up, yet the deliverables panel is still the current one: adding a photo doesn't
  // switch panels.
  EXPECT_EQ(screen->CurrentDisplay(), screen->deliverablesDisplay->Owner()->Parent());
  EXPECT_TRUE(screen->photosDisplay->Owner()->ActiveSelf());  // not built

  driver.Click(Path(kProject, "Table/Photos"));
  Idle();
  // The list is filled on this first visit and holds the photo added before it. With the panel
  // open, the next photo has to appear as a second row without another click on the cell.
  ASSERT_EQ(screen->photosDisplay->Rows().size(), 1U);
  AddPhoto(true);
  EXPECT_EQ(CellText("Photos"), "Photos: 2");
  EXPECT_EQ(screen->CurrentDisplay(), screen->photosDisplay->Owner()->Parent());
  EXPECT_TRUE(Visible(kProject, "Lists/Photos"));
  EXPECT_EQ(screen->photosDisplay->Rows().size(), 2U);

  const auto stored = ReadBack();
  const auto rows = Client::ServiceTesting::Wait(stored->ProjectPhotosList()->TypedGetActive());
  ASSERT_EQ(rows.size(), 2U);
  // The row holds just an id, so the picture's own row is fetched too, which shows that the id
  // leads to a stored photo.
  for (const auto& row : rows) {
    EXPECT_EQ(row->MemberRoleID(), owner.role->MemberRoleID());
    const auto photo = Client::ServiceTesting::Wait(writer.GetRow<Client::Tables::DbMemberPhotos>(row->MemberPhotoID(), false));
    EXPECT_EQ(photo->RowID(), row->MemberPhotoID());
  }
  EXPECT_EQ(stored->ProjectPhotosOrderList()->Snapshot().size(), 2U);
}

TEST_F(ProjectScreen, DeletingAsksAndOnYesDeactivatesTheProjectAndItsMembersLinks) {
  OpenAs(owner);
  // No is answered first and must leave the row active and the screen in place, so the change seen
  // after Yes comes from the second click alone.
  services.nativeDialogs->ScriptDialogAnswer("No");
  driver.Click(Path(kProject, "deleteButton"));
  Idle();
  EXPECT_EQ(Shown(), kProject);
  ASSERT_FALSE(services.nativeDialogs->Dialogs().empty());
  EXPECT_EQ(services.nativeDialogs->Dialogs().back().title, "Delete Project");
  EXPECT_EQ(services.nativeDialogs->Dialogs().back().message, "Are you sure you want to delete Harbour?");
  EXPECT_EQ(ReadBack()->Status(), S::Active);

  services.nativeDialogs->ScriptDialogAnswer("Yes");
  driver.Click(Path(kProject, "deleteButton"));
  Idle();
  EXPECT_EQ(Shown(), ScreenName::LWViewProjects);
  Settle();
  EXPECT_EQ(ReadBack()->Status(), S::Inactive);
  for (const auto& deliverable : deliverables) {
    const auto row = Client::ServiceTesting::Wait(writer.GetRow<DbProjectDeliverables>(deliverable->RowID(), false));
    EXPECT_EQ(row->Status(), S::Inactive);
  }
  const auto task = Client::ServiceTesting::Wait(writer.GetRow<DbProjectTasks>(tasks[0]->RowID(), false));
  EXPECT_EQ(task->Status(), S::Inactive);
  // Before the delete each of the three had one project link, and adder also had a task link to
  // Plan 1. Counts of 0 show that the delete reached the members' own lists as well as the
  // project's rows.
  for (const auto* who : {&owner, &adder, &viewer}) {
    const auto role = Client::ServiceTesting::Wait(writer.GetRow<DbMemberRoleMaster>(who->role->MemberRoleID(), false));
    EXPECT_EQ(role->MemberProjectsList()->ActiveCount(), 0);
    EXPECT_EQ(role->MemberTasksList()->ActiveCount(), 0);
  }
  // Going back from the project list leads home and not to the deleted project, so that screen
  // must no longer be in the history.
  Run(app()->GoBack());
  Idle();
  EXPECT_EQ(Shown(), ScreenName::LWHome);
}

TEST_F(ProjectScreen, DeletingWithoutTheRightAsksNothing) {
  OpenAs(adder);
  Screen()->OnDeleteClicked();  // the button is hidden; the call checks again
  Idle();
  EXPECT_TRUE(services.nativeDialogs->Dialogs().empty());
  EXPECT_EQ(ReadBack()->Status(), S::Active);
}

TEST_F(ProjectScreen, AddButtonsOpenTheirScreensAndBackRebuildsTheProject) {
  struct Case {
    const char* control;
    ScreenName target;
    int newItems;
  };
  for (const auto& c : {Case{"Table/Deliverables/AddButton", ScreenName::LWDeliverable, 1},
                        Case{"Table/Tasks/AddButton", ScreenName::LWTask, 2},
                        Case{"Table/Members/AddButton", ScreenName::LWMemberSearch, 0},
                        Case{"Table/Needs/AddButton", ScreenName::LWProjectNeed, 1},
                        Case{"permissionsButton", ScreenName::LWProjectPermissions, 0}}) {
    SCOPED_TRACE(c.control);
    OpenAs(owner);
    driver.Click(Path(kProject, c.control));
    Idle();
    ASSERT_EQ(Shown(), c.target);
    // A built screen keeps no record of its arguments; its own tests read them.
    const auto& built = Screens::BuiltScreens();
    if (std::find(built.begin(), built.end(), c.target) == built.end()) {
      const auto opened = LastOpened(c.target);
      ASSERT_TRUE(opened);
      std::shared_ptr<DbProjectMaster> sent;
      ASSERT_TRUE(opened->args[0].TryGet(sent));
      EXPECT_EQ(sent->RowID(), project->RowID());
      // Gathers the integer arguments that follow the project. For a task the expected list is
      // {kNew, kNew} and for the member search it is empty, so an extra index fails just as a
      // missing one does.
      std::vector<std::int32_t> indices;
      for (int i = 1; i < opened->args.Count(); ++i) {
        std::int32_t index = 0;
        if (opened->args[i].TryGet(index)) indices.push_back(index);
      }
      EXPECT_EQ(indices, std::vector<std::int32_t>(static_cast<std::size_t>(c.newItems), kNew));
    }

    Run(app()->GoBack());
    Idle();
    ASSERT_EQ(Shown(), kProject);
    // Screen() is called anew after going back. The same project id and a filled count show that
    // the screen got its project again and loaded it, not just that its name is the current one.
    EXPECT_EQ(Screen()->Project()->RowID(), project->RowID());
    EXPECT_EQ(CellText("Deliverables"), "Deliverables: 2");
  }
}

}  // namespace
}  // namespace Kelvora::App::Testing
