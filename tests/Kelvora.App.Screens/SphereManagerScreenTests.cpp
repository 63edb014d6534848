// The sphere manager screen on the test service: a small sphere graph written by another client
// (the primaries Arts and Business; Zeta, Painting and Sculpture under Arts; Shared under both)
// read through the real sphere manager, with its graph file in the data folder; an
// administrator signed in with the catalogue's administrator type. Edits are read back by a
// fresh client.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App.Screens/SphereManagerScreenScript.h"
#include "Kelvora.App/Data/SphereGraph.h"
#include "Kelvora.App/Managers/Sphere/SphereManager.h"
#include "Kelvora.App/Shell/FileUtils.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/Popups/DescPopupScript.h"
#include "Kelvora.Client/Tables/DbHashtagMaster.h"
#include "Kelvora.Client/Tables/DbSphereCategories.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/SceneManager.h"
#include "tests/Kelvora.App.Screens/ScreenTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::Tables::DbHashtagMaster;
using Client::Tables::DbSphereMaster;
using Screens::SphereManagerScreenScript;
using Category = Client::Tables::DbSphereCategories::Keys;
using S = Client::DbStatusMasterKeys;
using Ids = std::vector<std::int64_t>;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The pointer is never read. It gives the Register call an initialiser to sit in, so that it runs
// before main starts the tests.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

constexpr auto kScreen = ScreenName::SphereManager;
constexpr std::int32_t kAdmin = 99;  // the catalogue's administrator type

// The tests share one order of calls: rows are inserted first, OpenAs then reads the graph and
// opens the screen, the helpers edit through the controls, and ReadBack or FileChildEdges judges
// the result. A row inserted after OpenAs would miss the graph read there, so extra rows such as
// Deep or Loop come before it.
class SphereManagerScreen : public ScreenTest {
 protected:
  SphereManagerScreen() {
    // Parents come before their children, because a child's edges need the parent's RowID. The
    // order of the Arts children here (Sculpture, Painting, Zeta, Shared) is the order of its
    // stored child list, which the weight checks count on. It differs on purpose from the order
    // expected on the screen.
    arts = InsertSphere("Arts", Category::Primary);
    business = InsertSphere("Business", Category::Primary);
    sculpture = InsertSphere("Sculpture", Category::Standard, {arts});
    painting = InsertSphere("Painting", Category::Standard, {arts});
    zeta = InsertSphere("Zeta", Category::Static, {arts});
    shared = InsertSphere("Shared", Category::Standard, {arts, business});
  }

  // An edge is written at both ends: the child lists the parent, and the parent lists the child
  // with a weight. With no parents the row is inserted without edges, as the primaries are.
  std::shared_ptr<DbSphereMaster> InsertSphere(const std::string& name, Category category,
                                               const std::vector<std::shared_ptr<DbSphereMaster>>& parents = {}) {
    auto row = Client::DbRow::Create<DbSphereMaster>(S::Active);
    row->SetName(name);
    row->SetSphereCategory(static_cast<std::int32_t>(category));
    // The insert is awaited before any edge is added, since both ends of an edge store the row
    // ids.
    Client::ServiceTesting::Wait(seeder->Insert(row));
    for (const auto& parent : parents) {
      row->ParentSphereList()->Add(parent->RowID());
      parent->ChildSphereList()->Add(row->RowID());
      // The weight list runs parallel to the child list: entry i is the weight of child i. Adding
      // a child without a weight would shift the weights of the children added later.
      parent->ChildSphereWeightList()->Add(1.F);
    }
    return row;
  }
  // A given sphere is linked from both sides, in the tag's sphere list and in the sphere's
  // Hashtag. A null sphere leaves the tag unused, which gives a test an existing tag to move to.
  std::shared_ptr<DbHashtagMaster> InsertTag(const std::string& name, const std::shared_ptr<DbSphereMaster>& sphere) {
    auto tag = Client::DbRow::Create<DbHashtagMaster>(S::Active);
    tag->SetName(name);
    Client::ServiceTesting::Wait(seeder->Insert(tag));
    if (sphere) {
      tag->SphereList()->Add(sphere->RowID());
      sphere->SetHashtag(tag->RowID());
    }
    return tag;
  }

