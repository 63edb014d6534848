// MeetConnection: a proposal to meet a member role, shaped as a pending connection so the
// profile steps and the e-mail builder of connection requests serve it too. It has no table and
// is never stored: it is sent once as an e-mail.
//
//   auto meeting = std::make_shared<Data::MeetConnection>(invitedRole);   // empty SphereList
//   meeting->SetSenderID(me->MemberRoleID());
//   meeting->SetDateTime(Platform::DateTimeOffset(picked, zone->CurrentOffset()));
//   meeting->SetTimeZone(zone);
//   meeting->SetLocation("Cafe Lumen");
//   auto invited = co_await meeting->Send();   // ReceiverTypes::NoneInvited; nothing is stored
//
// Each property is a plain read and write of its field (no change events, no service traffic).
// The pending-connection members a meeting has no use for fail, read or written, with
// NotImplementedException: RowID, AsRow, ESRBRating, InterestList, SenderStoryID,
// FeatureMasterID, FeatureID, SenderStatus, LastUpdated, LastUpdatedColumn and Updated.
// Thread rule: not locked; one thread fills it before it is sent. Ownership: shares the role.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Kelvora.App/Data/ReceiverTypes.h"
#include "Kelvora.Client/IDbPendConnection.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/DateTimeOffset.h"

namespace Kelvora::Client::Tables {
class DbMemberRoleMaster;
class DbTimeZoneMaster;
}  // namespace Kelvora::Client::Tables

namespace Kelvora::App::Data {

class MeetConnection final : public virtual Client::IDbPendConnection,
                             public std::enable_shared_from_this<MeetConnection> {
 public:
  using DbMemberRoleMaster = Client::Tables::DbMemberRoleMaster;
  using DbTimeZoneMaster = Client::Tables::DbTimeZoneMaster;

  // A meeting with `toRole`, an empty sphere list and nothing else set.
  explicit MeetConnection(std::shared_ptr<DbMemberRoleMaster> toRole);

  // Sets DateSent to now (local time), has the e-mail manager send the meeting e-mail to
  // ToRole and answers NoneInvited: nobody is invited to join, and nothing is stored. The
  // e-mail manager's failures pass on unchanged; DateSent stays set after one. The meeting must
  // be held by a std::shared_ptr.
  [[nodiscard]] Platform::Task<ReceiverTypes> Send();

  // The invited role.
  [[nodiscard]] const std::shared_ptr<DbMemberRoleMaster>& ToRole() const noexcept { return toRole_; }
  // The zone in which DateTime is meant.
  [[nodiscard]] const std::shared_ptr<DbTimeZoneMaster>& TimeZone() const noexcept { return timeZone_; }
  void SetTimeZone(std::shared_ptr<DbTimeZoneMaster> value) { timeZone_ = std::move(value); }
  // When to meet, a clock time with its offset from UTC; none until picked.
  [[nodiscard]] const std::optional<Platform::DateTimeOffset>& DateTime() const noexcept { return dateTime_; }
  void SetDateTime(std::optional<Platform::DateTimeOffset> value) { dateTime_ = value; }
  // Where to meet.
  [[nodiscard]] const std::string& Location() const noexcept { return location_; }
  void SetLocation(std::string value) { location_ = std::move(value); }

  // --- pending connection ---
  [[nodiscard]] std::int64_t SenderID() const override { return senderID_; }
  void SetSenderID(std::int64_t value) override { senderID_ = value; }
  // The default (earliest) time until the meeting is sent.
  [[nodiscard]] Platform::DateTime DateSent() const override { return dateSent_; }
  void SetDateSent(Platform::DateTime value) override { dateSent_ = value; }
  [[nodiscard]] const std::optional<std::string>& WhyConnect() const override { return whyConnect_; }
  void SetWhyConnect(std::optional<std::string> value) override { whyConnect_ = std::move(value); }
  // A DbRelationReputationCategories::Keys value.
  [[nodiscard]] std::int32_t Reason() const override { return reason_; }
  void SetReason(std::int32_t value) override { reason_ = value; }
  [[nodiscard]] const std::optional<std::string>& AdditionalDetails() const override { return additionalDetails_; }
  void SetAdditionalDetails(std::optional<std::string> value) override { additionalDetails_ = std::move(value); }
  // Main sphere first, sub-spheres after it.
  [[nodiscard]] const std::shared_ptr<Client::RegistrableList<std::int64_t>>& SphereList() const override {
    return sphereList_;
  }

  // --- not implemented for a meeting ---
  [[nodiscard]] std::int64_t RowID() const override;
  [[nodiscard]] Client::DbRow& AsRow() override;
  [[nodiscard]] const Client::DbRow& AsRow() const override;
  [[nodiscard]] const std::shared_ptr<Client::RegistrableList<std::int64_t>>& InterestList() const override;
  [[nodiscard]] std::optional<std::int64_t> SenderStoryID() const override;
  void SetSenderStoryID(std::optional<std::int64_t> value) override;
  [[nodiscard]] std::optional<std::int64_t> FeatureMasterID() const override;
  void SetFeatureMasterID(std::optional<std::int64_t> value) override;
  [[nodiscard]] std::optional<std::int64_t> FeatureID() const override;
  void SetFeatureID(std::optional<std::int64_t> value) override;
  [[nodiscard]] Client::DbStatusMasterKeys SenderStatus() const override;
  void SetSenderStatus(Client::DbStatusMasterKeys value) override;
  [[nodiscard]] std::int32_t ESRBRating() const override;
  void SetESRBRating(std::int32_t value) override;
  [[nodiscard]] Platform::DateTime LastUpdated() const override;
  [[nodiscard]] Client::ColumnInfo LastUpdatedColumn() const override;
  void Updated() override;

 private:
  std::shared_ptr<DbMemberRoleMaster> toRole_;
  std::shared_ptr<DbTimeZoneMaster> timeZone_;
  std::optional<Platform::DateTimeOffset> dateTime_;
  std::string location_;
  std::int64_t senderID_ = 0;
  Platform::DateTime dateSent_;
  std::optional<std::string> whyConnect_;
  std::int32_t reason_ = 0;
  std::optional<std::string> additionalDetails_;
  std::shared_ptr<Client::RegistrableList<std::int64_t>> sphereList_;
};

}  // namespace Kelvora::App::Data
