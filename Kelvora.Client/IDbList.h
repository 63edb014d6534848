// IDbList and IDbListOf<T>: a parent's lazily loaded list of one kind of child rows.
//
//   auto cached = list->Active();                  // snapshot of the cached active children
//   auto fresh = co_await list->GetActive();       // loaded from the service when needed
//
// Collections are snapshots taken under the list's lock, never its live content.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Kelvora.Client/IOptionallyPermissioned.h"
#include "Platform/Async/Task.h"

namespace Kelvora::Client {

class IDbChild;
class IDbParent;

class IDbList : public virtual IOptionallyPermissioned {
 public:
  // The parent's counter of active children.
  [[nodiscard]] virtual std::int32_t ActiveCount() const = 0;
  [[nodiscard]] virtual std::shared_ptr<IDbParent> Parent() const = 0;
  [[nodiscard]] virtual std::vector<std::shared_ptr<IDbChild>> Active() const = 0;
  [[nodiscard]] virtual Platform::Task<std::vector<std::shared_ptr<IDbChild>>> GetActive() = 0;
  [[nodiscard]] virtual Platform::Task<> InsertAll() = 0;
  [[nodiscard]] virtual Platform::Task<> UpdateFullCount() = 0;
  virtual void Register(bool onInsert) = 0;
};

// The same list seen with its element type T (a child class or a child interface).
template <typename T>
class IDbListOf : public virtual IDbList {
 public:
  [[nodiscard]] virtual std::vector<std::shared_ptr<T>> TypedActive() const = 0;
};

}  // namespace Kelvora::Client
