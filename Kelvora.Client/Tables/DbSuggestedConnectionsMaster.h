// DbSuggestedConnectionsMaster: one row of table "scm", an introduction: the suggester
// proposes that suggestee 1 and suggestee 2 connect. It holds the suggester's reason and
// texts, the spheres, each suggestee's status and response date, the suggester's status and
// the status of the suggestion; the connection is made once both suggestees accepted. Seen as
// a pending connection (IDbPendConnection) the suggester is the sender. The columns, tuple
// and JSON form come from the generated base.
//
//   auto suggestion = DbRow::Create<DbSuggestedConnectionsMaster>(DbStatusMasterKeys::Active);
//   suggestion->SetSuggestee1MRID(a);
//   suggestion->SetSuggestee2MRID(b);
//   IDbPendConnection& pending = *suggestion;
//   pending.SetSenderID(me);   // the suggesterMRID property
//
// Rows are made through DbRow::Create / CreateForReading and held as std::shared_ptr. Not
// locked: setters raise their events on the calling thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Kelvora.Client/Tables/Generated/DbSuggestedConnectionsMasterBase.h"
#include "Kelvora.Client/Tables/PendConnectionRow.h"

namespace Kelvora::Client::Tables {

class DbSuggestedConnectionsMaster final : public PendConnectionRow<DbSuggestedConnectionsMasterBase> {
  using Base = PendConnectionRow<DbSuggestedConnectionsMasterBase>;

 public:
  explicit DbSuggestedConnectionsMaster(Passkey key) : Base(key) {}

  // Pending connection: the suggester is the sender (the other columns come with PendConnectionRow).
  [[nodiscard]] std::int64_t SenderID() const override { return suggesterMRID; }
  void SetSenderID(std::int64_t value) override { SetSuggesterMRID(value); }
  [[nodiscard]] Platform::DateTime DateSent() const override { return dateSuggested; }
  void SetDateSent(Platform::DateTime value) override { SetDateSuggested(value); }
  [[nodiscard]] std::optional<std::int64_t> SenderStoryID() const override { return suggesterStoryID; }
  void SetSenderStoryID(std::optional<std::int64_t> value) override { SetSuggesterStoryID(value); }
  [[nodiscard]] DbStatusMasterKeys SenderStatus() const override { return SuggesterStatus(); }
  void SetSenderStatus(DbStatusMasterKeys value) override { SetSuggesterStatus(value); }
};

}  // namespace Kelvora::Client::Tables
