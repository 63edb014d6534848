// DevServiceEnvironment: a GoogleTest environment that gives a whole test program one
// throwaway PostgreSQL cluster (PgTempCluster::Shared()) and one test service in front of it,
// on a free loopback port.
//
//   // at namespace scope in any .cpp of the test program (every file may say it):
//   [[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();
//
//   TEST(KelvoraClientSearch, FindsRow) {
//     auto& env = DevService::Testing::DevServiceEnvironment::Instance();
//     KelvoraClient client(env.BaseUrl());       // "http://127.0.0.1:<port>/"
//   }
//
// One per program: the first Register() makes the environment and adds it to GoogleTest,
// every later one returns that same environment (Instance()); there is no other way to make
// one. Register() must run before RUN_ALL_TESTS, which the static initialiser above ensures.
// SetUp starts cluster and service; TearDown stops both and removes the folder (a watchdog
// does so when the program dies first). A failure to start is a fatal failure of the
// environment, so no test runs against a half-made service. A test that needs a cluster of its
// own (to stop, restart or break it) asks for one: PgTempCluster{PgTempCluster::Own{}}.
//
// Isolation: before each test after the first the environment empties every table, restarts
// the keys, reloads the lookup rows and forgets the e-mails (Reset()), so no test sees a row an
// earlier test of the program wrote. Chosen by measurement over a fresh database per test from
// a template database (CREATE DATABASE ... TEMPLATE, and a new service on it): a reset and the
// test's first request took 58 ms, the fresh database, service and first request 203 ms
// (bench/DevServiceStartBench on a busy 15-core machine). CTest runs each test in a process of
// its own anyway, whose cluster is a fresh copy of the build folder's template data folder (a
// cluster's start and stop took 0.7 s, the service's set-up on it 0.4 s more).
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
  // The program's environment, made and added to GoogleTest (which owns it) on the first call.
  // Throws std::logic_error when a later call names another schema or lookup rows file.
  static DevServiceEnvironment* Register(std::string schemaPath = DefaultSchemaPath(),
                                         std::string lookupRowsPath = DefaultLookupRowsPath());
  static DevServiceEnvironment& Instance();
  static std::string DefaultSchemaPath();
  static std::string DefaultLookupRowsPath();

  void SetUp() override;
  void TearDown() override;

  [[nodiscard]] std::string BaseUrl() const;
  [[nodiscard]] int Port() const;
  // Empties every table, restarts the keys, reloads the lookup rows and forgets the e-mails
  // (done before each test but the first, which finds the service so; a test may call it again).
  void Reset();
  [[nodiscard]] std::vector<std::string> Emails() const;
  [[nodiscard]] DevServer& Server() const { return *server_; }
  [[nodiscard]] PgTempCluster& Cluster() const { return *cluster_; }
  // libpq connection text of the service's database, for tests that look at it directly.
  [[nodiscard]] const std::string& ServiceConnInfo() const { return connInfo_; }

 private:
  class ResetBeforeEachTest;

  DevServiceEnvironment(std::string schemaPath, std::string lookupRowsPath);

  std::string schemaPath_;
  std::string lookupRowsPath_;
  PgTempCluster* cluster_ = nullptr;
  std::unique_ptr<DevServer> server_;
  std::string connInfo_;
  bool used_ = false;  // a test has run since SetUp
};

}  // namespace DevService::Testing
