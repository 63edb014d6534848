// DevServiceEnvironment: a GoogleTest environment that gives a whole test program one
// throwaway PostgreSQL cluster and one test service in front of it, on a free loopback port.
//
//   // at namespace scope in one .cpp of the test program:
//   static auto* const kDevService = DevService::Testing::DevServiceEnvironment::Register();
//
//   TEST(KelvoraClientSearch, FindsRow) {
//     auto& env = DevService::Testing::DevServiceEnvironment::Instance();
//     env.Reset();                               // empty tables, fixed lookup rows, no e-mails
//     KelvoraClient client(env.BaseUrl());       // "http://127.0.0.1:<port>/"
//   }
//
// Register() (default: the project's schema file and lookup rows) must run before RUN_ALL_TESTS, which the
// static initialiser above ensures. SetUp starts cluster and service; TearDown stops both and
// removes the folder (a watchdog does so when the program dies first). A failure to start is
// a fatal failure of the environment, so no test runs against a half-made service.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DevService/DevServer.h"
#include "DevService/Testing/PgTempCluster.h"

namespace DevService::Testing {

class DevServiceEnvironment final : public ::testing::Environment {
 public:
  DevServiceEnvironment(std::string schemaPath, std::string lookupRowsPath);

  // Adds a new environment to GoogleTest (which owns it) and makes it the Instance().
  static DevServiceEnvironment* Register(std::string schemaPath = DefaultSchemaPath(),
                                         std::string lookupRowsPath = DefaultLookupRowsPath());
  static DevServiceEnvironment& Instance();
  static std::string DefaultSchemaPath();
  static std::string DefaultLookupRowsPath();

  void SetUp() override;
  void TearDown() override;

  [[nodiscard]] std::string BaseUrl() const;
  [[nodiscard]] int Port() const;
  // Empties every table, restarts the keys, reloads the lookup rows and forgets the e-mails.
  void Reset();
  [[nodiscard]] std::vector<std::string> Emails() const;
  [[nodiscard]] DevServer& Server() const { return *server_; }
  [[nodiscard]] PgTempCluster& Cluster() const { return *cluster_; }
  // libpq connection text of the service's database, for tests that look at it directly.
  [[nodiscard]] const std::string& ServiceConnInfo() const { return connInfo_; }

 private:
  std::string schemaPath_;
  std::string lookupRowsPath_;
  std::unique_ptr<PgTempCluster> cluster_;
  std::unique_ptr<DevServer> server_;
  std::string connInfo_;
};

}  // namespace DevService::Testing
