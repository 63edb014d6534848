// IDbPendConnection: a pending connection (a connection request or a suggestion) seen alike by
// the pending-connection screens, cards and e-mails. The sender is the requester of a request
// and the suggester of a suggestion; the receiving side is not part of the interface (callers
// tell the kinds apart by class).
//
//   IDbPendConnection& pending = *request;
//   pending.SetSenderStatus(DbStatusMasterKeys::Sent);   // the row's own requesterStatus property
//   std::int64_t sender = pending.SenderID();
//
// Each getter reads the row's column; each setter is the column's own property, so a change
// through the interface raises the same change event. Not locked, like the rows.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Kelvora.Client/DbStatusMasterKeys.h"
#include "Kelvora.Client/IDbDated.h"
#include "Kelvora.Client/IDbRow.h"
#include "Kelvora.Client/IDbSphereAssociated.h"
#include "Platform/Core/DateTime.h"

namespace Kelvora::Client {

template <typename T>
class RegistrableList;

class IDbPendConnection : public virtual IDbRowOf<std::int64_t>,
                          public virtual IDbSphereAssociated,
                          public virtual IDbDated {
 public:
  [[nodiscard]] virtual std::int64_t SenderID() const = 0;
  virtual void SetSenderID(std::int64_t value) = 0;
  [[nodiscard]] virtual Platform::DateTime DateSent() const = 0;
  virtual void SetDateSent(Platform::DateTime value) = 0;
  [[nodiscard]] virtual const std::optional<std::string>& WhyConnect() const = 0;
  virtual void SetWhyConnect(std::optional<std::string> value) = 0;
  // A DbRelationReputationCategories::Keys value.
  [[nodiscard]] virtual std::int32_t Reason() const = 0;
  virtual void SetReason(std::int32_t value) = 0;
  [[nodiscard]] virtual const std::optional<std::string>& AdditionalDetails() const = 0;
  virtual void SetAdditionalDetails(std::optional<std::string> value) = 0;
  [[nodiscard]] virtual const std::shared_ptr<RegistrableList<std::int64_t>>& InterestList() const = 0;
  [[nodiscard]] virtual std::optional<std::int64_t> SenderStoryID() const = 0;
  virtual void SetSenderStoryID(std::optional<std::int64_t> value) = 0;
  [[nodiscard]] virtual std::optional<std::int64_t> FeatureMasterID() const = 0;
  virtual void SetFeatureMasterID(std::optional<std::int64_t> value) = 0;
  [[nodiscard]] virtual std::optional<std::int64_t> FeatureID() const = 0;
  virtual void SetFeatureID(std::optional<std::int64_t> value) = 0;
  [[nodiscard]] virtual DbStatusMasterKeys SenderStatus() const = 0;
  virtual void SetSenderStatus(DbStatusMasterKeys value) = 0;
  // A DbESRBMaster::Keys value.
  [[nodiscard]] virtual std::int32_t ESRBRating() const = 0;
  virtual void SetESRBRating(std::int32_t value) = 0;
};

}  // namespace Kelvora::Client
