// DatedValue<T>: a value with the time it was last used. Construction and every read of
// Value() stamp LastAccess with CacheClock::Now(); Peek() reads without a stamp.
//
//   DatedValue<std::shared_ptr<DbFieldMaster>> entry(row);
//   auto field = entry.Value();                        // stamped now
//   if (Platform::DateTime::Now() - entry.LastAccess() > Settings::CacheExpireTime) { ... }
//   auto none = DatedValue<std::shared_ptr<DbFieldMaster>>::ValueOf(nullptr);   // null, no failure
//
// Thread rule: LastAccess is one atomic word (ticks and kind), so reads and stamps from several
// threads are safe (the last stamp wins); the value itself is fixed at construction.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

#include "Kelvora.App/Data/CacheClock.h"
#include "Kelvora.App/Data/ValueText.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/Format.h"

namespace Kelvora::App::Data {

template <typename T>
class DatedValue final {
 public:
  explicit DatedValue(T value) : value_(std::move(value)), lastAccess_(Pack(CacheClock::Now())) {}
  // A value read back with the stamp it had.
  DatedValue(T value, Platform::DateTime lastAccess) : value_(std::move(value)), lastAccess_(Pack(lastAccess)) {}
  DatedValue(const DatedValue& other) : value_(other.value_), lastAccess_(other.lastAccess_.load()) {}
  DatedValue& operator=(const DatedValue& other) {
    value_ = other.value_;
    lastAccess_.store(other.lastAccess_.load());
    return *this;
  }

  // The value; a read is a use.
  [[nodiscard]] const T& Value() const {
    lastAccess_.store(Pack(CacheClock::Now()), std::memory_order_relaxed);
    return value_;
  }
  // The value without counting as a use (saving, inspection).
  [[nodiscard]] const T& Peek() const noexcept { return value_; }
  [[nodiscard]] Platform::DateTime LastAccess() const { return Unpack(lastAccess_.load(std::memory_order_relaxed)); }
  void SetLastAccess(Platform::DateTime when) { lastAccess_.store(Pack(when), std::memory_order_relaxed); }

  // The conversion to T: the default of T for a missing value, else Value() (a use).
  [[nodiscard]] static T ValueOf(const DatedValue* dated) { return dated == nullptr ? T{} : dated->Value(); }
  operator T() const { return Value(); }  // NOLINT: implicit by design

  // "LastAccess: <time>, value: <value>".
  [[nodiscard]] std::string ToString() const {
    return Platform::Format("{0}: {1}, {2}: {3}", "LastAccess", LastAccess(), "value", ValueText(value_));
  }

 private:
  // Ticks fit 62 bits; the kind takes the two lowest.
  static std::uint64_t Pack(Platform::DateTime t) {
    return (static_cast<std::uint64_t>(t.Ticks()) << 2) | static_cast<std::uint64_t>(t.Kind());
  }
  static Platform::DateTime Unpack(std::uint64_t packed) {
    return Platform::DateTime(static_cast<std::int64_t>(packed >> 2), static_cast<Platform::DateTimeKind>(packed & 3));
  }

  T value_;
  mutable std::atomic<std::uint64_t> lastAccess_;
};

}  // namespace Kelvora::App::Data
