// Version: an app version "major.minor[.build[.revision]]", compared part by part. A part
// that is absent counts below every present one, so "1.2" < "1.2.0" < "1.2.0.0".
//
//   auto v = Version::TryParse("1.4.2");      // Major 1, Minor 4, Build 2, Revision -1
//   Version::Parse("1.3") < Version::Parse("1.10");   // true
//   v->ToString();                            // "1.4.2"
//
// Parts are decimal digits only (no sign, no spaces), each fitting a 32-bit integer.
// Thread rule: a value; any thread.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Kelvora::App {

class Version final {
 public:
  Version(std::int32_t major, std::int32_t minor, std::int32_t build = -1, std::int32_t revision = -1);

  // Nothing when the text is not a version.
  [[nodiscard]] static std::optional<Version> TryParse(std::string_view text);
  // Throws FormatException ("Version string \"{0}\" is not a valid version.") when it is not.
  [[nodiscard]] static Version Parse(std::string_view text);

  [[nodiscard]] std::int32_t Major() const noexcept { return major_; }
  [[nodiscard]] std::int32_t Minor() const noexcept { return minor_; }
  // -1 when absent.
  [[nodiscard]] std::int32_t Build() const noexcept { return build_; }
  [[nodiscard]] std::int32_t Revision() const noexcept { return revision_; }

  [[nodiscard]] std::string ToString() const;

  friend bool operator==(const Version&, const Version&) = default;
  friend auto operator<=>(const Version&, const Version&) = default;

 private:
  std::int32_t major_;
  std::int32_t minor_;
  std::int32_t build_;
  std::int32_t revision_;
};

}  // namespace Kelvora::App
