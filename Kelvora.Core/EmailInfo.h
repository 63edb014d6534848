// EmailInfo: the body of an e-mail request: its kind, the addresses and the values the
// service's template fills in.
//
//   EmailInfo info(SendEmailType::Meeting, "ana@example.org");
//   info.data[EmailData::ToName] = "Ana";
//   nlohmann::ordered_json body = info;
//   // {"type":6,"toAddresses":["ana@example.org"],"ccAddresses":[],"data":{"ToName":"Ana"}}
//
// Not locked: one thread fills it before it is sent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "Kelvora.Core/EmailData.h"
#include "Kelvora.Core/SendEmailType.h"

namespace Kelvora::Core {

struct EmailInfo {
  SendEmailType type = SendEmailType::PasswordReset;
  std::vector<std::string> toAddresses;
  std::vector<std::string> ccAddresses;
  std::map<EmailData, std::string> data;

  EmailInfo() = default;  // for readers
  EmailInfo(SendEmailType type, std::string toAddress) : type(type), toAddresses{std::move(toAddress)} {}

  friend bool operator==(const EmailInfo&, const EmailInfo&) = default;
  [[nodiscard]] std::int32_t GetHashCode() const noexcept;
};

void to_json(nlohmann::json& j, const EmailInfo& v);
void to_json(nlohmann::ordered_json& j, const EmailInfo& v);
// Unknown data keys throw FormatException.
void from_json(const nlohmann::json& j, EmailInfo& v);
void from_json(const nlohmann::ordered_json& j, EmailInfo& v);

}  // namespace Kelvora::Core

template <>
struct std::hash<Kelvora::Core::EmailInfo> {
  std::size_t operator()(const Kelvora::Core::EmailInfo& v) const noexcept {
    return static_cast<std::uint32_t>(v.GetHashCode());
  }
};
