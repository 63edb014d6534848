// DbRequestedConnectionsMaster: one row of table "rcm", a connection request: the requester
// asks the requestee to connect, with a reason, texts, the spheres concerned and, for an
// invitation, the row of another table (featureMasterID, featureID). It holds the status of
// each party and of the request. Seen as a pending connection (IDbPendConnection) the
// requester is the sender. The columns, tuple and JSON form come from the generated base.
//
//   auto request = DbRow::Create<DbRequestedConnectionsMaster>(DbStatusMasterKeys::Active);
//   request->SetRequesterMRID(me);
//   auto copy = request->DeepCopy();   // own lists, not live, no key: insert it as a new row
//   copy->SetRequesteeMRID(other);
//
// Rows are made through DbRow::Create / CreateForReading / DeepCopy and held as
// std::shared_ptr. Not locked: setters raise their events on the calling thread; DeepCopy
// reads the source only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Kelvora.Client/Tables/Generated/DbRequestedConnectionsMasterBase.h"
#include "Kelvora.Client/Tables/PendConnectionRow.h"
#include "TovixTools/IDeepCopyable.h"

namespace Kelvora::Client::Tables {

class DbRequestedConnectionsMaster final : public PendConnectionRow<DbRequestedConnectionsMasterBase>,
                                           public TovixTools::IDeepCopyable<DbRequestedConnectionsMaster> {
  using Base = PendConnectionRow<DbRequestedConnectionsMasterBase>;

 public:
  explicit DbRequestedConnectionsMaster(Passkey key) : Base(key) {}

  // Pending connection: the requester is the sender (the other columns come with PendConnectionRow).
  [[nodiscard]] std::int64_t SenderID() const override { return requesterMRID; }
  void SetSenderID(std::int64_t value) override { SetRequesterMRID(value); }
  [[nodiscard]] Platform::DateTime DateSent() const override { return dateRequested; }
  void SetDateSent(Platform::DateTime value) override { SetDateRequested(value); }
  [[nodiscard]] std::optional<std::int64_t> SenderStoryID() const override { return requesterStoryID; }
  void SetSenderStoryID(std::optional<std::int64_t> value) override { SetRequesterStoryID(value); }
  [[nodiscard]] DbStatusMasterKeys SenderStatus() const override { return RequesterStatus(); }
  void SetSenderStatus(DbStatusMasterKeys value) override { SetRequesterStatus(value); }

  // A new row with every column value of this one (respondByDate included) and its own sphere
  // and interest lists holding the same elements in order. The copy is not live, has no
  // handlers and no load time, and its key counts as not set until it is inserted.
  [[nodiscard]] std::shared_ptr<DbRequestedConnectionsMaster> DeepCopy() const override;
};

}  // namespace Kelvora::Client::Tables
