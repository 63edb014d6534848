// The openable bars and sphere bars on a fresh world with the shell's fakes: opening and closing
// beside sibling bars, the interest look and its server steps through the graph (switching on
// selects parents, off deselects children, one change after another), populating a main bar and
// filling a sub-bar with member tiles.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "Kelvora.App/Data/ConnectionStatusData.h"
#include "Kelvora.App/Data/ResultWithConnection.h"
#include "Kelvora.App/UI/CloneTemplate.h"
#include "Kelvora.App/UI/SphereBarTemplates.h"
#include "Kelvora.App/UI/Popups/DescPopupScript.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbMemberSpheres.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Platform/Async/SyncWait.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Engine/UI/ScrollRect.h"
#include "tests/Kelvora.App/UI/WidgetTest.h"
#include "tests/Kelvora.Client/Client/FakeTransport.h"

namespace Kelvora::App::Testing {
namespace {

using Client::DbStatusMasterKeys;
using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbMemberSpheres;
using Client::Tables::DbSphereMaster;
using UI::CloneTemplate;
using UI::MainSphereBarScript;
using UI::OpenableBarScript;
using UI::SphereBarScript;
using UI::SubSphereBarScript;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Only the ID and the name matter to the tests. The other columns get fixed values so that the row
// can be read.
std::shared_ptr<DbSphereMaster> Sphere(std::int64_t id, const std::string& name) {
  return ReadRow<DbSphereMaster>({{"rowID", id},
                                  {"sphereCategory", 3},
                                  {"name", name},
                                  {"shortDesc", "s"},
                                  {"eSRBRating", 0},
                                  {"lastUpdated", "2026-01-01T00:00:00"},
                                  {"status", 1}});
}

// The children's names of parent in order, content rectangles as "name/ViewWindow".
std::vector<std::string> Order(const std::shared_ptr<Platform::GameObject>& parent) {
  std::vector<std::string> names;
  for (const auto& child : parent->Children()) names.push_back(child->Name());
  return names;
}

// Three bars share one accordion inside a vertical scroll view. Each bar's content is a sibling
// placed right after it, not a child, so opening a bar has to move two objects together.
class OpenableBars : public WidgetTest {
 protected:
  OpenableBars() {
    scroll = Platform::GameObject::Create("Scroll", canvas);
    scroll->AddComponent<Platform::RectTransform>()->SetSizeDelta({480, 400});
    view = scroll->AddComponent<Platform::ScrollRect>();
    view->SetHorizontal(false);
    accordion = Platform::GameObject::Create("Accordion", scroll);
    // The accordion is the scrolled content, so scrolling to the start brings its first bar into
    // view.
    view->SetContent(accordion->AddComponent<Platform::RectTransform>());
    for (const char* name : {"A", "B", "C"}) {
      auto bar = UI::BuildOpenableBar(name, accordion, name);
      // The content objects get distinct names so that Order can tell which content belongs to
      // which bar.
      bar->viewWindow->Owner()->SetName(std::string(name) + "View");
      bars.push_back(bar);
      // No screen is loaded in this fixture, so the load handler is run by hand. The wait makes
      // sure each bar is ready before a test taps it.
      Platform::SyncWait(bar->OnScreenLoaded(Data::Args::Missing()));
    }
  }
  // Goes through the button as a user would and returns whether the click was accepted, which is
  // false for a bar that isn't interactable.
  static bool Tap(const std::shared_ptr<OpenableBarScript>& bar) {
    return bar->GetComponent<Platform::Button>()->Click();
  }

