// The multi-row drop-downs: options and rows in step, keys in and out, required validity, the
// forced tick, one-way permissions, the sphere caption (hashtags looked up, overlapping
// refreshes, a destroyed control) and the delayed filling.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/TableWidgetTemplates.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbRelationReputationCategories.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Platform/Engine/Object.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/GraphicRaycaster.h"
#include "tests/Kelvora.App/UI/TapSupport.h"
#include "tests/Kelvora.App/UI/WidgetTest.h"
#include "tests/Kelvora.Client/Client/FakeTransport.h"

namespace Kelvora::App::Testing {
namespace {

using Client::PermissionsFlags;
using Client::Tables::DbRelationReputationCategories;
using Client::Tables::DbSphereMaster;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Goes through ReadRow, so the drop-down receives a row parsed from column values, with the id
// under "rowID" and the visible text under "name".
std::shared_ptr<DbRelationReputationCategories> Category(std::int32_t id, const std::string& name) {
  return ReadRow<DbRelationReputationCategories>({{"rowID", id}, {"name", name}, {"status", 1}});
}

// A sphere row; hashtag is the id of its hashtag row (0: none).
std::shared_ptr<DbSphereMaster> Sphere(std::int64_t id, const std::string& name, std::int64_t hashtag = 0) {
  nlohmann::json columns = {{"rowID", id},     {"sphereCategory", 3}, {"name", name},
                            {"shortDesc", "s"}, {"eSRBRating", 0},     {"color", "#123"},
                            {"lastUpdated", "2026-01-01T00:00:00"},   {"status", 1}};
  // The column is left out entirely for 0, so a sphere without a hashtag has no id to look up and
  // its caption needs no request.
  if (hashtag != 0) columns["hashtag"] = hashtag;
  return ReadRow<DbSphereMaster>(columns);
}

// Reads the texts in option order, which lets the tests compare options with rows position by
// position.
std::vector<std::string> Texts(const TovixTools::Widgets::MultiSelectDropdown& dropdown) {
  std::vector<std::string> texts;
  for (const auto& option : dropdown.Options()) texts.push_back(option->Text());
  return texts;
}

// Adds a fake transport to the widget fixture. Only tests that call HoldLookups put a client on
// that transport; the category tests never need one.
class MultiRowDropdownTest : public WidgetTest {
 protected:
  // Fixes the order that the tests index by: option 0 is key 4 (Mentor), option 1 is key 7 (Peer)
  // and option 2 is key 9 (Client). With required set, the control starts out invalid because
  // nothing is ticked yet.
  std::shared_ptr<UI::MultiRelRepCatDropdown> Categories(bool required = false) {
    auto dropdown = UI::BuildMultiRowDropdown<UI::MultiRelRepCatDropdown>("Categories", canvas, {0, 0.8f}, {1, 0.9f},
                                                                           required);
    dropdown->SetOptions({Category(4, "Mentor"), Category(7, "Peer"), Category(9, "Client")});
    return dropdown;
  }
  // Hashtag look-ups stay pending until the test answers them.
  void HoldLookups() { database->client = std::make_shared<Client::KelvoraClient>(transport); }
  // The request number counts from 0 in sending order, so a test can answer an older look-up after
  // a newer one. The body is an array holding one row, the shape a row query returns.
  void AnswerHashtag(std::size_t request, std::int64_t id, const std::string& name) {
    transport->Answer(request, 200,
                      nlohmann::json::array({{{"rowID", id}, {"name", name}, {"eSRBRating", 0}, {"status", 1}}}).dump());
  }

