// DbHashtagMaster: one row of table "hm", a hashtag (a text beginning with "#", stored in lower
// case) with the spheres and interests it tags. Everything comes from the generated base
// (schema.json): a new row has an empty name and the current time as lastUpdated, its empty
// sphere list writes '{}' and its empty interest list NULL.
//
//   auto tag = DbRow::Create<DbHashtagMaster>(DbStatusMasterKeys::Active);
//   tag->SetName("#gardening");
//   co_await client.Insert(tag);
//
// Rows are held as std::shared_ptr. Not locked: setters raise their events on the calling thread.
#pragma once

#include "Kelvora.Client/Tables/Generated/DbHashtagMasterBase.h"

namespace Kelvora::Client::Tables {

class DbHashtagMaster final : public DbHashtagMasterBase {
 public:
  explicit DbHashtagMaster(Passkey key) : DbHashtagMasterBase(key) {}
};

}  // namespace Kelvora::Client::Tables
