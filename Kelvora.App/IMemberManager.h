// IMemberManager: what the shell and the screens call of the member manager (sign-in, member caches, search, requests);
// the manager implements it and AppManager holds it in its slot. Tests plug a fake into the slot. Thread rule: as each
// operation says.
#pragma once

namespace Kelvora::App {

class IMemberManager {
 public:
  virtual ~IMemberManager() = default;

 protected:
  IMemberManager() = default;
  IMemberManager(const IMemberManager&) = delete;
  IMemberManager& operator=(const IMemberManager&) = delete;
};

}  // namespace Kelvora::App
