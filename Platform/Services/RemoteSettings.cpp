/*
 * Turns the variant that Find returns into a plain typed value. Each getter calls Find once and
 * tests its own copy, converting nothing between kinds, so a stored 1 read through GetBool gives
 * the default.
 */
#include "Platform/Services/RemoteSettings.h"

#include <limits>

namespace Platform {

bool RemoteSettings::GetBool(const std::string& key, bool defaultValue) const {
  const auto value = Find(key);
  if (value && std::holds_alternative<bool>(*value)) return std::get<bool>(*value);
  return defaultValue;
}

std::string RemoteSettings::GetString(const std::string& key, const std::string& defaultValue) const {
  const auto value = Find(key);
  if (value && std::holds_alternative<std::string>(*value)) return std::get<std::string>(*value);
  return defaultValue;
}

int RemoteSettings::GetInt(const std::string& key, int defaultValue) const {
  const auto value = Find(key);
  if (value && std::holds_alternative<std::int64_t>(*value)) {
    const auto number = std::get<std::int64_t>(*value);
    // The range is tested before the cast, so 3000000000 gives the default and not a wrapped
    // number.
    if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()) {
      return static_cast<int>(number);
    }
  }
  return defaultValue;
}

}  // namespace Platform
