// IPermissioned: an object whose rights are governed by the permission set of a master row.
//
//   std::int64_t pid = -1;
//   auto master = child->GetPermissionsInfo(typeid(*child), pid, false);
//   // master: the row owning the permission set (or null); pid: the set that applies
//
// Implemented by child rows, master rows and child lists.
#pragma once

#include <cstdint>
#include <memory>
#include <typeindex>

namespace Kelvora::Client {

class IDbMasterParent;

class IPermissioned {
 public:
  virtual ~IPermissioned() = default;
  // The master row whose permission set governs this object, or null. `initialType` is the
  // class of the object where the question started; `pid` (read and written, -1 for none yet)
  // carries the key of the permission set that applies.
  [[nodiscard]] virtual std::shared_ptr<IDbMasterParent> GetPermissionsInfo(std::type_index initialType,
                                                                            std::int64_t& pid, bool fromDbList) = 0;

 protected:
  IPermissioned() = default;
  IPermissioned(const IPermissioned&) = default;
  IPermissioned& operator=(const IPermissioned&) = default;
};

}  // namespace Kelvora::Client
