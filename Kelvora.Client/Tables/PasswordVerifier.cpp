/*
 * Turns a password into a storable text and later checks an attempt against that text. Create
 * draws a salt, derives a key with OpenSSL's PBKDF2 and joins scheme, count, salt and key; Parse
 * takes the same layout apart again. Verify runs Parse first and then repeats the derivation with
 * the stored salt and count, so both directions share DeriveKey and must agree on prefix and
 * base64 form. No state is kept between calls.
 */
#include "Kelvora.Client/Tables/PasswordVerifier.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <charconv>
#include <limits>
#include <vector>

#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Kelvora::Client::Tables {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Standard base64 without padding, as the PHC string form writes salts and keys.
std::string EncodeBase64(const unsigned char* data, std::size_t size) {
  std::string text;
  // The exact unpadded length, rounded up: 16 bytes give 66 / 3 = 22 characters, 32 bytes give 130
  // / 3 = 43.
  text.reserve((size * 4 + 2) / 3);
  std::size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    const std::uint32_t n = (std::uint32_t{data[i]} << 16) | (std::uint32_t{data[i + 1]} << 8) | data[i + 2];
    text.push_back(kAlphabet[(n >> 18) & 63]);
    text.push_back(kAlphabet[(n >> 12) & 63]);
    text.push_back(kAlphabet[(n >> 6) & 63]);
    text.push_back(kAlphabet[n & 63]);
  }
  // One byte left over fills two characters and two bytes fill three; the unused low bits stay
  // zero, which DecodeBase64 insists on.
  if (size - i == 1) {
    const std::uint32_t n = std::uint32_t{data[i]} << 16;
    text.push_back(kAlphabet[(n >> 18) & 63]);
    text.push_back(kAlphabet[(n >> 12) & 63]);
  } else if (size - i == 2) {
    const std::uint32_t n = (std::uint32_t{data[i]} << 16) | (std::uint32_t{data[i + 1]} << 8);
    text.push_back(kAlphabet[(n >> 18) & 63]);
    text.push_back(kAlphabet[(n >> 12) & 63]);
    text.push_back(kAlphabet[(n >> 6) & 63]);
  }
  return text;
}

// The inverse of kAlphabet. It gives -1 for other characters, '=' and '$' included, so padding or
// a further separator makes decoding fail.
int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Unpadded base64 in its one canonical form (unused trailing bits zero), else none.
std::optional<std::vector<unsigned char>> DecodeBase64(std::string_view text) {
  // A last group of one character carries six bits, too few for a byte.
  if (text.size() % 4 == 1) return std::nullopt;
  std::vector<unsigned char> bytes;
  bytes.reserve(text.size() * 3 / 4);
  std::uint32_t buffer = 0;
  int bits = 0;
  for (char c : text) {
    const int value = Sextet(c);
    if (value < 0) return std::nullopt;
    // Bits already written out are left in the buffer and shift off the top; only the low `bits`
    // bits are still pending.
    buffer = (buffer << 6) | static_cast<std::uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<unsigned char>((buffer >> bits) & 0xFF));
    }
  }
  // Zero, two or four bits remain here. "QQ" leaves 1040, giving byte 65 and four zero bits; "QR"
  // leaves 1041, whose last bit is set, so it is refused.
  if ((buffer & ((1u << bits) - 1)) != 0) return std::nullopt;
  return bytes;
}

struct Parsed {
  std::int32_t iterations = 0;
  std::vector<unsigned char> salt;
  std::vector<unsigned char> key;
};

