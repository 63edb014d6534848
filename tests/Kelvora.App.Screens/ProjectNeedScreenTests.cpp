// The need screen on the test service: ana's project "Harbour" (reason, rating and two spheres)
// written by another client with needs whose links and rows it adds one by one, opened by ana
// (the owner: every right) or by bo (view only); dates answered through the picker bridge, photos
// through the gallery fake, rows read back through a second client.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App.Screens/LW/LWProjectNeedScreenScript.h"
#include "Kelvora.App/Managers/Sphere/SphereManager.h"
#include "Kelvora.App/UI/Popups/UploadPopupScript.h"
#include "Kelvora.Client/PermissionUtils.h"
#include "Kelvora.Client/Tables/DbNeedMaster.h"
#include "Kelvora.Client/Tables/DbNeedPhotos.h"
#include "Kelvora.Client/Tables/DbPermissionsMaster.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectNeeds.h"
#include "Kelvora.Client/Tables/DbRelationReputationCategories.h"
#include "Kelvora.Client/Tables/DbSphereCategories.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/DateTimeOffset.h"
#include "Platform/Media/Texture.h"
#include "Platform/Testing/ZonePin.h"
#include "tests/Kelvora.App.Screens/ScreenTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::Tables::DbNeedMaster;
using Client::Tables::DbPermissionsMaster;
using Client::Tables::DbProjectMaster;
using Client::Tables::DbProjectNeeds;
using Client::Tables::DbSphereMaster;
using Platform::DateTime;
using Platform::DateTimeKind;
using Screens::LW::LWProjectNeedScreenScript;
using Category = Client::Tables::DbSphereCategories::Keys;
using F = Client::PermissionsFlags;
using S = Client::DbStatusMasterKeys;
using ::testing::ElementsAre;