  // The graph read, a member of that type signed in, the screen opened.
  void OpenAs(std::int32_t membershipType, std::optional<ScreenName> from = std::nullopt) {
    // The edges and tag links added after each insert must have reached the service before the
    // graph is read. An empty result means that no write failed.
    EXPECT_TRUE(Client::ServiceTesting::Wait(seeder->WaitUntilFinished()).empty());
    Run(std::dynamic_pointer_cast<AppManager::SphereManager>(AppManager::Spheres())->UpdateCaches());
    auto member = NewMember("admin@example.org");
    member.account->SetMembershipType(membershipType);
    // The membership type has to be stored before the sign-in, because the screen's behaviour
    // depends on the type of the signed-in member.
    EXPECT_TRUE(Client::ServiceTesting::Wait(writer.WaitUntilFinished()).empty());
    SignIn(member.role);
    // Opening another screen first gives the sphere manager somewhere to return to when it turns
    // the member away.
    if (from) Open(*from);
    Open(kScreen);
    // This is null when the sphere manager did not stay open, so a test that expects a refusal
    // must not use it.
    screen = Platform::SceneManager::FindComponent<SphereManagerScreenScript>();
  }
  std::vector<std::string> Options() const {
    std::vector<std::string> texts;
    for (const auto& option : screen->sphereDropdown->Options()) texts.push_back(option.Text);
    return texts;
  }
  void Select(int option) {
    screen->sphereDropdown->SetValue(option);
    Idle();
  }
  // The result is one more than the index in spheres, because option 0 is "New Sphere": Painting
  // at index 2 after Arts and Zeta is option 3. A sphere listed twice, such as Shared, gives its
  // first place, and one that is not listed gives -1.
  int OptionOf(const std::shared_ptr<DbSphereMaster>& sphere) const {
    for (std::size_t i = 0; i < screen->spheres.size(); ++i)
      if (screen->spheres[i]->RowID() == sphere->RowID()) return static_cast<int>(i) + 1;
    return -1;
  }
  // Here the option index equals the index in parentSphereOptions, with no leading entry to skip.
  // Rows are matched by id, as the fixture's rows were made by the seeder and need not be the
  // screen's objects. A parent that is not offered leaves the ticks as they are.
  void TickParent(const std::shared_ptr<DbSphereMaster>& parent, bool on) {
    for (std::size_t i = 0; i < screen->parentSphereOptions.size(); ++i)
      if (screen->parentSphereOptions[i]->RowID() == parent->RowID())
        screen->parentsDropdown->Options()[i]->SetSelected(on);
    Idle();
  }
  // The path starts below the form, so a field inside a row needs that row's name too, as in
  // "weightRow/weightField". Idle lets the edit's handlers finish before the test looks at the
  // result.
  void TypeIn(const std::string& field, const std::string& text) { Type(kScreen, "form/" + field, text); Idle(); }

  // A fresh client's copy of a row (inactive rows too).
  template <typename T>
  std::shared_ptr<T> ReadBack(std::int64_t id) {
    // The app's own client must finish its writes first, or the new client could read the row as
    // it stood before the edit.
    EXPECT_TRUE(Client::ServiceTesting::Wait(database->Client()->WaitUntilFinished()).empty());
    auto reader = std::make_shared<Client::KelvoraClient>(BaseUrl());
    return Run(reader->GetRow<T>(id, false));
  }
  // A missing list counts as an empty one, so IsEmpty holds for a row that never had a list and
  // for one whose last entry was removed.
  static Ids List(const std::shared_ptr<Client::RegistrableList<std::int64_t>>& list) {
    return list ? list->Snapshot() : Ids{};
  }
  static std::vector<float> Weights(const std::shared_ptr<DbSphereMaster>& row) {
    return row->ChildSphereWeightList() ? row->ChildSphereWeightList()->Snapshot() : std::vector<float>{};
  }
  // The child edges of a node in the saved graph file, as (end, weight).
  static std::vector<std::pair<std::int64_t, float>> FileChildEdges(std::int64_t id) {
    // This stays null if the file gives no graph. The result is then empty, as it is for an
    // unknown node, and a comparison with expected edges fails instead of crashing.
    std::unique_ptr<Data::SphereGraph> read;
    EXPECT_TRUE(FileUtils::ReadFile(Settings::SphereFile(), Data::SphereGraph::FileType, "SphereGraph",
                                    [&read](std::string_view json) { read = Data::SphereGraph::Read(json); }));
    std::vector<std::pair<std::int64_t, float>> edges;
    std::shared_ptr<Data::SphereNode> node;
    if (read && read->TryGetNode(id, node))
      for (const auto& edge : node->Edges())
        if (!edge->ToParent()) edges.emplace_back(edge->End(), edge->Weight());
    return edges;
  }

