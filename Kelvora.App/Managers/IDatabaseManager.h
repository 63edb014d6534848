// IDatabaseManager: what the shell and the screens call of the database manager (catalogue caches, screen texts,
// hashtags); the manager implements it and AppManager holds it in its slot. Tests plug a fake into the slot. Thread
// rule: as each operation says.
#pragma once

#include <memory>
#include <string>

#include "Kelvora.App/Shell/ScreenName.h"
#include "Platform/Async/Task.h"

namespace Kelvora::Client {
class KelvoraClient;
}
namespace Kelvora::Client::Tables {
class DbFeatureMaster;
class DbFieldMaster;
}  // namespace Kelvora::Client::Tables

namespace Kelvora::App {

class IDatabaseManager {
 public:
  virtual ~IDatabaseManager() = default;

  // The app's one database client (null before the manager made it). Any thread.
  [[nodiscard]] virtual std::shared_ptr<::Kelvora::Client::KelvoraClient> Client() const = 0;
  // Called by start-up once every manager's first load succeeded (the database manager records
  // this start then). Main thread.
  virtual void StartCompleted() {}

  // The active field row named fieldName among the fields of screen. A screen or name the
  // catalogue maps do not hold throws KeyNotFoundException at once (nothing is started).
  [[nodiscard]] virtual Platform::Task<std::shared_ptr<Client::Tables::DbFieldMaster>> GetField(
      ScreenName screen, const std::string& fieldName) = 0;
  // The active field row named fieldName among the app-wide fields; a name the map does not
  // hold throws KeyNotFoundException at once.
  [[nodiscard]] virtual Platform::Task<std::shared_ptr<Client::Tables::DbFieldMaster>> GetAppField(
      const std::string& fieldName) = 0;
  // The active feature row of screen; an unknown screen throws KeyNotFoundException at once.
  [[nodiscard]] virtual Platform::Task<std::shared_ptr<Client::Tables::DbFeatureMaster>> GetFeature(
      ScreenName screen) = 0;

 protected:
  IDatabaseManager() = default;
  IDatabaseManager(const IDatabaseManager&) = delete;
  IDatabaseManager& operator=(const IDatabaseManager&) = delete;
};

}  // namespace Kelvora::App
