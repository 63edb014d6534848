// DbSphereCategories: one row of table "sc", a category of spheres. The key is a
// DbSphereCategories::Keys value; the columns, the tuple (the key written as a value) and the
// JSON form come from the generated base (schema.json).
//
//   static_cast<DbSphereCategories::Keys>(row->RowID());   // rowID 4: Specialty
//
// The client never creates these rows. Rows are held as std::shared_ptr. Not locked: setters
// raise their events on the calling thread.
#pragma once

#include <cstdint>

#include "Kelvora.Client/Tables/Generated/DbSphereCategoriesBase.h"
#include "Platform/Core/EnumNames.h"

namespace Kelvora::Client::Tables {

class DbSphereCategories final : public DbSphereCategoriesBase {
 public:
  enum class Keys : std::int32_t {
    Primary = 1,
    Static = 2,
    Standard = 3,
    Specialty = 4,
    Dynamic = 5,
  };
  PLATFORM_NESTED_ENUM_NAMES(Keys, Primary, Static, Standard, Specialty, Dynamic)

  explicit DbSphereCategories(Passkey key) : DbSphereCategoriesBase(key) {}
};

}  // namespace Kelvora::Client::Tables
