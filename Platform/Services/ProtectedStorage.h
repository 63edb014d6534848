// ProtectedStorage: small named records that only this app may read (the remembered
// sign-in). On a phone the platform encrypts them with a key from its key store.
//
//   auto storage = Platform::ServiceLocator::GetProtectedStorage();
//   storage->Write("security\\crd.data", bytes);
//   if (auto bytes = storage->Read("security\\crd.data")) { ... }
//   storage->Delete("security\\crd.data");
//
// Names are free text (any non-empty string); a record is written whole or not at all.
// Failures of the medium throw IOException; a missing record is not a failure.
// Thread rule: implementations are safe to call from any thread. Ownership: held by the
// ServiceLocator.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Platform {

class ProtectedStorage {
 public:
  virtual ~ProtectedStorage() = default;

  // Stores the record, replacing one of the same name. An empty name throws ArgumentException.
  virtual void Write(const std::string& name, std::span<const std::uint8_t> data) = 0;
  // The record, or nothing when there is none.
  [[nodiscard]] virtual std::optional<std::vector<std::uint8_t>> Read(const std::string& name) const = 0;
  [[nodiscard]] virtual bool Exists(const std::string& name) const = 0;
  // Removes the record; true when there was one.
  virtual bool Delete(const std::string& name) = 0;
  // The names of all records, sorted.
  [[nodiscard]] virtual std::vector<std::string> Names() const = 0;
  // Removes every record.
  virtual void Clear() = 0;
};

}  // namespace Platform