// The parts of a well-formed verifier: "$<scheme>$i=<count>$<salt>$<key>".
std::optional<Parsed> Parse(std::string_view text) {
  const std::string prefix = Platform::Format("${0}$i=", PasswordVerifier::Scheme);
  if (!text.starts_with(prefix)) return std::nullopt;
  text.remove_prefix(prefix.size());

  const auto countEnd = text.find('$');
  // Eight digits are enough for MaxIterations and cannot overflow the 32-bit count.
  if (countEnd == std::string_view::npos || countEnd == 0 || countEnd > 8) return std::nullopt;
  const std::string_view countText = text.substr(0, countEnd);
  if (countText.front() == '0') return std::nullopt;
  Parsed parsed;
  const auto [end, error] = std::from_chars(countText.data(), countText.data() + countText.size(), parsed.iterations);
  // from_chars stops at the first non-digit, so without the end check "5000x" would pass as 5000.
  if (error != std::errc() || end != countText.data() + countText.size()) return std::nullopt;
  if (parsed.iterations < PasswordVerifier::MinIterations || parsed.iterations > PasswordVerifier::MaxIterations)
    return std::nullopt;
  text.remove_prefix(countEnd + 1);

  const auto saltEnd = text.find('$');
  if (saltEnd == std::string_view::npos) return std::nullopt;
  auto salt = DecodeBase64(text.substr(0, saltEnd));
  auto key = DecodeBase64(text.substr(saltEnd + 1));
  if (!salt || !key || salt->size() < PasswordVerifier::MinSaltBytes || key->size() != PasswordVerifier::KeyBytes)
    return std::nullopt;
  parsed.salt = std::move(*salt);
  parsed.key = std::move(*key);
  return parsed;
}

// Writes KeyBytes bytes to `out`. The length is cast to int, so callers check the password's size
// first.
bool DeriveKey(std::string_view password, const std::vector<unsigned char>& salt, std::int32_t iterations,
               unsigned char* out) {
  return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                           static_cast<int>(salt.size()), iterations, EVP_sha256(),
                           static_cast<int>(PasswordVerifier::KeyBytes), out) == 1;
}

}  // namespace

std::string PasswordVerifier::Create(std::string_view password, std::int32_t iterations) {
  if (iterations < MinIterations || iterations > MaxIterations) {
    throw Platform::ArgumentOutOfRangeException("iterations");
  }
  if (password.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    throw Platform::ArgumentOutOfRangeException("password");
  }
  std::vector<unsigned char> salt(SaltBytes);
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) {
    throw Platform::InvalidOperationException("No random salt could be drawn for the password verifier.");
  }
  std::array<unsigned char, KeyBytes> key{};
  if (!DeriveKey(password, salt, iterations, key.data())) {
    throw Platform::InvalidOperationException("The password verifier could not be computed.");
  }
  std::string verifier = Platform::Format("${0}$i={1}${2}${3}", Scheme, iterations,
                                          EncodeBase64(salt.data(), salt.size()), EncodeBase64(key.data(), key.size()));
  // A plain clearing of an array about to go out of scope may be optimized away; OPENSSL_cleanse
  // is not.
  OPENSSL_cleanse(key.data(), key.size());
  return verifier;
}

bool PasswordVerifier::Verify(const std::optional<std::string>& verifier, std::string_view password) noexcept {
  try {
    if (!verifier || verifier->empty()) return false;
    if (password.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return false;
    const auto parsed = Parse(*verifier);
    if (!parsed) return false;
    std::array<unsigned char, KeyBytes> key{};
    const bool derived = DeriveKey(password, parsed->salt, parsed->iterations, key.data());
    // Parse has ensured that the stored key is KeyBytes long, so the comparison stays in bounds.
    // Its time does not depend on where the keys differ.
    const bool same = derived && CRYPTO_memcmp(key.data(), parsed->key.data(), KeyBytes) == 0;
    OPENSSL_cleanse(key.data(), key.size());
    return same;
  } catch (...) {
    return false;  // allocation failure: a verifier that cannot be checked does not verify
  }
}

bool PasswordVerifier::IsWellFormed(std::string_view verifier) noexcept {
  try {
    // The same Parse that Verify uses, so a text refused here can never verify. It allocates,
    // hence the catch in a noexcept function.
    return Parse(verifier).has_value();
  } catch (...) {
    return false;
  }
}

}  // namespace Kelvora::Client::Tables