  std::shared_ptr<Platform::GameObject> scroll;
  std::shared_ptr<Platform::ScrollRect> view;
  std::shared_ptr<Platform::GameObject> accordion;
  std::vector<std::shared_ptr<OpenableBarScript>> bars;
};

TEST_F(OpenableBars, OpeningClosesTheSiblingsAndPutsTheBarAndItsContentFirst) {
  // The names are references to the elements of bars, not copies. The tuple that holds them lives
  // as long as this reference.
  const auto& [a, b, c] = std::tie(bars[0], bars[1], bars[2]);
  EXPECT_THAT(Order(accordion), ElementsAre("A", "AView", "B", "BView", "C", "CView"));
  for (const auto& bar : bars) EXPECT_FALSE(bar->Open());
  int firstOpenings = 0;
  const auto token = c->OnFirstOpen().Subscribe([&](const auto& bar) {
    EXPECT_EQ(bar, c);
    EXPECT_TRUE(c->Open());  // the content shows before the rest of the first opening
    ++firstOpenings;
  });

  ASSERT_TRUE(Tap(a));
  // Scrolled to the far end first, so that the position of 1 after the next opening can only come
  // from the bar scrolling back to the top.
  view->SetVerticalNormalizedPosition(0);
  ASSERT_TRUE(Tap(c));
  EXPECT_TRUE(c->Open());
  EXPECT_FALSE(a->Open());
  EXPECT_EQ(c->openImage->GetSprite(), c->openSprite);
  // C moves to the front together with its content, and the others keep their relative order
  // behind it: A, B, C becomes C, A, B.
  EXPECT_THAT(Order(accordion), ElementsAre("C", "CView", "A", "AView", "B", "BView"));
  EXPECT_EQ(view->VerticalNormalizedPosition(), 1);

  // Closing moves nothing and scrolls nowhere; a second opening is not a first one.
  view->SetVerticalNormalizedPosition(0);
  ASSERT_TRUE(Tap(c));
  EXPECT_FALSE(c->Open());
  EXPECT_NE(c->openImage->GetSprite(), c->openSprite);
  EXPECT_THAT(Order(accordion), ElementsAre("C", "CView", "A", "AView", "B", "BView"));
  EXPECT_EQ(view->VerticalNormalizedPosition(), 0);
  // Reopening from code leaves the count at 1, and it also leaves C open for the next step, where
  // B has to close it.
  c->SetOpen(true);
  EXPECT_EQ(firstOpenings, 1);

  // Without moveOnOpen the bar stays in its place but still closes the others.
  b->moveOnOpen = false;
  b->SetOpen(true);
  EXPECT_FALSE(c->Open());
  EXPECT_THAT(Order(accordion), ElementsAre("C", "CView", "A", "AView", "B", "BView"));
}

// The lock concerns the user only. It hides the open image and refuses clicks, while SetOpen still
// works, and lifting it brings the image back.
TEST_F(OpenableBars, ANonInteractableBarIgnoresTapsButOpensFromCode) {
  const auto bar = bars[1];
  bar->SetInteractable(false);
  EXPECT_FALSE(bar->openImage->Owner()->ActiveSelf());
  EXPECT_FALSE(Tap(bar));
  EXPECT_FALSE(bar->Open());
  bar->SetOpen(true);
  EXPECT_TRUE(bar->Open());
  bar->SetInteractable(true);
  EXPECT_TRUE(bar->openImage->Owner()->ActiveSelf());
}

// The signed-in role 900 isn't registered with the client, so its rows are kept without any server
// request unless a test registers it. Links between spheres are empty until a test fills parents
// and children.
class SphereBars : public WidgetTest {
 protected:
  SphereBars() {
    database->client = client;
    me = DbMemberRoleMaster::Create(*client, 900, DbStatusMasterKeys::Active);
    members->current = me;
    // These are rows only: the numbers suggest a tree, but nothing derives parents or children
    // from them.
    for (const auto& [id, name] : std::vector<std::pair<std::int64_t, std::string>>{
             {1, "Arts"}, {2, "Science"}, {11, "Music"}, {12, "Painting"}, {111, "Jazz"}})
      spheres->rows[id] = Sphere(id, name);
    // Only sphere 11 gets a colour of its own, pure red, so that the shades derived from it are
    // easy to recognise.
    spheres->colors[11] = {1, 0, 0, 1};
    templates = UI::BuildSphereBarTemplates(canvas);
    accordion = Platform::GameObject::Create("Accordion", canvas);
    accordion->AddComponent<Platform::RectTransform>();
  }
  // The sphere must be among the rows above, since at throws for an unknown ID. A fresh clone
  // starts in the template's state, with its toggle off.
  std::shared_ptr<SubSphereBarScript> SubBar(std::int64_t sphereID) {
    auto bar = CloneTemplate(templates.subBar, accordion);
    bar->Initialize(spheres->rows.at(sphereID));
    return bar;
  }
  // The signed-in role's member-sphere rows as "sphere:status", in list order.
  std::vector<std::string> Rows() {
    // The list may be read asynchronously, so frames are stepped until the task has completed.
    // Asking for the result earlier could block the thread that has to drive it.
    auto loading = me->MemberSpheresList()->GetAll();
    driver.RunUntil([&] { return loading.IsCompleted(); });
    auto rows = loading.Result();
    std::vector<std::string> texts;
    for (const auto& row : rows)
      texts.push_back(std::to_string(row->SphereID()) + ":" + Platform::ToString(row->Status()));
    return texts;
  }
  // Used where nothing is expected to happen: a handful of frames gives an unwanted step the
  // chance to show up.
  void Settle() {
    driver.Step(5);
  }

