// The items cell over a project's live deliverable list: the count it shows follows the items
// the app adds and removes, and a click with items runs the cell's action.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "Kelvora.App/UI/TableWidgetTemplates.h"
#include "Platform/Engine/SceneManager.h"
#include "tests/Integration/AppProjectWidgets/ProjectWorldTest.h"

namespace Kelvora::App::Testing {
namespace {

[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

class TableCells : public ProjectWorldTest {};

TEST_F(TableCells, AnItemsCellCountsTheLiveListAsItemsAreAddedAndRemoved) {
  ScreenField(ScreenName::LWProject, "Deliverables", "{0} deliverables");
  Run(database->UpdateCaches());
  SignInAs(owner);
  Run(app()->LoadScreen(ScreenName::LWProject, {AppProject()}));
  Settle();
  const auto canvas = Platform::SceneManager::FindComponent<UI::ScreenHeaderScript>()->Owner()->Parent();
  int clicks = 0;
  const auto cell = UI::BuildCellButton<UI::ItemsCellButtonScript>("Deliverables", canvas, {0, 0.5f}, {1, 0.6f});
  Run(cell->Initialize([&] { ++clicks; }, [] {}));

  const auto appProject = AppProject();
  const auto list = appProject->ProjectDeliverablesList();
  cell->Display(*list);
  EXPECT_EQ(cell->TextComponent()->GetText(), "3 deliverables");

  auto added = Client::DbRow::Create<DbProjectDeliverables>(S::Active);
  added->SetName("Launch");
  Run(list->Add(added));
  cell->Display(*list);
  EXPECT_EQ(cell->TextComponent()->GetText(), "4 deliverables");

  // Removed (made inactive) in the app, and read back by another device's count.
  added->SetStatus(S::Inactive);
  cell->Display(*list);
  EXPECT_EQ(cell->TextComponent()->GetText(), "3 deliverables");
  EXPECT_TRUE(Run(database->Client()->WaitUntilFinished()).empty());
  const auto again = Run(writer.GetRow<DbProjectMaster>(project->RowID(), false));
  EXPECT_EQ(again->ProjectDeliverablesList()->ActiveCount(), 3);

  driver.Click(cell->Owner()->Path());
  driver.RunUntilIdle();
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace Kelvora::App::Testing
