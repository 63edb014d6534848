// Permission boxes and the permissions popup: the flag rule over the boxes, quiet changes from
// code, taps reported only once the label arrived.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/AppFieldScript.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/PermissionToggleScript.h"
#include "Kelvora.App/UI/Popups/PermissionsPopupScript.h"
#include "Kelvora.Client/Tables/DbPermissionsMaster.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Engine/UI/Toggle.h"
#include "tests/Kelvora.App/UI/WidgetTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::PermissionsFlags;
using UI::PermissionToggleScript;
using UI::Popups::PermissionsPopupScript;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

// Opens the real popup on a permission set and reads its boxes back as one number, so a test can
// compare the drawn boxes with the popup's own flags.
class PermissionBoxes : public WidgetTest {
 protected:
  std::shared_ptr<PermissionsPopupScript> Open(PermissionsFlags flags) {
    auto set = Client::DbRow::Create<Client::Tables::DbPermissionsMaster>(Client::DbStatusMasterKeys::Active);
    set->SetEveryoneFlags(flags);
    auto popup = AppManager::Popups()->Show<PermissionsPopupScript>();
    popup->Initialize("Everyone", set);
    // A box reports taps only after its label has loaded. Returning earlier would let a click
    // change the box without the popup hearing of it.
    driver.RunUntil([&] {
      for (const auto& box : popup->permissionToggles)
        if (!box->Listening()) return false;
      return true;
    });
    return popup;
  }
  // The flags whose boxes are on.
  static int BoxesOn(const PermissionsPopupScript& popup) {
    int on = 0;
    for (const auto& box : popup.permissionToggles)
      if (box->IsOn()) on |= static_cast<int>(box->Permission());
    return on;
  }
};

TEST_F(PermissionBoxes, TheFlagRuleKeepsEveryBoxConsistent) {
  struct Case {
    const char* tapped;  // the box's object name
    PermissionsFlags start;
    int expected;
  };
  const auto all = PermissionsFlags::All;
  // Numbers are flag sums. Edit from nothing gives 9, two flags, because one it depends on comes
  // along. From 63, switching off either permissions box leaves 29, the same two flags (34) gone,
  // and switching off Delete leaves 15, with 48 gone. Switching off View empties the set.
  for (const Case c : {Case{"Edit", PermissionsFlags::None, 9},
                       Case{"EditPermissions", PermissionsFlags::View | PermissionsFlags::Add, 63},
                       Case{"ViewPermissions", all, 29}, Case{"EditPermissions", all, 29},
                       Case{"Delete", all, 15},
                       Case{"View", PermissionsFlags::View | PermissionsFlags::Add | PermissionsFlags::Edit, 0}}) {
    SCOPED_TRACE(std::string(c.tapped) + " from " + std::to_string(static_cast<int>(c.start)));
    const auto popup = Open(c.start);
    EXPECT_EQ(BoxesOn(*popup), static_cast<int>(c.start)) << "drawn from the set's everyone-flags";
    driver.Click("PermissionsPopup/" + std::string(c.tapped));
    // The popup's flags and the boxes are compared separately, since the rule may switch boxes
    // that were not tapped and both sides must agree afterwards.
    EXPECT_EQ(static_cast<int>(popup->CurrentFlags()), c.expected);
    EXPECT_EQ(BoxesOn(*popup), c.expected);
    popup->Close();
    // Lets the closed popup disappear, so the path used for the next click leads to the new popup.
    driver.Step();
  }
  EXPECT_THAT(Failures(), IsEmpty());
}

TEST_F(PermissionBoxes, CodeChangesAreQuietAndATapIsReportedOnceAfterTheLabelArrived) {
  // An unfinished task stands in for the label's row. It is registered before the field script is
  // added, so the script finds it and waits on it.
  Platform::TaskCompletionSource<std::shared_ptr<Client::Tables::DbFieldMaster>> row;
  database->fields["App/Edit"] = row.GetTask();
  const auto object = UI::AnchoredChild("Edit", canvas, {0, 0.8f}, {1, 0.9f});
  object->AddComponent<Platform::Image>();
  const auto toggle = object->AddComponent<Platform::Toggle>();
  const auto label = UI::AnchoredChild("Label", object, {0.2f, 0}, {1, 1})->AddComponent<UI::KVText>();
  object->AddComponent<UI::AppFieldScript>();
  const auto box = object->AddComponent<PermissionToggleScript>(PermissionsFlags::Edit);
  std::vector<std::pair<PermissionsFlags, bool>> reported;
  auto token = box->OnValueChanged().Subscribe([&](PermissionsFlags flag, bool on) { reported.emplace_back(flag, on); });
  driver.Step();

  driver.Click("Canvas/Edit");
  EXPECT_TRUE(box->IsOn());
  // The tap switches the box at once, yet it is not reported, neither now nor later: the list is
  // still empty after the label has arrived.
  EXPECT_THAT(reported, IsEmpty()) << "the label has not arrived";

  row.SetResult(FieldRow({{"rowID", 7}, {"name", "Edit"}, {"value1", "May edit"}}));
  driver.RunUntil([&] { return box->Listening(); });
  EXPECT_EQ(label->GetText(), "May edit");

  // Two changes from code, ending with the box on. The following tap therefore switches it off,
  // and the single report must be Edit with false.
  box->SetIsOn(false);
  box->SetIsOn(true);
  EXPECT_THAT(reported, IsEmpty()) << "set by code";
  driver.Click("Canvas/Edit");
  EXPECT_FALSE(toggle->IsOn());
  EXPECT_THAT(reported, ElementsAre(Pair(PermissionsFlags::Edit, false)));
}

TEST_F(PermissionBoxes, ABoxForNoFlagIsAlwaysOn) {
  auto set = Client::DbRow::Create<Client::Tables::DbPermissionsMaster>(Client::DbStatusMasterKeys::Active);
  set->SetEveryoneFlags(PermissionsFlags::None);
  const auto popup = AppManager::Popups()->Show<PermissionsPopupScript>();
  const auto object = UI::AnchoredChild("Nothing", popup->Owner(), {0, 0}, {1, 0.1f});
  object->AddComponent<Platform::Toggle>();
  const auto none = object->AddComponent<PermissionToggleScript>(PermissionsFlags::None);
  // Added before Initialize, so the popup treats this box like its own when it draws the flags.
  popup->permissionToggles.push_back(none);
  popup->Initialize("Everyone", set);
  EXPECT_TRUE(none->IsOn());
  popup->SetCurrentFlags(PermissionsFlags::All);
  popup->ResetToggles();
  EXPECT_TRUE(none->IsOn());
  // The extra box is on but carries the value of no flag, so it adds nothing and the sum stays at
  // 63.
  EXPECT_EQ(BoxesOn(*popup), 63);
}

}  // namespace
}  // namespace Kelvora::App::Testing
