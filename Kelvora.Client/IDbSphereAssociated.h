// IDbSphereAssociated: a row tagged with spheres: its array column of sphere keys.
#pragma once

#include <cstdint>
#include <memory>

#include "Kelvora.Client/IDbRow.h"

namespace Kelvora::Client {

template <typename T>
class RegistrableList;

class IDbSphereAssociated : public virtual IDbRow {
 public:
  [[nodiscard]] virtual const std::shared_ptr<RegistrableList<std::int64_t>>& SphereList() const = 0;
};

}  // namespace Kelvora::Client
