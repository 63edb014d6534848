// IMemberRole: anything that stands for one member role.
#pragma once

#include <cstdint>

namespace Kelvora::App::Data {

class IMemberRole {
 public:
  virtual ~IMemberRole() = default;
  // The member-role id (member number times 100 plus the role index).
  [[nodiscard]] virtual std::int64_t ID() const = 0;
};

}  // namespace Kelvora::App::Data
