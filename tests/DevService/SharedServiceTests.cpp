// One test service per program: every Register() of a program is the same environment on the
// program's one cluster, a further cluster starts only when a test asks for one of its own,
// and the tests of one process do not see each other's rows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "DevService/Database.h"
#include "DevService/Testing/DevServiceEnvironment.h"
#include "DevService/Testing/PgTempCluster.h"
#include "SampleRows.h"
#include "ServiceClient.h"

namespace DevService::Tests {
namespace {

using nlohmann::json;
using Testing::DevServiceEnvironment;
using Testing::PgTempCluster;

// The second Register() of this program (Environment.cpp says the first), as every test file
// of a program may say it.
[[maybe_unused]] auto* const kEnvironmentAgain = DevServiceEnvironment::Register();

// The cluster folders this process has made and not yet removed, counted on the disk.
int ClusterFoldersOfThisProcess() {
  const std::string prefix = "kelvora-pg." + std::to_string(getpid()) + ".";
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/tmp")) {
    if (entry.path().filename().string().rfind(prefix, 0) == 0) ++count;
  }
  return count;
}

TEST(DevServiceSharing, EveryRegisterOfAProgramIsItsOneServiceOnItsOneCluster) {
  auto& env = DevServiceEnvironment::Instance();
  EXPECT_EQ(kEnvironmentAgain, &env);
  EXPECT_EQ(DevServiceEnvironment::Register(), &env);
  EXPECT_EQ(&env.Cluster(), &PgTempCluster::Shared());
  EXPECT_EQ(PgTempCluster::Running(), 1);
  EXPECT_EQ(ClusterFoldersOfThisProcess(), 1);
  // Another schema would need a service of its own, which a program does not get.
  EXPECT_THROW(DevServiceEnvironment::Register(DevServiceEnvironment::DefaultSchemaPath(), ""), std::logic_error);
  EXPECT_EQ(PgTempCluster::Running(), 1);
}

TEST(DevServiceSharing, AClusterOfItsOwnStartsOnlyWhenATestAsksAndGoesWithIt) {
  std::string folder;
  {
    PgTempCluster own{PgTempCluster::Own{}};
    folder = own.Folder();
    EXPECT_NE(folder, PgTempCluster::Shared().Folder());
    EXPECT_EQ(PgTempCluster::Running(), 2);
    EXPECT_EQ(ClusterFoldersOfThisProcess(), 2);
    own.ExecAsSuperuser("CREATE TABLE mine (x int)");
    EXPECT_THROW(Connection(PgTempCluster::Shared().ConnInfo()).Exec("SELECT * FROM mine"), SqlError);
  }
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_EQ(PgTempCluster::Running(), 1);
  EXPECT_EQ(ClusterFoldersOfThisProcess(), 1);
}

// The two tests below run in this order in one process (the CTest entry
// DevServiceIsolation.TheTestsOfOneProcessDoNotSeeEachOthersRows): the first changes rows and
// leaves an e-mail behind, none of which the second sees. Neither resets the service itself.
const TableSchema& Table(const std::string& abbr) {
  return *DevServiceEnvironment::Instance().Server().GetSchema().FindTable(abbr);
}

std::int64_t Count(ServiceClient& client, const std::string& abbr) {
  return client.Count("", {abbr}).Json().get<std::int64_t>();
}

TEST(DevServiceIsolation, ATestLeavesRowsAndAnEmailBehind) {
  ServiceClient client;
  for (int seed : {1, 2}) ASSERT_EQ(client.Insert("fm", MakeRow(Table("fm"), seed).Tuple, true).Status, 200);
  ASSERT_EQ(client.Patch("/database/sm4/1", json{{"name", Text("Changed")}}).Status, 200);
  ASSERT_EQ(client.Post("/sendemail", json{{"type", 1}, {"toAddresses", {"left@example.org"}}}).Status, 200);
  EXPECT_EQ(Count(client, "fm"), 2);
  EXPECT_EQ(DevServiceEnvironment::Instance().Emails().size(), 1u);
}

TEST(DevServiceIsolation, TheNextTestStartsFromTheFixedRowsWithNoEmails) {
  ServiceClient client;
  EXPECT_EQ(Count(client, "fm"), 0);
  EXPECT_EQ(client.Search(" WHERE sm4.rowid = 1", {"sm4"}).Json()[0]["name"], "Active");
  EXPECT_EQ(Count(client, "sm4"), 17);
  EXPECT_TRUE(DevServiceEnvironment::Instance().Emails().empty());
  // The keys start again.
  EXPECT_EQ(client.Insert("fm", MakeRow(Table("fm"), 3).Tuple, true).Json(), 1);
}

}  // namespace
}  // namespace DevService::Tests
