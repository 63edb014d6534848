/*
 * Gives the tests of one process a shared database service. Register makes the single environment
 * and appends the listener; GoogleTest then calls SetUp, which loads the schema, makes a database
 * on the shared cluster and starts the server on it. The listener reads server_ and used_ through
 * the instance pointer to decide whether a starting test needs Reset. TearDown dismantles it all,
 * and also cleans up after a SetUp that failed halfway.
 */
#include "DevService/Testing/DevServiceEnvironment.h"

#include <mutex>
#include <stdexcept>

#ifndef KELVORA_SCHEMA_FILE
#define KELVORA_SCHEMA_FILE "Kelvora.Client/Tables/schema.json"
#endif
#ifndef KELVORA_LOOKUP_ROWS_FILE
#define KELVORA_LOOKUP_ROWS_FILE "DevService/LookupRows.json"
#endif

namespace DevService::Testing {
namespace {
std::mutex registerMutex;
DevServiceEnvironment* instance = nullptr;
}  // namespace

// Resets the service before each test but the first after SetUp, which finds it as fresh as a
// reset leaves it; a reset that fails is the test's failure.
class DevServiceEnvironment::ResetBeforeEachTest final : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override {
    // server_ is null before a successful SetUp and after TearDown, so there is nothing to reset.
    if (!instance || !instance->server_) return;
    if (!instance->used_) {
      instance->used_ = true;
      return;
    }
    try {
      instance->Reset();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "The test service could not be reset before the test: " << e.what();
    }
  }
};

DevServiceEnvironment::DevServiceEnvironment(std::string schemaPath, std::string lookupRowsPath)
    : schemaPath_(std::move(schemaPath)), lookupRowsPath_(std::move(lookupRowsPath)) {}

DevServiceEnvironment* DevServiceEnvironment::Register(std::string schemaPath, std::string lookupRowsPath) {
  std::lock_guard lock(registerMutex);
  if (instance) {
    // Paths are compared as text: "schema.json" and "./schema.json" count as different files and
    // throw.
    if (instance->schemaPath_ != schemaPath || instance->lookupRowsPath_ != lookupRowsPath) {
      throw std::logic_error("DevServiceEnvironment::Register: the program's test service already serves " +
                             instance->schemaPath_ + " with " + instance->lookupRowsPath_ + ", not " + schemaPath +
                             " with " + lookupRowsPath + ".");
    }
    return instance;
  }
  instance = new DevServiceEnvironment(std::move(schemaPath), std::move(lookupRowsPath));
  ::testing::AddGlobalTestEnvironment(instance);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBeforeEachTest);
  return instance;
}

DevServiceEnvironment& DevServiceEnvironment::Instance() {
  if (!instance) throw std::logic_error("DevServiceEnvironment::Register was not called.");
  return *instance;
}

std::string DevServiceEnvironment::DefaultSchemaPath() { return KELVORA_SCHEMA_FILE; }

std::string DevServiceEnvironment::DefaultLookupRowsPath() { return KELVORA_LOOKUP_ROWS_FILE; }

void DevServiceEnvironment::SetUp() {
  try {
    Schema schema = Schema::Load(schemaPath_, lookupRowsPath_);
    // Fetched only once the schema has loaded, so a bad schema file fails before SetUp asks for a
    // cluster.
    cluster_ = &PgTempCluster::Shared();
    connInfo_ = cluster_->CreateServiceDatabase();
    DevServerOptions options;
    options.ConnInfo = connInfo_;
    server_ = std::make_unique<DevServer>(std::move(schema), std::move(options));
    server_->LoadSchema();
    server_->Start();
    // With --gtest_repeat SetUp can run again; its new service is fresh too, so the next test
    // skips the reset.
    used_ = false;
  } catch (const std::exception& e) {
    // GoogleTest may call TearDown again later, which is harmless: the resets then act on null
    // pointers.
    TearDown();
    FAIL() << "The test service did not start: " << e.what();
  }
}

void DevServiceEnvironment::TearDown() {
  // The service goes before the cluster that holds its database, and cluster_ is cleared because
  // StopShared destroys its target.
  server_.reset();
  cluster_ = nullptr;
  PgTempCluster::StopShared();
}

std::string DevServiceEnvironment::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(Port()) + "/"; }

int DevServiceEnvironment::Port() const { return server_ ? server_->Port() : -1; }

// Precondition: SetUp has succeeded, since server_ is dereferenced unchecked, unlike in Port().
void DevServiceEnvironment::Reset() { server_->Reset(); }

std::vector<std::string> DevServiceEnvironment::Emails() const { return server_->Emails(); }

}  // namespace DevService::Testing
