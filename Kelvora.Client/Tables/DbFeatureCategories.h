// DbFeatureCategories: one row of table "fc", a kind of feature of the feature catalogue. The key
// is a DbFeatureCategories::Keys value; the columns, the tuple (the key written as a value) and
// the JSON form come from the generated base (schema.json).
//
//   DbFeatureCategories::Keys::Screen;                            // 5
//   Utilities::ToSqlString(DbFeatureCategories::Keys::Screen);    // "5" in query text
//
// The client never creates these rows. Rows are held as std::shared_ptr. Not locked: setters
// raise their events on the calling thread.
#pragma once

#include <cstdint>

#include "Kelvora.Client/Tables/Generated/DbFeatureCategoriesBase.h"
#include "Platform/Core/EnumNames.h"

namespace Kelvora::Client::Tables {

class DbFeatureCategories final : public DbFeatureCategoriesBase {
 public:
  enum class Keys : std::int32_t {
    KelvoraOverall = 1,
    KelvoraWebsite = 2,
    Feature = 3,
    Engine = 4,
    Screen = 5,
    AdministrativeTool = 6,
    Table = 7,
  };
  PLATFORM_NESTED_ENUM_NAMES(Keys, KelvoraOverall, KelvoraWebsite, Feature, Engine, Screen, AdministrativeTool, Table)

  explicit DbFeatureCategories(Passkey key) : DbFeatureCategoriesBase(key) {}
};

}  // namespace Kelvora::Client::Tables
