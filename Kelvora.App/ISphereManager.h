// ISphereManager: what the shell and the screens call of the sphere manager (the sphere graph); the manager implements
// it and AppManager holds it in its slot. Tests plug a fake into the slot. Thread rule: as each operation says.
#pragma once

#include <cstdint>
#include <memory>

namespace Kelvora::Client::Tables {
class DbSphereMaster;
}  // namespace Kelvora::Client::Tables

namespace Kelvora::App {

class ISphereManager {
 public:
  virtual ~ISphereManager() = default;

  // The sphere row of the graph's node with that id; KeyNotFoundException for an id without a node.
  [[nodiscard]] virtual std::shared_ptr<Client::Tables::DbSphereMaster> Item(std::int64_t sphereID) const = 0;

 protected:
  ISphereManager() = default;
  ISphereManager(const ISphereManager&) = delete;
  ISphereManager& operator=(const ISphereManager&) = delete;
};

}  // namespace Kelvora::App
