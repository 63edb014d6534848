// PasswordVerifier: the self-describing verifier of a password that member accounts store in
// place of the password: PBKDF2 with HMAC-SHA-256, a fresh random salt, the iteration count,
// salt and derived key written in the PHC string form
//   $pbkdf2-sha256$i=<iterations>$<salt>$<key>      (salt and key in unpadded base64)
//
//   std::string stored = PasswordVerifier::Create(password);        // fresh salt every call
//   bool ok = PasswordVerifier::Verify(stored, attempt);            // constant-time comparison
//
// The stored value can be written by any client, so Verify checks its shape before any work:
// an unknown scheme, an iteration count outside [MinIterations, MaxIterations], a salt under
// MinSaltBytes or a key that is not KeyBytes long is not a well-formed verifier and never
// verifies (no hashing is done). Verify never throws. Neither function logs or reports the
// password or the verifier. Stateless: any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Kelvora::Client::Tables {

class PasswordVerifier final {
 public:
  static constexpr std::string_view Scheme = "pbkdf2-sha256";
  static constexpr std::int32_t DefaultIterations = 600000;
  static constexpr std::int32_t MinIterations = 1000;
  static constexpr std::int32_t MaxIterations = 10000000;
  static constexpr std::size_t SaltBytes = 16;
  static constexpr std::size_t MinSaltBytes = 16;
  static constexpr std::size_t KeyBytes = 32;

  PasswordVerifier() = delete;

  // A new verifier of `password` with a fresh salt. `iterations` must lie within
  // [MinIterations, MaxIterations] (ArgumentOutOfRangeException otherwise); a failure of the
  // random source or of the hash throws InvalidOperationException.
  [[nodiscard]] static std::string Create(std::string_view password, std::int32_t iterations = DefaultIterations);

  // Whether `password` verifies against `verifier`; false for a missing, empty or malformed one.
  [[nodiscard]] static bool Verify(const std::optional<std::string>& verifier, std::string_view password) noexcept;

  // Whether `verifier` has the verifier's shape with sane parameters (no hashing).
  [[nodiscard]] static bool IsWellFormed(std::string_view verifier) noexcept;
};

}  // namespace Kelvora::Client::Tables
