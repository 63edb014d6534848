// NewRowInfo: the body of an insert: the row's VALUES tuple and whether the service assigns
// the key (it then answers with the new key).
//
//   nlohmann::ordered_json body = NewRowInfo(row->ToRowString(), true);
//   // {"rowString":"(DEFAULT,...)","serial":true}
//
// A small value; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace Kelvora::Core {

struct NewRowInfo {
  std::string rowString;
  bool serial = false;

  NewRowInfo() = default;
  NewRowInfo(std::string rowString, bool serial) : rowString(std::move(rowString)), serial(serial) {}

  friend bool operator==(const NewRowInfo&, const NewRowInfo&) = default;
  // hash(rowString) * 397 xor (1 when serial), 32-bit wrapping.
  [[nodiscard]] std::int32_t GetHashCode() const noexcept;
};

void to_json(nlohmann::json& j, const NewRowInfo& v);
void to_json(nlohmann::ordered_json& j, const NewRowInfo& v);
void from_json(const nlohmann::json& j, NewRowInfo& v);
void from_json(const nlohmann::ordered_json& j, NewRowInfo& v);

}  // namespace Kelvora::Core

template <>
struct std::hash<Kelvora::Core::NewRowInfo> {
  std::size_t operator()(const Kelvora::Core::NewRowInfo& v) const noexcept {
    return static_cast<std::uint32_t>(v.GetHashCode());
  }
};