  // After the screen opens the tests take just the ids from these rows. Edits are judged on copies
  // from ReadBack, not on these objects.
  std::shared_ptr<DbSphereMaster> arts, business, sculpture, painting, zeta, shared;
  std::shared_ptr<SphereManagerScreenScript> screen;
};

TEST_F(SphereManagerScreen, ListsDepthFirstWrapsWithTheArrowsAndStartsEachNewSphereAfresh) {
  OpenAs(kAdmin);
  ASSERT_TRUE(screen);
  // Within Arts the static Zeta is expected before the standard spheres, which follow by name.
  // Shared appears once under each of its two parents, so six rows give seven entries after "New
  // Sphere".
  EXPECT_THAT(Options(), ElementsAre("New Sphere", "Arts", "Zeta", "Painting", "Sculpture", "Shared", "Business",
                                     "Shared"));
  EXPECT_EQ(screen->sphereDropdown->Value(), 1);
  EXPECT_EQ(screen->CurrSphere()->RowID(), arts->RowID());

  driver.PressKey(Platform::KeyCode::UpArrow);
  Idle();
  EXPECT_EQ(screen->sphereDropdown->Value(), 0);
  // There are eight options, 0 to 7: Up goes from 1 to 0 and then wraps to 7, and Down wraps from
  // 7 back to 0.
  driver.PressKey(Platform::KeyCode::UpArrow);
  Idle();
  EXPECT_EQ(screen->sphereDropdown->Value(), 7);
  driver.PressKey(Platform::KeyCode::DownArrow);
  Idle();
  EXPECT_EQ(screen->sphereDropdown->Value(), 0);
  EXPECT_TRUE(screen->isNewSphere);

  // While a text field has focus the arrows belong to it.
  screen->nameField->ActivateInputField();
  // A frame has to pass for the focus to take effect before the key is pressed. The same holds
  // after the field is released.
  driver.Step();
  driver.PressKey(Platform::KeyCode::DownArrow);
  Idle();
  EXPECT_EQ(screen->sphereDropdown->Value(), 0);
  screen->nameField->DeactivateInputField();
  driver.Step();

  TypeIn("nameField", "Draft");
  EXPECT_EQ(screen->CurrSphere()->Name(), "Draft");
  Select(2);
  // Leaving option 0 drops the draft from spheres, so the count is the seven listed entries.
  // Choosing it again adds a new blank row, which makes eight and must not carry the name "Draft".
  EXPECT_EQ(screen->spheres.size(), 7U);
  Select(0);
  const auto fresh = screen->CurrSphere();
  EXPECT_EQ(screen->spheres.size(), 8U);
  EXPECT_EQ(fresh->Name().value_or(""), "");
  EXPECT_EQ(fresh->Status(), S::Active);
  EXPECT_EQ(fresh->SphereCategory(), static_cast<std::int32_t>(Category::Standard));
  EXPECT_TRUE(screen->addSphereButton->Owner()->ActiveSelf());
  EXPECT_FALSE(screen->addSphereButton->IsInteractable());
}

TEST_F(SphereManagerScreen, EditsOfAnExistingSphereAreWrittenAtOnceAndAPrimaryKeepsItsCategory) {
  OpenAs(kAdmin);
  ASSERT_TRUE(screen);
  // A primary: no parents, weights or toggle, and its category stays.
  EXPECT_FALSE(screen->parentsRow->ActiveSelf());
  EXPECT_FALSE(screen->weightRow->ActiveSelf());
  EXPECT_FALSE(screen->activeToggle->Owner()->ActiveSelf());
  EXPECT_FALSE(screen->categoryDropdown->IsInteractable());
  EXPECT_FALSE(screen->addSphereButton->Owner()->ActiveSelf());

  Select(OptionOf(painting));
  EXPECT_TRUE(screen->parentsRow->ActiveSelf());
  EXPECT_TRUE(screen->categoryDropdown->IsInteractable());
  // No button is pressed in this test: each field, the category and the toggle are expected to
  // write by themselves.
  TypeIn("nameField", "Oil Painting");
  TypeIn("shortDescField", "Paint on canvas");
  TypeIn("longDescField", "Oils and acrylics.");
  TypeIn("urlField", "https://example.org/paint");
  screen->categoryDropdown->SetValue(3);  // Specialty
  screen->activeToggle->SetIsOn(false);
  Idle();
  // OptionOf finds the row by id, so this still works after the rename and shows that the
  // dropdown's label follows the name.
  EXPECT_EQ(Options()[static_cast<std::size_t>(OptionOf(painting))], "Oil Painting");

  // The sphere is inactive by now, so this depends on ReadBack asking for inactive rows as well.
  const auto read = ReadBack<DbSphereMaster>(painting->RowID());
  EXPECT_EQ(read->Name(), "Oil Painting");
  EXPECT_EQ(read->ShortDesc(), "Paint on canvas");
  EXPECT_EQ(read->LongDesc(), "Oils and acrylics.");
  EXPECT_EQ(read->URL(), "https://example.org/paint");
  EXPECT_EQ(read->SphereCategory(), static_cast<std::int32_t>(Category::Specialty));
  EXPECT_EQ(read->Status(), S::Inactive);
}

