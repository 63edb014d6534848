// IProjectManager: what the shell and the screens call of the project manager (projects, roles, activity); the manager
// implements it and AppManager holds it in its slot. Tests plug a fake into the slot. Thread rule: as each operation
// says.
#pragma once

#include <memory>

#include "Platform/Async/Task.h"

namespace Kelvora::Client::Tables {
class DbMemberTasks;
class DbProjectActivity;
}  // namespace Kelvora::Client::Tables

namespace Kelvora::App {

class IProjectManager {
 public:
  virtual ~IProjectManager() = default;

  // The signed-in member's task row whose activity is being timed (null: none). Main thread.
  [[nodiscard]] virtual std::shared_ptr<Client::Tables::DbMemberTasks> CurrentActivityTask() const = 0;
  // The running activity row of CurrentActivityTask (null when there is no current task, or the
  // task no longer names an activity). Main thread.
  [[nodiscard]] virtual Platform::Task<std::shared_ptr<Client::Tables::DbProjectActivity>> GetCurrentActivity() = 0;

 protected:
  IProjectManager() = default;
  IProjectManager(const IProjectManager&) = delete;
  IProjectManager& operator=(const IProjectManager&) = delete;
};

}  // namespace Kelvora::App
