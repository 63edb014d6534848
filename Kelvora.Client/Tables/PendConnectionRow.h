// PendConnectionRow<Base>: the pending-connection view (IDbPendConnection) over the columns that
// connection requests and suggestions name alike: whyConnect, reason, additionalDetails,
// interestList, featureMasterID, featureID and eSRBRating. The table class derives from it and
// adds the sender side, whose columns are named after the party (requester, suggester).
//
//   class DbRequestedConnectionsMaster final : public PendConnectionRow<DbRequestedConnectionsMasterBase> {
//     // SenderID, DateSent, SenderStoryID, SenderStatus over the requester columns
//   };
//
// Each setter is the column's own property, so a change through the interface raises the same
// change event. Not locked, like the rows.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "Kelvora.Client/IDbPendConnection.h"

namespace Kelvora::Client::Tables {

template <typename Base>
class PendConnectionRow : public Base, public virtual IDbPendConnection {
 public:
  using Base::Base;

  [[nodiscard]] const std::optional<std::string>& WhyConnect() const override { return this->whyConnect; }
  void SetWhyConnect(std::optional<std::string> value) override { Base::SetWhyConnect(std::move(value)); }
  [[nodiscard]] std::int32_t Reason() const override { return this->reason; }
  void SetReason(std::int32_t value) override { Base::SetReason(value); }
  [[nodiscard]] const std::optional<std::string>& AdditionalDetails() const override {
    return this->additionalDetails;
  }
  void SetAdditionalDetails(std::optional<std::string> value) override { Base::SetAdditionalDetails(std::move(value)); }
  [[nodiscard]] const std::shared_ptr<RegistrableList<std::int64_t>>& InterestList() const override {
    return this->interestList;
  }
  [[nodiscard]] std::optional<std::int64_t> FeatureMasterID() const override { return this->featureMasterID; }
  void SetFeatureMasterID(std::optional<std::int64_t> value) override { Base::SetFeatureMasterID(value); }
  [[nodiscard]] std::optional<std::int64_t> FeatureID() const override { return this->featureID; }
  void SetFeatureID(std::optional<std::int64_t> value) override { Base::SetFeatureID(value); }
  [[nodiscard]] std::int32_t ESRBRating() const override { return this->eSRBRating; }
  void SetESRBRating(std::int32_t value) override { Base::SetESRBRating(value); }
};

}  // namespace Kelvora::Client::Tables