  // Declared before client, which is built from it in the next initialiser.
  std::shared_ptr<Client::Testing::FakeTransport> transport = std::make_shared<Client::Testing::FakeTransport>();
  std::shared_ptr<Client::KelvoraClient> client = std::make_shared<Client::KelvoraClient>(transport);
  std::shared_ptr<DbMemberRoleMaster> me;
  UI::SphereBarTemplates templates;
  std::shared_ptr<Platform::GameObject> accordion;
};

TEST_F(SphereBars, TheLookFollowsTheToggleAndALockedToggleOnlyShowsIt) {
  const auto bar = SubBar(11);
  const auto toggle = bar->InterestedToggle();
  const auto image = bar->GetComponent<Platform::Image>();
  // Read from the template, not from the bar, so the later comparison shows that switching off
  // restores the original colour.
  const auto templateColor = templates.subBar->GetComponent<Platform::Image>()->GetColor();
  const auto on = bar->Owner()->FindChild("Interested/On");
  const auto off = bar->Owner()->FindChild("Interested/Off");
  EXPECT_EQ(bar->SphereID(), 11);
  EXPECT_EQ(bar->nameText->GetText(), "Music");
  // The template's toggle is off: the bar starts with the look of no interest.
  EXPECT_FALSE(toggle->IsOn());
  EXPECT_EQ(image->GetColor(), templateColor);
  EXPECT_FALSE(on->ActiveSelf());
  EXPECT_TRUE(off->ActiveSelf());
  // The highlight already carries the sphere's colour while the toggle is off, hinting at the look
  // it would have when on.
  EXPECT_EQ(toggle->Colors().HighlightedColor, (Platform::Color{1, 0, 0, 1}));

  std::vector<std::pair<std::int64_t, bool>> reported;
  const auto token = bar->OnChangeSphereInterest().Subscribe(
      [&](std::int64_t id, bool active) { reported.emplace_back(id, active); });
  // With the toggle locked, setting it from code changes the look but must start no change of
  // interest, which the empty rows and the request count confirm at the end.
  toggle->SetInteractable(false);
  toggle->SetIsOn(true);
  // The background is the sphere's colour at 60 percent with alpha kept: red 1 gives 0.6 and alpha
  // stays 1. The toggle itself uses the full colour.
  EXPECT_EQ(image->GetColor(), (Platform::Color{0.6f, 0, 0, 1}));
  EXPECT_EQ(toggle->Colors().NormalColor, (Platform::Color{1, 0, 0, 1}));
  // The target graphic moves to the image that is now visible, so that the toggle's tint acts on
  // what the user sees.
  EXPECT_EQ(toggle->TargetGraphic()->Owner(), on);
  EXPECT_TRUE(on->ActiveSelf());
  EXPECT_FALSE(off->ActiveSelf());
  EXPECT_TRUE(on->GetComponent<Platform::Image>()->Enabled());

  // A value read from rows: the look only, on an interactable toggle too.
  toggle->SetInteractable(true);
  bar->SetInterestedWithoutNotify(false);
  EXPECT_FALSE(toggle->IsOn());
  EXPECT_EQ(image->GetColor(), templateColor);
  Settle();
  EXPECT_THAT(Rows(), IsEmpty());
  EXPECT_TRUE(reported.empty());
  EXPECT_EQ(transport->Count(), 0U);
  EXPECT_TRUE(Failures().empty());
}

// Covers the two directions in turn on shared rows, so each part starts from the statuses the part
// before it has left.
TEST_F(SphereBars, OnSelectsTheSphereThenItsParentsAndOffDeselectsItsChildren) {
  // Science stands before Arts on purpose: the reports and the new rows have to follow the order
  // of this list, not the order of the IDs.
  spheres->parents[11] = {spheres->rows[2], spheres->rows[1]};
  spheres->children[11] = {spheres->rows[111]};
  // Painting is a child of Arts but must stay untouched when Arts is selected as a parent:
  // selection goes up and doesn't come down again to the siblings.
  spheres->children[1] = {spheres->rows[11], spheres->rows[12]};
  const auto bar = SubBar(11);
  std::vector<std::pair<std::int64_t, bool>> reported;
  const auto token = bar->OnChangeSphereInterest().Subscribe(
      [&](std::int64_t id, bool active) { reported.emplace_back(id, active); });

  bar->InterestedToggle()->SetIsOn(true);
  driver.RunUntil([&] { return reported.size() == 2; });
  EXPECT_THAT(reported, ElementsAre(std::pair<std::int64_t, bool>{2, true}, std::pair<std::int64_t, bool>{1, true}));
  // The sphere's own row is written first and is not reported, because its bar already shows the
  // change. Only the parents are announced, so that their bars can follow.
  EXPECT_THAT(Rows(), ElementsAre("11:Active", "2:Active", "1:Active"));

  // Off without a row of its own: nothing written for it, its children deselected and reported.
  reported.clear();
  spheres->children[12] = {spheres->rows[11], spheres->rows[111]};
  const auto painting = SubBar(12);
  // Turns the toggle on without writing a row. The toggle has to be on, or setting it to off below
  // would be no change at all.
  painting->SetInterestedWithoutNotify(true);
  const auto paintingToken = painting->OnChangeSphereInterest().Subscribe(
      [&](std::int64_t id, bool active) { reported.emplace_back(id, active); });
  painting->InterestedToggle()->SetIsOn(false);
  driver.RunUntil([&] { return reported.size() == 2; });
  EXPECT_THAT(reported,
              ElementsAre(std::pair<std::int64_t, bool>{11, false}, std::pair<std::int64_t, bool>{111, false}));
  // Music had a row, so its status changes. Jazz is reported as deselected although it has no row,
  // and no row is created for it or for Painting.
  EXPECT_THAT(Rows(), ElementsAre("11:NotInterested", "2:Active", "1:Active"));

  // No parents: nothing to report.
  reported.clear();
  const auto science = SubBar(2);
  const auto scienceToken = science->OnChangeSphereInterest().Subscribe(
      [&](std::int64_t id, bool active) { reported.emplace_back(id, active); });
  science->InterestedToggle()->SetIsOn(true);
  Settle();
  EXPECT_TRUE(reported.empty());
  EXPECT_TRUE(Failures().empty());
}

// A registered role: each server step waits for the test's answer, so the order shows.
TEST_F(SphereBars, AQuickOnOffRunsItsServerStepsOneAfterTheOther) {
  spheres->children[11] = {spheres->rows[111]};
  // From here on, reading and writing the role's rows goes through the transport, where a request
  // stays open until the test answers it.
  client->Register(me);
  const auto bar = SubBar(11);
  std::vector<std::pair<std::int64_t, bool>> reported;
  const auto token = bar->OnChangeSphereInterest().Subscribe(
      [&](std::int64_t id, bool active) { reported.emplace_back(id, active); });
  const auto toggle = bar->InterestedToggle();
  // Both changes are made before any answer has arrived, so the second must queue behind the first
  // instead of reading rows the first is still writing.
  toggle->SetIsOn(true);
  toggle->SetIsOn(false);
  ASSERT_TRUE(transport->WaitForRequests(1));
  EXPECT_EQ(transport->Request(0).Path, "search");
  // An empty result means that there is no row for the sphere yet, which makes the first change
  // insert one.
  transport->Answer(0, 200, "[]");
  // The on's insert of the new row is held: the off has not started.
  driver.RunUntil([&] { return transport->Count() >= 2; });
  Settle();
  // A report here would have to come from the second change, as sphere 11 has no parents for the
  // first one to announce.
  EXPECT_TRUE(reported.empty());

  // The responder keeps a reference to this counter, so it must live until the client has no more
  // tasks. Inserts are answered with rising keys: 7000, 7001 and so on.
  std::int64_t nextKey = 7000;
  // Set before the held requests are answered, because each answer can lead to a new request at
  // once and that one needs a responder.
  transport->SetResponder([&nextKey](const Client::HttpRequest& request) -> std::optional<Client::HttpResponse> {
    if (request.Path == "search") return Client::HttpResponse{200, "[]"};
    if (request.Path == "search/count") return Client::HttpResponse{200, "0"};
    return Client::HttpResponse{200, request.FreshConnection ? std::to_string(nextKey++) : "0"};
  });
  // Only the requests held before the responder: a later one (the client goes on from an answer
  // on its own workers) is the responder's.
  for (const auto i : transport->Waiting())
    transport->Answer(i, 200, transport->Request(i).FreshConnection ? std::to_string(nextKey++) : "0");
  driver.RunUntil([&] { return !reported.empty(); });
  EXPECT_THAT(reported, ElementsAre(std::pair<std::int64_t, bool>{111, false}));
  // The report can arrive while requests are still running, so the rows are compared only when the
  // client is idle.
  driver.RunUntil([&] { return client->CurrentTasks() == 0; });
  // A single row that ended as not interested shows that the second change found and updated the
  // row of the first. Had they overlapped, it could have missed it.
  EXPECT_THAT(Rows(), ElementsAre("11:NotInterested"));
  EXPECT_FALSE(toggle->IsOn());
  EXPECT_TRUE(Failures().empty());
}

// Without a current member the first step fails. The toggle's look was changed before that step
// and isn't rolled back, no parent is reported, and the error ends up in the sink.
TEST_F(SphereBars, AFailingStepEndsTheChangeWithTheLookKeptAndReachesTheSink) {
  members->current = nullptr;
  const auto bar = SubBar(11);
  std::vector<std::int64_t> reported;
  const auto token = bar->OnChangeSphereInterest().Subscribe([&](std::int64_t id, bool) { reported.push_back(id); });
  bar->InterestedToggle()->SetIsOn(true);
  driver.RunUntil([&] { return !Failures().empty(); });
  EXPECT_THAT(Failures()[0], ::testing::HasSubstr("no member is signed in"));
  EXPECT_EQ(bar->GetComponent<Platform::Image>()->GetColor(), (Platform::Color{0.6f, 0, 0, 1}));
  EXPECT_TRUE(reported.empty());
}

TEST_F(SphereBars, PopulateMakesSubBarsForTheChildrenThatPassInOrder) {
  // Listed as 12 before 11, so the order of the bars shows that they follow this list and are not
  // sorted by ID or name.
  spheres->children[1] = {spheres->rows[12], spheres->rows[11]};
  const auto arts = CloneTemplate(templates.mainBar, accordion);
  arts->Initialize(spheres->rows[1]);
  int firstOpenings = 0;
  const auto token = arts->OnFirstOpen().Subscribe([&](const auto& bar) {
    EXPECT_EQ(bar, arts);
    ++firstOpenings;
  });
  arts->SetOpen(true);
  arts->SetOpen(false);
  arts->SetOpen(true);
  EXPECT_EQ(firstOpenings, 1);

  // Without a test the bars are returned directly. With one, Populate returns a task, since each
  // child's answer may take time.
  const auto all = arts->Populate();
  ASSERT_EQ(all.size(), 2U);
  EXPECT_EQ(all[0]->SphereID(), 12);
  EXPECT_EQ(all[1]->SphereID(), 11);
  EXPECT_EQ(all[0]->Owner()->Parent(), arts->ViewWindow()->Owner());

  // The test runs one child after another: the second waits for the first's answer.
  std::vector<std::int64_t> tested;
  // One source for each child. The call that has just been recorded picks its own: the first uses
  // index 0, the second index 1, so a third child would need a larger vector.
  std::vector<Platform::TaskCompletionSource<bool>> answers(2);
  auto populating = arts->Populate([&](MainSphereBarScript::SpherePtr child) {
    tested.push_back(child->RowID());
    return answers[tested.size() - 1].GetTask();
  });
  // The first child is tested within the call itself, and its open answer holds back the second.
  EXPECT_THAT(tested, ElementsAre(12));
  // The refusal leaves out Painting without ending the run: the next child is still tested, and it
  // alone gets a bar.
  answers[0].SetResult(false);
  driver.RunUntil([&] { return tested.size() == 2; });
  answers[1].SetResult(true);
  driver.RunUntil([&] { return populating.IsCompleted(); });
  const auto passed = populating.Result();
  ASSERT_EQ(passed.size(), 1U);
  EXPECT_EQ(passed[0]->SphereID(), 11);
}

// Two bars are used, as the spinner goes with the first delivery of members, even an empty one.
TEST_F(SphereBars, ASubBarSpinsFromItsFirstOpeningUntilItsMembersArrive) {
  const auto music = SubBar(11);
  const auto spinner = music->loadingImage;
  const auto turn = spinner->GetComponent<Platform::Transform>();
  std::vector<bool> spinningWhenRaised;
  const auto token = music->OnFirstOpen().Subscribe([&](const auto& bar) {
    EXPECT_EQ(bar, music);
    spinningWhenRaised.push_back(true);
  });
  music->SetOpen(true);
  // No frame was stepped since SetOpen, so the event is raised within that call, once.
  EXPECT_THAT(spinningWhenRaised, ElementsAre(true));
  driver.Step(3);
  // Any angle above zero will do: it shows that the spinner turns with the frames, without fixing
  // its speed.
  EXPECT_GT(turn->LocalEulerAngles().Z, 0);

  // No members: only the spinner goes.
  auto none = music->SetMembers({}, [](const auto&) { ADD_FAILURE() << "no tile expected"; });
  driver.RunUntil([&] { return none.IsCompleted(); });
  // Reading the result rethrows an exception from the task, so a failed fill can't pass as an
  // empty one.
  none.Result();
  driver.Step();
  EXPECT_FALSE(spinner->Exists());
  EXPECT_EQ(music->viewWindowContent->Owner()->ChildCount(), 0U);

  // Members: one tile each, in order, handed to the init action.
  const auto result = [](std::int64_t id) {
    return std::make_shared<Data::ResultWithConnection>(
        id,
        Client::DbRowColumns(nlohmann::json{{"memberRoleID", id}, {"firstName", "M"}, {"lastName", std::to_string(id)},
                                            {"roleName", "R"}, {"email", "m@example.org"}, {"memberPhotoID", nullptr}}),
        std::make_shared<Data::ConnectionStatusData>());
  };
  // This bar is never opened: filling it doesn't depend on a first opening.
  const auto jazz = SubBar(111);
  std::vector<std::int64_t> initialised;
  auto filling = jazz->SetMembers({result(4201), result(4301)}, [&](const auto& tile) {
    initialised.push_back(tile->ID());
  });
  driver.RunUntil([&] { return filling.IsCompleted(); });
  filling.Result();
  // The ID a tile reports is that of its result, so this list proves both the order and that each
  // tile was filled before it was handed over.
  EXPECT_THAT(initialised, ElementsAre(4201, 4301));
  EXPECT_EQ(jazz->viewWindowContent->Owner()->ChildCount(), 2U);
  EXPECT_TRUE(Failures().empty());
}

// The popup is looked for right after the click with no frame in between, so it must be created
// within the click. Its title is the name of the sphere.
TEST_F(SphereBars, TheInfoControlOpensTheSphereDescriptionsForAdministrators) {
  const auto music = SubBar(11);
  ASSERT_TRUE(music->Owner()->FindChild("Info")->GetComponent<Platform::Button>()->Click());
  const auto popup = Platform::SceneManager::FindComponent<UI::Popups::DescPopupScript>();
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->ShownTitle(), "Music");
}

}  // namespace
}  // namespace Kelvora::App::Testing
