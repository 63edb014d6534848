#include "DevService/Testing/DevServiceEnvironment.h"

#include <stdexcept>

#ifndef KELVORA_SCHEMA_FILE
#define KELVORA_SCHEMA_FILE "Kelvora.Client/Tables/schema.json"
#endif
#ifndef KELVORA_LOOKUP_ROWS_FILE
#define KELVORA_LOOKUP_ROWS_FILE "DevService/LookupRows.json"
#endif

namespace DevService::Testing {
namespace {
DevServiceEnvironment* instance = nullptr;
}  // namespace

DevServiceEnvironment::DevServiceEnvironment(std::string schemaPath, std::string lookupRowsPath)
    : schemaPath_(std::move(schemaPath)), lookupRowsPath_(std::move(lookupRowsPath)) {}

DevServiceEnvironment* DevServiceEnvironment::Register(std::string schemaPath, std::string lookupRowsPath) {
  instance = new DevServiceEnvironment(std::move(schemaPath), std::move(lookupRowsPath));
  ::testing::AddGlobalTestEnvironment(instance);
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
    cluster_ = std::make_unique<PgTempCluster>();
    connInfo_ = cluster_->CreateServiceDatabase();
    DevServerOptions options;
    options.ConnInfo = connInfo_;
    server_ = std::make_unique<DevServer>(std::move(schema), std::move(options));
    server_->LoadSchema();
    server_->Start();
  } catch (const std::exception& e) {
    server_.reset();
    cluster_.reset();
    FAIL() << "The test service did not start: " << e.what();
  }
}

void DevServiceEnvironment::TearDown() {
  server_.reset();
  cluster_.reset();
}

std::string DevServiceEnvironment::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(Port()) + "/"; }

int DevServiceEnvironment::Port() const { return server_ ? server_->Port() : -1; }

void DevServiceEnvironment::Reset() { server_->Reset(); }

std::vector<std::string> DevServiceEnvironment::Emails() const { return server_->Emails(); }

}  // namespace DevService::Testing
