// FieldScript: the field row of a UI object, found by the screen shown and the object's spaced
// name, asked for once per component; a name the screen does not hold is asked again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "Kelvora.App/UI/FieldScript.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Engine/GameObject.h"
#include "tests/Kelvora.App/ShellTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::Tables::DbFieldMaster;
using ::testing::ElementsAre;

class FieldScriptTest : public ShellTest {};

TEST_F(FieldScriptTest, TheRowIsAskedForOnceByTheSpacedObjectName) {
  Platform::TaskCompletionSource<std::shared_ptr<DbFieldMaster>> row;
  database->fields["CloseApplication/Page Title"] = row.GetTask();
  auto field = Platform::GameObject::Create("PageTitle")->AddComponent<UI::FieldScript>();
  auto first = field->GetField();
  auto second = field->GetField();
  EXPECT_THAT(database->lookups, ElementsAre("CloseApplication/Page Title"));

  const auto read = FieldRow({{"rowID", 4}, {"value1", "Projects"}});
  row.SetResult(read);
  driver.RunUntil([&] { return second.IsCompleted(); });
  EXPECT_EQ(first.Result(), read);
  EXPECT_EQ(second.Result(), read);

  // A failed row stays the answer of that component.
  Platform::TaskCompletionSource<std::shared_ptr<DbFieldMaster>> failing;
  database->fields["CloseApplication/Name"] = failing.GetTask();
  auto other = Platform::GameObject::Create("Name")->AddComponent<UI::FieldScript>();
  auto failed = other->GetField();
  failing.SetException(std::make_exception_ptr(Platform::KeyNotFoundException("gone")));
  driver.RunUntil([&] { return failed.IsCompleted(); });
  EXPECT_THROW((void)other->GetField().Result(), Platform::KeyNotFoundException);
  EXPECT_EQ(database->lookups.size(), 2U);
}

TEST_F(FieldScriptTest, ANameTheScreenDoesNotHoldFailsAtOnceAndIsAskedAgain) {
  auto field = Platform::GameObject::Create("IDCard")->AddComponent<UI::FieldScript>();
  EXPECT_THROW((void)field->GetField(), Platform::KeyNotFoundException);
  database->fields["CloseApplication/ID Card"] =
      Platform::Task<std::shared_ptr<DbFieldMaster>>::FromResult(FieldRow({{"rowID", 9}}));
  EXPECT_EQ(field->GetField().Result()->ID(), 9);
  EXPECT_THAT(database->lookups, ElementsAre("CloseApplication/ID Card", "CloseApplication/ID Card"));
}

}  // namespace
}  // namespace Kelvora::App::Testing
