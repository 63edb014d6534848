// IDeepCopyable<T>: the deep-copy contract of conditions, WHERE queries and their nodes,
// permission sets and connection requests.
//
//   class Condition final : public TovixTools::IDeepCopyable<Condition> {
//    public:
//     std::shared_ptr<Condition> DeepCopy() const override;
//   };
//   auto copy = condition->DeepCopy();   // changing copy leaves condition as it was
//
// DeepCopy returns a new object of the same type whose state is a copy of the source's and
// shares nothing mutable with it: changing either afterwards leaves the other unchanged.
// Each implementing type decides how far the copy reaches (child objects, lists).
// Thread rule: copying reads the source only; the caller keeps it from changing meanwhile.
// Ownership: the caller owns the copy.
#pragma once

#include <memory>

namespace TovixTools {

template <typename T>
class IDeepCopyable {
 public:
  virtual ~IDeepCopyable() = default;

  [[nodiscard]] virtual std::shared_ptr<T> DeepCopy() const = 0;

 protected:
  IDeepCopyable() = default;
  IDeepCopyable(const IDeepCopyable&) = default;
  IDeepCopyable& operator=(const IDeepCopyable&) = default;
};

}  // namespace TovixTools
