#include "Platform/Core/LocalTimeZone.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace Platform {
namespace {

// The part of a zone file's path after "zoneinfo/" (the zone's database name), or "".
std::string FromZonePath(const std::string& path) {
  const auto at = path.find("zoneinfo/");
  return at == std::string::npos ? std::string() : path.substr(at + 9);
}

}  // namespace

std::string LocalTimeZoneName() {
  if (const char* tz = std::getenv("TZ"); tz != nullptr && *tz != '\0') {
    std::string name = tz[0] == ':' ? tz + 1 : tz;
    if (!name.empty() && name.front() == '/') name = FromZonePath(name);
    // A POSIX rule carries its offsets as digits; a database name mostly does not.
    const bool rule = name.empty() || name.find_first_of("0123456789,<") != std::string::npos;
    if (!rule) return name;
    ::tzset();
    if (::tzname[0] != nullptr && ::tzname[0][0] != '\0') return ::tzname[0];
    return name.empty() ? std::string("UTC") : name;
  }
  if (std::FILE* file = std::fopen("/etc/timezone", "r")) {
    std::array<char, 128> line{};
    const bool read = std::fgets(line.data(), static_cast<int>(line.size()), file) != nullptr;
    std::fclose(file);
    std::string name = read ? std::string(line.data()) : std::string();
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r' || name.back() == ' ')) name.pop_back();
    if (!name.empty()) return name;
  }
  std::error_code error;
  const auto target = std::filesystem::read_symlink("/etc/localtime", error);
  if (!error) {
    if (auto name = FromZonePath(target.string()); !name.empty()) return name;
  }
  return "UTC";
}

}  // namespace Platform