  std::shared_ptr<Client::Testing::FakeTransport> transport = std::make_shared<Client::Testing::FakeTransport>();
};

TEST_F(MultiRowDropdownTest, OptionsFollowTheRowsAndKeysReadBackInOptionOrder) {
  const auto dropdown = Categories();
  EXPECT_THAT(Texts(*dropdown), ElementsAre("Mentor", "Peer", "Client"));
  ASSERT_EQ(dropdown->Rows().size(), 3U);
  EXPECT_EQ(dropdown->Rows()[2]->RowID(), 9);

  // Key 9 is ticked before key 7 on purpose. The result 7, 9 then proves that the selection is
  // read by walking the options, not from a record of the ticks.
  dropdown->SelectPKey(9);
  dropdown->SelectPKey(7);
  EXPECT_THAT(dropdown->GetSelected(), ElementsAre(7, 9)) << "option order, not tick order";
  EXPECT_EQ(dropdown->CaptionText()->GetText(), "Peer, Client");

  // A key no row has: a warning, nothing ticked, no index used.
  dropdown->SelectPKey(5);
  dropdown->ForceSelectPKey(5);
  EXPECT_EQ(dropdown->FindRow(5), nullptr);
  EXPECT_THAT(dropdown->GetSelected(), ElementsAre(7, 9));
  // One warning each from SelectPKey, ForceSelectPKey and FindRow, all naming the key 5. A fourth
  // entry would mean that one of them warned twice or that an earlier step warned.
  EXPECT_THAT(log.Warnings(), ElementsAre(HasSubstr("5"), HasSubstr("5"), HasSubstr("5")));

  // New options replace the old ones together with their ticks, so 7 and 9 do not survive and the
  // caption falls back to its prompt.
  dropdown->SetOptions({Category(1, "Other")});
  EXPECT_THAT(Texts(*dropdown), ElementsAre("Other"));
  EXPECT_THAT(dropdown->GetSelected(), IsEmpty());
  EXPECT_EQ(dropdown->CaptionText()->GetText(), "Choose");
}

TEST_F(MultiRowDropdownTest, TapsOpenTheListUnderTheCaptionAndTickTheTappedOption) {
  // Taps are resolved by casting against the canvas, so it needs a raycaster before the first tap.
  canvas->AddComponent<Platform::GraphicRaycaster>();
  const auto dropdown = Categories();
  driver.Step();
  EXPECT_TRUE(TapOn(driver, "Canvas/Categories"));
  ASSERT_TRUE(dropdown->IsShown());
  const auto row = dropdown->Options()[1]->Owner();
  const auto caption = dropdown->Owner()->GetComponent<Platform::RectTransform>()->ScreenRect();
  const auto rect = row->GetComponent<Platform::RectTransform>()->ScreenRect();
  EXPECT_GT(rect.Height, 0) << "a row of the open list has a height to tap";
  // Screen Y grows downwards here: the row's top edge must be at or below the caption's top plus
  // its height.
  EXPECT_GE(rect.Y, caption.Y + caption.Height) << "the list hangs under the caption";
  const auto hit = TapAt(driver, CentreOf(*row));
  // Comparing names instead of pointers makes a miss readable: a tap that hits nothing reports
  // "none", and one that hits a neighbour reports that neighbour's name.
  EXPECT_EQ(hit ? hit->Name() : "none", row->Name());
  EXPECT_TRUE(dropdown->Options()[1]->Selected());
  // A multi-select list stays open after a tap so that further options can be ticked.
  EXPECT_TRUE(dropdown->IsShown());
}

TEST_F(MultiRowDropdownTest, ARequiredDropdownIsValidExactlyWhileSomethingIsTicked) {
  const auto dropdown = Categories(true);
  const auto& graphic = dropdown->TargetGraphic();
  EXPECT_FALSE(dropdown->IsValid());
  EXPECT_EQ(graphic->GetColor(), Settings::InvalidColor);
  // The tick is set on the option itself, not through SelectPKey, so validity has to follow the
  // option's own change.
  dropdown->Options()[1]->SetSelected(true);
  EXPECT_TRUE(dropdown->IsValid());
  EXPECT_EQ(graphic->GetColor(), Settings::DefaultColor);
  dropdown->Options()[1]->SetSelected(false);
  EXPECT_FALSE(dropdown->IsValid());

  const auto optional = Categories(false);
  // The verdict is set to false before the tick. A drop-down that recomputed validity without
  // being required would turn true at the tick and fail the check below.
  optional->SetIsValid(false);
  optional->Options()[0]->SetSelected(true);
  EXPECT_FALSE(optional->IsValid()) << "not required: the caller's verdict stands";
}

TEST_F(MultiRowDropdownTest, AForcedOptionIsTickedAndLockedAndTheOthersStayFree) {
  const auto dropdown = Categories();
  dropdown->ForceSelectPKey(7);
  EXPECT_THAT(dropdown->GetSelected(), ElementsAre(7));
  // The lock sits on the toggle of the forced option alone, so key 7 cannot be unticked by a tap
  // while its neighbours at 0 and 2 still respond.
  EXPECT_FALSE(dropdown->Options()[1]->GetToggle()->Interactable());
  EXPECT_TRUE(dropdown->Options()[0]->GetToggle()->Interactable());
  EXPECT_TRUE(dropdown->Options()[2]->GetToggle()->Interactable());
}

TEST_F(MultiRowDropdownTest, PermissionsOnlyEverLockOrHide) {
  const auto dropdown = Categories();
  dropdown->SetPermissions(PermissionsFlags::View);
  EXPECT_FALSE(dropdown->Interactable());
  // The argument true includes inactive children, so the images of the closed list are checked as
  // well as those of the caption.
  for (const auto& image : dropdown->Owner()->GetComponentsInChildren<Platform::Image>(true))
    EXPECT_FALSE(image->Enabled()) << image->Owner()->Name();
  // Rights are applied in the order View, All, None on one control. All after View must leave it
  // locked yet active, and None must still be able to hide it.
  dropdown->SetPermissions(PermissionsFlags::All);
  EXPECT_FALSE(dropdown->Interactable()) << "a wider right unlocks nothing";
  EXPECT_TRUE(dropdown->Owner()->ActiveSelf());
  dropdown->SetPermissions(PermissionsFlags::None);
  EXPECT_FALSE(dropdown->Owner()->ActiveSelf());
}

TEST_F(MultiRowDropdownTest, TheSphereCaptionShowsHashtagsOrNamesSpacedWithNoneTrailing) {
  // Each request gets the same hashtag row, so the caption shows "#design" wherever a look-up is
  // made and the plain name where none is needed.
  transport->SetResponder([](const Client::HttpRequest&) -> std::optional<Client::HttpResponse> {
    return Client::HttpResponse{200, R"j([{"rowID":50,"name":"#design","eSRBRating":0,"status":1}])j"};
  });
  // With the responder already set, this only connects the client to the transport; the look-ups
  // are answered without the test's help.
  HoldLookups();
  const auto dropdown =
      UI::BuildMultiRowDropdown<UI::MultiSphereDropdown>("SubSpheres", canvas, {0, 0.8f}, {1, 0.9f});
  // Two rows share a name: both options show it, and the caption uses the first row for both.
  dropdown->SetOptions({Sphere(1, "Design", 50), Sphere(2, "Marketing"), Sphere(3, "Design")});
  EXPECT_THAT(Texts(*dropdown), ElementsAre("Design", "Marketing", "Design"));
  dropdown->SelectPKey(1);
  dropdown->SelectPKey(2);
  // The caption is filled asynchronously, so the test runs frames until the text fits. Row 1 gives
  // its hashtag and row 2, which has none, gives its name.
  driver.RunUntil([&] { return dropdown->CaptionText()->GetText() == "#design Marketing"; });

  dropdown->Options()[0]->SetSelected(false);
  dropdown->SelectPKey(3);
  // Row 3 has no hashtag of its own. Its text "Design" is matched to the first row of that name,
  // row 1 with hashtag 50, so it shows as "#design" although GetSelected correctly reports key 3.
  driver.RunUntil([&] { return dropdown->CaptionText()->GetText() == "Marketing #design"; });
  EXPECT_THAT(dropdown->GetSelected(), ElementsAre(2, 3));
  EXPECT_THAT(Failures(), IsEmpty());
}

TEST_F(MultiRowDropdownTest, OnlyTheNewestSphereCaptionLandsAndNoneAfterTheControlIsGone) {
  HoldLookups();
  const auto dropdown =
      UI::BuildMultiRowDropdown<UI::MultiSphereDropdown>("SubSpheres", canvas, {0, 0.8f}, {1, 0.9f});
  dropdown->SetOptions({Sphere(1, "Design", 50), Sphere(2, "Marketing")});
  dropdown->SelectPKey(1);  // its look-up hangs
  // Waits until the look-up has really been sent. Otherwise the untick below could come first and
  // no older refresh would be left to overlap.
  ASSERT_TRUE(transport->WaitForRequests(1));
  dropdown->Options()[0]->SetSelected(false);
  dropdown->SelectPKey(2);  // no hashtag: answered at once
  driver.RunUntil([&] { return dropdown->CaptionText()->GetText() == "Marketing"; });
  AnswerHashtag(0, 50, "#design");  // the older refresh finishes last
  driver.RunUntilIdle();
  // Request 0 belongs to a selection that is no longer current. Writing its answer would replace
  // "Marketing" with "#design".
  EXPECT_EQ(dropdown->CaptionText()->GetText(), "Marketing");

  // A look-up answered after the control is destroyed writes nothing.
  dropdown->SelectPKey(1);
  ASSERT_TRUE(transport->WaitForRequests(2));
  // Holds the caption component itself, so its text can still be read once the drop-down's object
  // has been destroyed.
  const auto caption = dropdown->CaptionText();
  Platform::Destroy(dropdown->Owner());
  driver.Step();
  AnswerHashtag(1, 50, "#design");
  driver.RunUntilIdle();
  // Rows 1 and 2 are both ticked at this point, so a late write would show as "#design Marketing"
  // in place of the old text.
  EXPECT_EQ(caption->GetText(), "Marketing");
  EXPECT_THAT(Failures(), IsEmpty());
}

TEST_F(MultiRowDropdownTest, DelayedOptionsStopWhenTheDropdownIsDestroyed) {
  const auto dropdown =
      UI::BuildMultiRowDropdown<UI::MultiRelRepCatDropdown>("Categories", canvas, {0, 0.8f}, {1, 0.9f});
  std::vector<std::shared_ptr<DbRelationReputationCategories>> rows;
  for (int i = 0; i < 200; ++i) rows.push_back(Category(i, "Category " + std::to_string(i)));
  auto all = dropdown->SetOptionsDelayed(rows);
  // The options are added over several frames, so frames must run until the task completes before
  // the counts mean anything.
  driver.RunUntil([&] { return all.IsCompleted(); });
  EXPECT_EQ(dropdown->Options().size(), 200U);
  EXPECT_EQ(dropdown->Rows().size(), 200U);

  // Destroyed before the next addition: the task ends with the rows so far (none here).
  Platform::Destroy(dropdown->Owner());
  auto cut = dropdown->SetOptionsDelayed(rows);
  driver.RunUntil([&] { return cut.IsCompleted(); });
  // Being destroyed is a normal end for the task, not a fault. The empty lists also show that the
  // 200 earlier entries were cleared before the filling stopped.
  EXPECT_FALSE(cut.IsFaulted());
  EXPECT_THAT(dropdown->Options(), IsEmpty());
  EXPECT_THAT(dropdown->Rows(), IsEmpty());
}

}  // namespace
}  // namespace Kelvora::App::Testing
