// DbFeatureMaster: one row of table "fm", a feature of the service (row 1 is the whole app;
// features of category Screen are named after their screen) with the ids of its fields.
// Everything comes from the generated base (schema.json): `Name`, the descriptions, `HelpCode`,
// `FieldIDList` (an empty list writes NULL), `FeatureCategoryColumn` for queries, the tuple and
// the JSON form.
//
//   // the app feature and every screen feature: " WHERE fm.rowID = 1 OR fm.featureCategory = 5"
//   WhereQueryPtr q = WhereQuery::From(DbRow::GetPKeyCondition<DbFeatureMaster>(1)) |
//                     Condition::Make(DbFeatureMaster::FeatureCategoryColumn(),
//                                     Utilities::ToSqlString(DbFeatureCategories::Keys::Screen), ConditionOp::Equal);
//
// Rows are held as std::shared_ptr. Not locked: setters raise their events on the calling thread.
#pragma once

#include "Kelvora.Client/Tables/Generated/DbFeatureMasterBase.h"

namespace Kelvora::Client::Tables {

class DbFeatureMaster final : public DbFeatureMasterBase {
 public:
  explicit DbFeatureMaster(Passkey key) : DbFeatureMasterBase(key) {}
};

}  // namespace Kelvora::Client::Tables
