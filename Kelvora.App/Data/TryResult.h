// TryResult<T>: whether an operation that may find nothing found a value, and the value.
//
//   TryResult<std::int64_t> found = 42;          // success
//   TryResult<std::int64_t> none = false;        // no value: the default of T
//   if (found) use(found.value);
//   std::int64_t id = found;                     // the value, whatever the flag says
//   found.ToString();                            // "42"; a failed result is "False"
//
// Thread rule: an immutable value; any thread.
#pragma once

#include <concepts>
#include <string>
#include <utility>

#include "Kelvora.App/Data/ValueText.h"

namespace Kelvora::App::Data {

template <typename T>
struct TryResult {
  bool success = false;
  T value{};

  TryResult() = default;
  // Only an exact bool is a flag, so a number is never taken for one.
  template <std::same_as<bool> B>
  TryResult(B succeeded) : success(succeeded) {}                  // NOLINT: implicit by design
  TryResult(T found) : success(true), value(std::move(found)) {}  // NOLINT: implicit by design

  operator bool() const noexcept { return success; }    // NOLINT: implicit by design
  operator const T&() const noexcept { return value; }  // NOLINT: implicit by design

  [[nodiscard]] std::string ToString() const { return success ? ValueText(value) : std::string("False"); }
};

}  // namespace Kelvora::App::Data
