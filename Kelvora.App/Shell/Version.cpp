/*
 * Turns version text into up to four integers and back, with -1 standing for a part that is
 * absent. Parse relies on TryParse, whose numbers pass through the constructor's range check, and
 * ToString leaves out the parts that are -1.
 */
#include "Kelvora.App/Shell/Version.h"

#include <array>
#include <charconv>

#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Kelvora::App {

Version::Version(std::int32_t major, std::int32_t minor, std::int32_t build, std::int32_t revision)
    : major_(major), minor_(minor), build_(build), revision_(revision) {
  // A revision needs a build: (1, 2, -1, 5) would be written as "1.2.5" and read back with 5 as
  // the build.
  if (major < 0 || minor < 0 || build < -1 || revision < -1 || (build < 0 && revision >= 0))
    throw Platform::ArgumentOutOfRangeException("version",
                                                "Version's parameters must be greater than or equal to zero.");
}

std::optional<Version> Version::TryParse(std::string_view text) {
  std::array<std::int32_t, 4> parts{-1, -1, -1, -1};
  std::size_t count = 0;
  std::size_t start = 0;
  while (true) {
    // Four parts are already stored and another dot followed, so "1.2.3.4.5" and "1.2.3.4." fail
    // here before parts[4] is touched.
    if (count == parts.size()) return std::nullopt;
    const std::size_t end = std::min(text.find('.', start), text.size());
    const std::string_view part = text.substr(start, end - start);
    if (part.empty()) return std::nullopt;
    // from_chars alone would accept a leading minus sign.
    for (char c : part)
      if (c < '0' || c > '9') return std::nullopt;
    // A part too large for 32 bits, such as 2147483648, comes back as an error in ec.
    auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), parts[count]);
    if (ec != std::errc{} || ptr != part.data() + part.size()) return std::nullopt;
    ++count;
    if (end == text.size()) break;
    start = end + 1;
  }
  if (count < 2) return std::nullopt;
  return Version(parts[0], parts[1], parts[2], parts[3]);
}

Version Version::Parse(std::string_view text) {
  if (auto version = TryParse(text)) return *version;
  throw Platform::FormatException(Platform::Format("Version string \"{0}\" is not a valid version.", text));
}

std::string Version::ToString() const {
  std::string text = std::to_string(major_) + "." + std::to_string(minor_);
  if (build_ >= 0) text += "." + std::to_string(build_);
  if (revision_ >= 0) text += "." + std::to_string(revision_);
  return text;
}

}  // namespace Kelvora::App
