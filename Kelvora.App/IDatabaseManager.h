// IDatabaseManager: what the shell and the screens call of the database manager (catalogue caches, screen texts,
// hashtags); the manager implements it and AppManager holds it in its slot. Tests plug a fake into the slot. Thread
// rule: as each operation says.
#pragma once

#include <memory>

namespace Kelvora::Client {
class KelvoraClient;
}

namespace Kelvora::App {

class IDatabaseManager {
 public:
  virtual ~IDatabaseManager() = default;

  // The app's one database client (null before the manager made it). Any thread.
  [[nodiscard]] virtual std::shared_ptr<::Kelvora::Client::KelvoraClient> Client() const = 0;

 protected:
  IDatabaseManager() = default;
  IDatabaseManager(const IDatabaseManager&) = delete;
  IDatabaseManager& operator=(const IDatabaseManager&) = delete;
};

}  // namespace Kelvora::App
