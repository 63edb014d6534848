// IDescribed: an object with a short and a long description (optional texts).
#pragma once

#include <optional>
#include <string>

namespace Kelvora::Client {

class IDescribed {
 public:
  virtual ~IDescribed() = default;
  [[nodiscard]] virtual const std::optional<std::string>& ShortDesc() const = 0;
  virtual void SetShortDesc(std::optional<std::string> value) = 0;
  [[nodiscard]] virtual const std::optional<std::string>& LongDesc() const = 0;
  virtual void SetLongDesc(std::optional<std::string> value) = 0;

 protected:
  IDescribed() = default;
  IDescribed(const IDescribed&) = default;
  IDescribed& operator=(const IDescribed&) = default;
};

}  // namespace Kelvora::Client