TEST_F(SphereManagerScreen, AParentAndAWeightChangeBothRowsAndTheGraphFile) {
  OpenAs(kAdmin);
  Select(OptionOf(painting));
  TickParent(business, true);
  auto child = ReadBack<DbSphereMaster>(painting->RowID());
  auto parent = ReadBack<DbSphereMaster>(business->RowID());
  // The new link goes to the end of both lists, and the parent gets the default weight 1 in the
  // matching place.
  EXPECT_THAT(List(child->ParentSphereList()), ElementsAre(arts->RowID(), business->RowID()));
  EXPECT_THAT(List(parent->ChildSphereList()), ElementsAre(shared->RowID(), painting->RowID()));
  EXPECT_THAT(Weights(parent), ElementsAre(1.F, 1.F));

  // The weight of the first parent (Arts), shown at selection.
  EXPECT_EQ(screen->weightField->Text(), "1");
  TypeIn("weightRow/weightField", "0.25");
  // Painting was the second child inserted under Arts, so the new weight belongs at index 1 and
  // the other three stay at 1. The graph file must show the same four pairs.
  EXPECT_THAT(Weights(ReadBack<DbSphereMaster>(arts->RowID())), ElementsAre(1.F, 0.25F, 1.F, 1.F));
  EXPECT_THAT(FileChildEdges(arts->RowID()),
              ElementsAre(std::pair{sculpture->RowID(), 1.F}, std::pair{painting->RowID(), 0.25F},
                          std::pair{zeta->RowID(), 1.F}, std::pair{shared->RowID(), 1.F}));

  // Unticking has to remove the child and its weight together: Business goes from two children
  // with two weights back to Shared with one.
  TickParent(business, false);
  child = ReadBack<DbSphereMaster>(painting->RowID());
  parent = ReadBack<DbSphereMaster>(business->RowID());
  EXPECT_THAT(List(child->ParentSphereList()), ElementsAre(arts->RowID()));
  EXPECT_THAT(List(parent->ChildSphereList()), ElementsAre(shared->RowID()));
  EXPECT_THAT(Weights(parent), ElementsAre(1.F));
}

// ParseWeight is static, so no screen is opened. Zero is allowed as the lower bound. A comma, an
// exponent or trailing text refuses the whole input, and so do "inf" and "nan", which general
// number parsers often accept.
TEST_F(SphereManagerScreen, WeightsAreFiniteNonNegativeNumbersWithAPoint) {
  for (const auto& [text, valid] : std::vector<std::pair<std::string, bool>>{
           {"0.5", true}, {"2", true}, {"0", true}, {"-1", false}, {"0,5", false}, {"inf", false},
           {"nan", false}, {"1e3", false}, {"", false}, {"1.5x", false}}) {
    EXPECT_EQ(SphereManagerScreenScript::ParseWeight(text).has_value(), valid) << text;
  }
}

