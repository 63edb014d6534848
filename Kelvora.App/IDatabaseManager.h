// IDatabaseManager: what the shell and the screens call of the database manager (catalogue caches, screen texts,
// hashtags); the manager implements it and AppManager holds it in its slot. Tests plug a fake into the slot. Thread
// rule: as each operation says.
#pragma once

namespace Kelvora::App {

class IDatabaseManager {
 public:
  virtual ~IDatabaseManager() = default;

 protected:
  IDatabaseManager() = default;
  IDatabaseManager(const IDatabaseManager&) = delete;
  IDatabaseManager& operator=(const IDatabaseManager&) = delete;
};

}  // namespace Kelvora::App
