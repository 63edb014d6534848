// IDbReferenceChild and IDbReferenceChildOf<T>: a child that points at a master row of another
// table (T); the client loads the referenced row on demand and keeps it in ReferenceRow.
#pragma once

#include <cstdint>
#include <memory>
#include <typeindex>

#include "Kelvora.Client/IDbChild.h"

namespace Kelvora::Client {

class IDbMasterParent;

class IDbReferenceChild : public virtual IDbChild {
 public:
  // The key of the referenced master row.
  [[nodiscard]] virtual std::int64_t ReferenceID() const = 0;
  [[nodiscard]] virtual std::shared_ptr<IDbMasterParent> ReferenceRow() const = 0;
  virtual void SetReferenceRow(std::shared_ptr<IDbMasterParent> value) = 0;
  // The referenced table class.
  [[nodiscard]] virtual std::type_index ReferenceType() const = 0;
};

// The same reference with its table class T.
template <typename T>
class IDbReferenceChildOf : public virtual IDbReferenceChild {
 public:
  [[nodiscard]] virtual std::shared_ptr<T> TypedReferenceRow() const = 0;
  virtual void SetTypedReferenceRow(std::shared_ptr<T> value) = 0;
};

}  // namespace Kelvora::Client