[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

constexpr auto kScreen = ScreenName::LWProjectNeed;
// Given as the need number, this asks for whatever option stands last. Ana may add needs, so for
// her that is the create option. Bo may not, so he gets his last viewable need, or nothing when he
// has none.
constexpr std::int32_t kLast = LWProjectNeedScreenScript::LastOption;
constexpr const char* kCreateOption = "+ New Need";
constexpr auto kBusiness = static_cast<std::int32_t>(Client::Tables::DbRelationReputationCategories::Keys::Business);
constexpr std::int32_t kRating = 3;

// Two clients are at work: writer prepares rows as another device would, and the app reads and
// writes through database->Client(). A test adds its needs, calls Flush, signs a member in and
// then opens the screen, so the screen finds finished rows.
class ProjectNeedScreen : public ScreenTest {
 protected:
  // The order matters. Arts is inserted before Painting, which takes it as an argument, and the
  // flush comes before UpdateCaches so that the app's sphere manager reads both. The sets and
  // spheres exist before the project, which stores their ids.
  ProjectNeedScreen() {
    arts = InsertSphere("Arts", Category::Primary);
    painting = InsertSphere("Painting", Category::Standard, arts);
    Flush();
    Run(std::dynamic_pointer_cast<AppManager::SphereManager>(AppManager::Spheres())->UpdateCaches());
    ana = NewMember("ana@example.org");
    bo = NewMember("bo@example.org");
    viewOnly = InsertSet(F::View);
    closed = InsertSet(F::None);
    project = DbProjectMaster::Create(writer, S::Active);
    project->SetMemberRoleID(ana.role->MemberRoleID());
    project->SetName("Harbour");
    project->SetReason(kBusiness);
    project->SetESRBRating(kRating);
    project->SphereList()->SetItems({arts->RowID(), painting->RowID()});
    Client::PermissionUtils::SetPermissions(*project, *viewOnly);
    Client::ServiceTesting::Wait(writer.Insert(project));
  }

  // The insert is waited for, so the set is stored before a project or need is made to point at
  // it.
  std::shared_ptr<DbPermissionsMaster> InsertSet(F everyone) {
    auto set = Client::DbRow::Create<DbPermissionsMaster>(S::Active);
    set->SetEveryoneFlags(everyone);
    Client::ServiceTesting::Wait(writer.Insert(set));
    return set;
  }
  // Ana's need governed by `set`, linked to the project as the next number; the link then gets `status`.
  void AddNeed(const std::string& headline, const std::shared_ptr<DbPermissionsMaster>& set, S status = S::Active) {
    // The need goes in first because the link carries its RowID.
    auto need = DbNeedMaster::Create(writer, S::Active);
    need->SetMemberRoleID(ana.role->MemberRoleID());
    need->SetHeadline(headline);
    need->SetReason(kBusiness);
    Client::PermissionUtils::SetPermissions(*need, *set);
    Client::ServiceTesting::Wait(writer.Insert(need));
    auto link = Client::DbRow::Create<DbProjectNeeds>(S::Active);
    link->SetNeedID(need->RowID());
    Client::ServiceTesting::Wait(project->ProjectNeedsList()->Add(link));
    // The status changes after Add, so the link has already taken its number and keeps it while
    // inactive: a fourth need deactivated here is still number 3. Nothing waits for this write, so
    // callers need Flush before the app reads.
    if (status != S::Active) link->SetStatus(status);
  }
  void Flush() {
    EXPECT_TRUE(Client::ServiceTesting::Wait(writer.WaitUntilFinished()).empty());
    EXPECT_TRUE(Run(database->Client()->WaitUntilFinished()).empty());
  }
  std::shared_ptr<DbProjectMaster> AppProject() {
    return Run(database->Client()->GetRow<DbProjectMaster>(project->RowID(), false));
  }
  void OpenAt(std::optional<std::int32_t> number) {
    std::vector<Data::Arg> args{Data::Arg(AppProject())};
    if (number) args.emplace_back(*number);
    Open(kScreen, std::move(args));
    ASSERT_EQ(Shown(), kScreen);
  }
  std::shared_ptr<LWProjectNeedScreenScript> Screen() {
    return Platform::SceneManager::FindComponent<LWProjectNeedScreenScript>();
  }
  std::vector<std::string> Options() {
    std::vector<std::string> texts;
    for (const auto& option : Screen()->needDropdown->Options()) texts.push_back(option.Text);
    return texts;
  }
  std::string ShownHeadline() {
    const auto shown = Screen()->CurrentNeed();
    return shown ? shown->Headline().value_or("") : "<none>";
  }
  bool Active(const std::string& name) { return Visible(kScreen, name); }
  // The next picks of the date picker: a date, or none for a cancel.
  void AnswerPicks(std::vector<std::optional<DateTime>> answers) {
    // The reply is sent from inside the showPicker call, to the receiver named in its fourth
    // argument. With {none, 1 March 2027} the first call sends PickerCanceled with an empty text
    // and the second sends ItemPicked with "1803859200", midnight UTC in Unix seconds. `picks`
    // runs on through the test, and at() throws if the picker opens more often than there are
    // answers.
    services.javaBridge->OnCall("showPicker", [this, answers = std::move(answers)](const Platform::JavaCall& call) {
      const auto& answer = answers.at(picks++);
      const auto unix = answer ? Platform::DateTimeOffset(*answer, Platform::TimeSpan::Zero()).ToUnixTimeSeconds() : 0;
      services.messageReceivers->Send(std::get<std::string>(call.args.at(3)), answer ? "ItemPicked" : "PickerCanceled",
                                      answer ? std::to_string(unix) : "");
    });
  }
  // The project's active need links and their needs as another device reads them now.
  std::vector<std::pair<std::shared_ptr<DbProjectNeeds>, std::shared_ptr<DbNeedMaster>>> ReadBack() {
    // Flush sends what the app still has queued. A new client then reads, so the rows can't come
    // from anything the app or the writer holds in memory. readers_ keeps these clients alive
    // until the fixture ends, since a test may go on to read lists from the returned needs.
    Flush();
    const auto reader = std::make_shared<Client::KelvoraClient>(BaseUrl());
    readers_.push_back(reader);
    const auto stored = Client::ServiceTesting::Wait(reader->GetRow<DbProjectMaster>(project->RowID(), false));
    std::vector<std::pair<std::shared_ptr<DbProjectNeeds>, std::shared_ptr<DbNeedMaster>>> needs;
    for (const auto& link : Client::ServiceTesting::Wait(stored->ProjectNeedsList()->TypedGetActive()))
      needs.emplace_back(link, Client::ServiceTesting::Wait(reader->GetRow<DbNeedMaster>(link->NeedID(), false)));
    return needs;
  }

  // Dates are compared as midnight UTC, so the zone is fixed: in another local zone a conversion
  // could move 1 March to a neighbouring day. As a member initialiser this takes effect before the
  // constructor body.
  Platform::Testing::ZonePin pin_{"UTC0"};
  Member ana, bo;
  std::shared_ptr<DbSphereMaster> arts, painting;
  std::shared_ptr<DbPermissionsMaster> viewOnly, closed;
  std::shared_ptr<DbProjectMaster> project;  // the writer's
  std::size_t picks = 0;

 private:
  std::vector<std::shared_ptr<Client::KelvoraClient>> readers_;
};

// Bo may not view Sails and Nets' link is deactivated: numbers still pick their own need.
TEST_F(ProjectNeedScreen, OptionsListViewableNeedsAndNeedNumbersPickTheirOption) {
  AddNeed("Boats", viewOnly);               // number 0
  AddNeed("Sails", closed);                 // 1
  AddNeed("Ropes", viewOnly);               // 2
  AddNeed("Nets", viewOnly, S::Inactive);   // 3
  Flush();
  SignIn(bo.role);
  struct Case {
    std::optional<std::int32_t> number;
    const char* shown;
    std::int32_t shownNumber;
  };
  // Options are labelled with the number plus one, so number 2 is "Need 3" although it stands
  // second for bo. No number, the hidden 1 and the nonexistent 7 fall back to the first option.
  // kLast takes Ropes, as no create option follows it.
  for (const auto& c : {Case{std::nullopt, "Boats", 0}, Case{2, "Ropes", 2}, Case{kLast, "Ropes", 2},
                        Case{1, "Boats", 0}, Case{7, "Boats", 0}}) {
    SCOPED_TRACE(c.number.value_or(-1));
    OpenAt(c.number);
    EXPECT_THAT(Options(), ElementsAre("Need 1", "Need 3"));  // no create option without Add
    EXPECT_EQ(ShownHeadline(), c.shown);
    EXPECT_EQ(Screen()->ShownNumber(), c.shownNumber);
    EXPECT_FALSE(Screen()->isNew);
    EXPECT_TRUE(Active("existing"));
    EXPECT_FALSE(Active("form/createButton"));
    EXPECT_TRUE(Screen()->headlineField->ReadOnly()) << "view only";
    EXPECT_TRUE(Screen()->detailsBar->Interactable());
  }
}

TEST_F(ProjectNeedScreen, NoNeedShownAndNoAddLeaveAnEmptyReadOnlyScreen) {
  AddNeed("Sails", closed);
  Flush();
  SignIn(bo.role);
  // kLast has no option to settle on here: Sails is closed to bo, and he has no create option. The
  // screen must accept the empty list and not start a new need.
  OpenAt(kLast);
  const auto screen = Screen();
  EXPECT_TRUE(Options().empty());
  EXPECT_FALSE(screen->isNew);
  EXPECT_EQ(screen->CurrentNeed(), nullptr);
  EXPECT_FALSE(Active("existing"));
  EXPECT_FALSE(Active("form/createButton"));
  EXPECT_FALSE(screen->headlineField->Interactable());
  // The call goes round the hidden button, so the refusal has to come from Create itself.
  Run(screen->Create());  // a stale tap stores nothing
  EXPECT_EQ(ReadBack().size(), 1U) << "only Sails";
}

TEST_F(ProjectNeedScreen, ANewNeedStartsFromTheProjectAndOffersCreateOnlyWhenComplete) {
  AddNeed("Boats", viewOnly);
  Flush();
  SignIn(ana.role);
  OpenAt(kLast);
  const auto screen = Screen();
  ASSERT_TRUE(screen->isNew);
  EXPECT_THAT(Options(), ElementsAre("Need 1", kCreateOption));
  // The draft is already filled in before ana types: she is its owner, and its reason, rating and
  // spheres are the project's. The pointer is kept so that the date checks further down read the
  // same need the screen edits.
  const auto need = screen->CurrentNeed();
  EXPECT_EQ(need->MemberRoleID(), ana.role->MemberRoleID());
  EXPECT_EQ(need->Reason(), kBusiness);
  EXPECT_EQ(need->ESRBRating(), kRating);
  EXPECT_THAT(need->SphereList()->Snapshot(), ElementsAre(arts->RowID(), painting->RowID()));
  EXPECT_TRUE(screen->detailsBar->Open());
  // While the need is new the bar is open and locked, which keeps the date cell within reach;
  // Create stays hidden until a date is set.
  EXPECT_FALSE(screen->detailsBar->Interactable());
  EXPECT_FALSE(Active("existing"));
  EXPECT_FALSE(Active("form/createButton"));

  Type(kScreen, "form/headlineField", "Crew");
  Idle();
  EXPECT_FALSE(Active("form/createButton")) << "no date yet";
  // Two answers for the two clicks below. The cancel comes first, to show that it leaves the date
  // unset and the button hidden; the date then completes the need.
  AnswerPicks({std::nullopt, DateTime(2027, 3, 1, DateTimeKind::Utc)});
  driver.Click(Path(kScreen, "form/details/ViewWindow/activeUntilCell"));
  Idle();
  EXPECT_EQ(picks, 1U);
  EXPECT_FALSE(need->ActiveUntilDate().has_value()) << "a cancelled pick changes nothing";
  EXPECT_FALSE(Active("form/createButton"));
  driver.Click(Path(kScreen, "form/details/ViewWindow/activeUntilCell"));
  Idle();
  EXPECT_EQ(need->ActiveUntilDate(), DateTime(2027, 3, 1, DateTimeKind::Utc));
  EXPECT_TRUE(Active("form/createButton"));
  // Completeness is judged again after a change: without a headline the button goes away although
  // the date is still set.
  screen->headlineField->SetText("");  // cleared: no headline
  Idle();
  EXPECT_FALSE(Active("form/createButton"));

  // A stored need never offers the create button.
  screen->needDropdown->SetValue(0);
  Idle();
  EXPECT_EQ(ShownHeadline(), "Boats");
  EXPECT_FALSE(screen->isNew);
  Type(kScreen, "form/headlineField", "Boats and oars");
  Idle();
  EXPECT_FALSE(Active("form/createButton"));
}

TEST_F(ProjectNeedScreen, CreatingStoresACopiedSetThenTheNeedThenItsLinkAndShowsItAsStored) {
  AddNeed("Boats", viewOnly, S::Inactive);  // number 0, deactivated
  AddNeed("Ropes", viewOnly);               // number 1
  Flush();
  SignIn(ana.role);
  OpenAt(kLast);
  // Boats keeps number 0 although its link is inactive, so Ropes is number 1 and labelled "Need
  // 2". Crew then becomes number 2, labelled "Need 3".
  EXPECT_THAT(Options(), ElementsAre("Need 2", kCreateOption));
  Type(kScreen, "form/headlineField", "Crew");
  Type(kScreen, "form/details/ViewWindow/shortDescField", "Four hands");
  AnswerPicks({DateTime(2027, 3, 1, DateTimeKind::Utc)});
  driver.Click(Path(kScreen, "form/details/ViewWindow/activeUntilCell"));
  Idle();
  ASSERT_TRUE(Active("form/createButton"));
  // Drops the requests made so far, so that the list below holds what the create tap sent and
  // nothing from opening the screen.
  transport->Clear();
  driver.Click(Path(kScreen, "form/createButton"));
  Idle();

  std::vector<std::string> inserted;
  for (const auto& request : transport->Requests())
    if (request.Method == "POST" && request.FreshConnection) inserted.push_back(request.Path.substr(request.Path.rfind('/') + 1));
  // The order follows the references: the need stores the id of its copied set, and the link
  // stores the id of the need, so a row goes out after the one it names.
  EXPECT_THAT(inserted, ElementsAre("pm", "nm2", "pn"));

  const auto screen = Screen();
  EXPECT_FALSE(screen->isNew);
  EXPECT_THAT(Options(), ElementsAre("Need 2", "Need 3", kCreateOption));
  // The value is a position in the drop-down, not a need number: Crew stands at position 1, after
  // Ropes, while its number is 2.
  EXPECT_EQ(screen->needDropdown->Value(), 1);
  EXPECT_EQ(screen->ShownNumber(), 2);
  EXPECT_EQ(ShownHeadline(), "Crew");
  EXPECT_TRUE(screen->detailsBar->Interactable());
  EXPECT_TRUE(Active("existing"));
  EXPECT_FALSE(Active("form/createButton"));
  EXPECT_FALSE(AppManager::Popups()->IsLoading());

  const auto stored = ReadBack();
  ASSERT_EQ(stored.size(), 2U);
  const auto& [link, need] = stored.back();
  EXPECT_EQ(link->Num(), 2);
  EXPECT_EQ(need->RowID(), screen->CurrentNeed()->RowID());
  EXPECT_EQ(need->Headline(), "Crew");
  EXPECT_EQ(need->ShortDesc(), "Four hands");
  EXPECT_EQ(need->ActiveUntilDate(), DateTime(2027, 3, 1, DateTimeKind::Utc));
  EXPECT_EQ(need->Reason(), kBusiness);
  EXPECT_EQ(need->ESRBRating(), kRating);
  EXPECT_THAT(need->SphereList()->Snapshot(), ElementsAre(arts->RowID(), painting->RowID()));
  EXPECT_NE(need->PermissionsID(), viewOnly->RowID()) << "the need has its own copy of the project's set";
  const auto copy = Client::ServiceTesting::Wait(writer.GetRow<DbPermissionsMaster>(need->PermissionsID(), false));
  EXPECT_EQ(copy->EveryoneFlags(), F::View);

  // A stored need's edits are sent at once.
  driver.Click(Path(kScreen, "existing/longDescCell"));
  Type(kScreen, "existing/panels/longDescDisplay/longDescField", "Bring gloves");
  Idle();
  EXPECT_EQ(ReadBack().back().second->LongDesc(), "Bring gloves");

  // To the project and back: the same need again.
  driver.Click(Path(kScreen, "projectButton"));
  Idle();
  ASSERT_EQ(Shown(), ScreenName::LWProject);
  Run(app()->GoBack());
  Idle();
  ASSERT_EQ(Shown(), kScreen);
  // The screen was first opened with kLast, which would now mean the create option. Coming back
  // has to show the need that was selected when the screen was left.
  EXPECT_EQ(ShownHeadline(), "Crew");
  EXPECT_EQ(Screen()->needDropdown->Value(), 1);
}

TEST_F(ProjectNeedScreen, ANeedPhotoAddsAPhotoRowAndACancelledPickNothing) {
  AddNeed("Boats", viewOnly);
  Flush();
  SignIn(ana.role);
  OpenAt(0);
  const auto addPhoto = [&](bool pick) {
    const auto before = services.nativeDialogs->PickCount();
    driver.Click(Path(kScreen, "existing/photosCountCell/AddButton"));
    driver.RunUntil([&] { return services.nativeDialogs->PendingPicks() > 0; }, kManyFrames, std::chrono::seconds(10));
    ASSERT_EQ(services.nativeDialogs->PickCount(), before + 1);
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
  };
  const auto photos = [&] {
    const auto need = ReadBack().at(0).second;
    return Client::ServiceTesting::Wait(need->NeedPhotosList()->TypedGetActive());
  };

  // The cancel goes first, while the need has no photos, so an empty list proves that it wrote
  // nothing. The one confirmed pick after it must then give exactly one row.
  addPhoto(false);
  EXPECT_TRUE(photos().empty());
  addPhoto(true);
  EXPECT_EQ(driver.ReadText(Path(kScreen, "existing/photosCountCell/Label")), "Photos: 1");
  const auto rows = photos();
  ASSERT_EQ(rows.size(), 1U);
  EXPECT_EQ(rows[0]->MemberRoleID(), ana.role->MemberRoleID());
  EXPECT_GT(rows[0]->MemberPhotoID(), 0);
}

}  // namespace
}  // namespace Kelvora::App::Testing
