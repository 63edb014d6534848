/*
 * Finds a response header by a linear scan and returns a pointer into Headers, which stays valid
 * only while that list is left unchanged.
 */
#include "Platform/Services/HttpExchange.h"

#include <algorithm>
#include <cctype>

namespace Platform {

const std::string* HttpExchangeResponse::FindHeader(std::string_view name) const {
  const auto same = [name](const std::string& other) {
    // Given both ends, equal also compares lengths, so "Content" does not match "Content-Length".
    return std::equal(other.begin(), other.end(), name.begin(), name.end(), [](char a, char b) {
      return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
  };
  for (const auto& [key, value] : Headers) {
    if (same(key)) return &value;
  }
  return nullptr;
}

}  // namespace Platform