TEST_F(SphereManagerScreen, ANewSphereUnderTwoParentsIsInsertedWithItsWeightsAndSaved) {
  OpenAs(kAdmin);
  Select(0);
  // A sibling's exact name is refused; other capitals are accepted.
  TickParent(arts, true);
  // Arts is ticked first because the name is compared with the children of the chosen parents.
  // Without that parent, Painting would not be a sibling.
  TypeIn("nameField", "Painting");
  EXPECT_FALSE(screen->nameField->IsValid());
  EXPECT_FALSE(screen->addSphereButton->IsInteractable());
  TypeIn("nameField", "painting");
  EXPECT_TRUE(screen->nameField->IsValid());
  TypeIn("nameField", "Design");
  TickParent(business, true);
  // Arts is shown first; Business gets 0.5.
  screen->weightParentDropdown->SetValue(1);
  Idle();
  TypeIn("weightRow/weightField", "0.5");
  ASSERT_TRUE(screen->addSphereButton->IsInteractable());
  driver.Click(Path(kScreen, "addSphereButton"));
  Idle();

  EXPECT_FALSE(screen->isNewSphere);
  const auto id = screen->CurrSphere()->RowID();
  // The new sphere is expected at the end of the list and selected there, not at its depth-first
  // place under Arts.
  EXPECT_EQ(Options().back(), "Design");
  EXPECT_EQ(screen->sphereDropdown->Value(), static_cast<int>(Options().size()) - 1);
  const auto row = ReadBack<DbSphereMaster>(id);
  EXPECT_EQ(row->Name(), "Design");
  EXPECT_THAT(List(row->ParentSphereList()), ElementsAre(arts->RowID(), business->RowID()));
  const auto artsRead = ReadBack<DbSphereMaster>(arts->RowID());
  const auto businessRead = ReadBack<DbSphereMaster>(business->RowID());
  // Arts already had four children, so the new id and its weight are looked for at the end of both
  // lists.
  EXPECT_EQ(List(artsRead->ChildSphereList()).back(), id);
  EXPECT_EQ(Weights(artsRead).back(), 1.F);
  EXPECT_THAT(List(businessRead->ChildSphereList()), ElementsAre(shared->RowID(), id));
  EXPECT_THAT(Weights(businessRead), ElementsAre(1.F, 0.5F));
  EXPECT_THAT(FileChildEdges(business->RowID()),
              ElementsAre(std::pair{shared->RowID(), 1.F}, std::pair{id, 0.5F}));
}

TEST_F(SphereManagerScreen, AParentThatWouldCloseACycleIsRefusedAndWritesNothing) {
  // The chain is now Arts > Painting > Deep. Making Deep a parent of Painting would close the loop
  // Painting > Deep > Painting.
  const auto deep = InsertSphere("Deep", Category::Standard, {painting});
  OpenAs(kAdmin);
  Select(OptionOf(painting));
  TickParent(deep, true);   // a descendant
  TickParent(painting, true);  // itself
  EXPECT_FALSE(screen->parentsDropdown->IsValid());
  const auto read = ReadBack<DbSphereMaster>(painting->RowID());
  EXPECT_THAT(List(read->ParentSphereList()), ElementsAre(arts->RowID()));
  // Both ends are checked, since a refusal that came after one side was written would leave half
  // an edge.
  EXPECT_THAT(List(ReadBack<DbSphereMaster>(deep->RowID())->ChildSphereList()), IsEmpty());
}

TEST_F(SphereManagerScreen, ACycleInTheDataIsListedOnce) {
  // Arts > Painting > Loop > Painting
  const auto loop = InsertSphere("Loop", Category::Standard, {painting});
  // InsertSphere can link a new row just to parents that already exist, so the edge back to
  // Painting is written by hand, again with its weight and at both ends.
  loop->ChildSphereList()->Add(painting->RowID());
  loop->ChildSphereWeightList()->Add(1.F);
  painting->ParentSphereList()->Add(loop->RowID());
  OpenAs(kAdmin);
  // The walk stops when it meets Painting again below Loop. Shared is still listed twice: a sphere
  // may repeat under different parents, but not below itself.
  EXPECT_THAT(Options(), ElementsAre("New Sphere", "Arts", "Zeta", "Painting", "Loop", "Sculpture", "Shared",
                                     "Business", "Shared"));
}

TEST_F(SphereManagerScreen, WithoutAdminModeNothingIsEditableOrWritten) {
  // Type 1 gives no administrator mode. Main is opened first so that there is a screen to fall
  // back to.
  OpenAs(1, ScreenName::Main);
  EXPECT_FALSE(members->AdminMode());
  // Back on the main screen; the editor made no handlers, so nothing it held was written.
  EXPECT_FALSE(Platform::SceneManager::FindComponent<SphereManagerScreenScript>());
  EXPECT_TRUE(Visible(ScreenName::Main, "Header"));
  EXPECT_EQ(ReadBack<DbSphereMaster>(painting->RowID())->Name(), "Painting");
}

