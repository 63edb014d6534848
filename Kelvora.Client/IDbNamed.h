// IDbNamed: a row with a `name` column. Texts of rows are optional: absent for a NULL text or
// a key missing from the JSON the row was read from.
#pragma once

#include <optional>
#include <string>

#include "Kelvora.Client/IDbRow.h"

namespace Kelvora::Client {

class IDbNamed : public virtual IDbRow {
 public:
  [[nodiscard]] virtual const std::optional<std::string>& Name() const = 0;
};

}  // namespace Kelvora::Client
