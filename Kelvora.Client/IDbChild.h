// IDbChild and IDbChildOf<P>: a child row of a parent table (P, the parent table class).
//
//   child->SetDbParent(parent);     // attach (the parent's key must equal ParentID), or null to detach
//   auto list = child->ParentList();   // the parent's list of this kind, or null
//
// A child holds its parent weakly; the parent owns its lists, which own the children.
#pragma once

#include <cstdint>
#include <memory>

#include "Kelvora.Client/IDbRow.h"
#include "Kelvora.Client/IPermissioned.h"

namespace Kelvora::Client {

class IDbList;
class IDbParent;

class IDbChild : public virtual IDbRowOf<std::int64_t>, public virtual IPermissioned {
 public:
  [[nodiscard]] virtual std::int64_t ParentID() const = 0;
  virtual void SetParentID(std::int64_t value) = 0;
  // The child's number within its parent.
  [[nodiscard]] virtual std::int32_t Num() const = 0;
  virtual void SetNum(std::int32_t value) = 0;
  [[nodiscard]] virtual std::shared_ptr<IDbList> ParentList() const = 0;
  virtual void SetDbParent(const std::shared_ptr<IDbParent>& value) = 0;
};

template <typename P>
class IDbChildOf : public virtual IDbChild {};

}  // namespace Kelvora::Client