TEST_F(SphereManagerScreen, HashtagsMoveBetweenTagsAndANewOneIsConfirmedFirst) {
  const auto a = InsertTag("#alpha", painting);
  const auto b = InsertTag("#beta", nullptr);
  OpenAs(kAdmin);
  Select(OptionOf(painting));
  EXPECT_EQ(screen->hashtagField->Text(), "#alpha");
  EXPECT_TRUE(screen->hashtagRow->ActiveSelf());

  // The own tag again writes nothing.
  TypeIn("hashtagRow/hashtagField", "#alpha");
  EXPECT_THAT(List(ReadBack<DbHashtagMaster>(a->RowID())->SphereList()), ElementsAre(painting->RowID()));

  // Capitals are lowered; a move from A to B.
  TypeIn("hashtagRow/hashtagField", "#BETA");
  EXPECT_EQ(screen->hashtagField->Text(), "#beta");
  // A move changes three places: the old tag's sphere list, the new tag's sphere list and the
  // sphere's own Hashtag.
  EXPECT_THAT(List(ReadBack<DbHashtagMaster>(a->RowID())->SphereList()), IsEmpty());
  EXPECT_THAT(List(ReadBack<DbHashtagMaster>(b->RowID())->SphereList()), ElementsAre(painting->RowID()));
  EXPECT_EQ(ReadBack<DbSphereMaster>(painting->RowID())->Hashtag(), b->RowID());

  // A new tag: the confirmation first; cancel writes nothing.
  TypeIn("hashtagRow/hashtagField", "#gamma");
  EXPECT_TRUE(screen->confirmAddHashtagPanel->ActiveSelf());
  EXPECT_FALSE(screen->hashtagRow->ActiveSelf());
  // The shown text can hold markup, so the tags are stripped before the wording is compared.
  EXPECT_EQ(Platform::Text::StripTags(screen->confirmAddHashtagText->GetText()), "Add new hashtag \"#gamma\"?");
  driver.Click(Path(kScreen, "form/confirmAddHashtagPanel/cancelAddHashtagButton"));
  Idle();
  EXPECT_FALSE(screen->confirmAddHashtagPanel->ActiveSelf());
  // Cancelling puts the saved tag back in the field, which is why "#gamma" is typed again for the
  // confirmed case.
  EXPECT_EQ(screen->hashtagField->Text(), "#beta");
  EXPECT_FALSE(Run(AppManager::Database()->HashtagExists("#gamma")));

  TypeIn("hashtagRow/hashtagField", "#gamma");
  driver.Click(Path(kScreen, "form/confirmAddHashtagPanel/confirmAddHashtagButton"));
  Idle();
  const auto sphere = ReadBack<DbSphereMaster>(painting->RowID());
  // Hashtag is optional, so the test stops here rather than read an empty value on the next line.
  ASSERT_TRUE(sphere->Hashtag());
  const auto gamma = ReadBack<DbHashtagMaster>(*sphere->Hashtag());
  EXPECT_EQ(gamma->Name(), "#gamma");
  EXPECT_THAT(List(gamma->SphereList()), ElementsAre(painting->RowID()));
  EXPECT_THAT(List(ReadBack<DbHashtagMaster>(b->RowID())->SphereList()), IsEmpty());

  driver.Click(Path(kScreen, "form/hashtagRow/editHashtagButton"));
  Idle();
  const auto popup = Platform::SceneManager::FindComponent<UI::Popups::DescPopupScript>();
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->ShownTitle(), "#gamma");
  EXPECT_EQ(popup->ExtraInfo(), "HashtagID: " + std::to_string(gamma->RowID()));
}

TEST_F(SphereManagerScreen, SetHashtagSkipsAMissingOldTag) {
  // This test does not call OpenAs, so it waits for the seeder itself before reading the row.
  EXPECT_TRUE(Client::ServiceTesting::Wait(seeder->WaitUntilFinished()).empty());
  // The row comes from the app's client, because that is the client whose pending writes ReadBack
  // waits for.
  auto sphere = Run(database->Client()->GetRow<DbSphereMaster>(sculpture->RowID()));
  // No tag inserted here has this id. The search for the old tag therefore finds nothing, and
  // SetHashtag must still create and link "#delta", lowered from "#Delta".
  sphere->SetHashtag(987654);
  Run(SphereManagerScreenScript::SetHashtag(sphere, "#Delta"));
  const auto read = ReadBack<DbSphereMaster>(sculpture->RowID());
  ASSERT_TRUE(read->Hashtag());
  EXPECT_EQ(ReadBack<DbHashtagMaster>(*read->Hashtag())->Name(), "#delta");
}

}  // namespace
}  // namespace Kelvora::App::Testing
