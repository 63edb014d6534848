/*
 * Sends a meeting proposal by e-mail and turns away what a pending connection has but a meeting
 * lacks. The constructor takes the invited role and makes the sphere list; the caller then fills
 * in the rest through the setters, and Send stamps the date and passes the whole object to the
 * e-mail manager. The members after Send end in one helper that throws, so code shared with
 * connection requests finds out at once when it touches a field a meeting does not carry.
 */
#include "Kelvora.App/Data/MeetConnection.h"

#include <string_view>

#include "Kelvora.App/Managers/IEmailManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.Client/ColumnInfo.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Kelvora::App::Data {
namespace {

// Being [[noreturn]], it lets the members below leave out a return value, even those that answer a
// reference. RowID gives "A meeting has no RowID."
[[noreturn]] void NotForAMeeting(std::string_view member) {
  throw Platform::NotImplementedException(Platform::Format("A meeting has no {0}.", member));
}

}  // namespace

MeetConnection::MeetConnection(std::shared_ptr<DbMemberRoleMaster> toRole)
    : toRole_(std::move(toRole)), sphereList_(std::make_shared<Client::RegistrableList<std::int64_t>>()) {}

Platform::Task<ReceiverTypes> MeetConnection::Send() {
  // Holds the meeting until the e-mail is done, since a coroutine keeps just the bare this
  // pointer.
  auto self = shared_from_this();
  // Set before the manager gets the meeting, so an e-mail built from it can read the date.
  dateSent_ = Platform::DateTime::Now();
  auto sending = AppManager::Emails()->SendMeetingEmail(self, toRole_);
  co_await std::move(sending);
  co_return ReceiverTypes::NoneInvited;
}

std::int64_t MeetConnection::RowID() const { NotForAMeeting("RowID"); }
Client::DbRow& MeetConnection::AsRow() { NotForAMeeting("row"); }
const Client::DbRow& MeetConnection::AsRow() const { NotForAMeeting("row"); }
const std::shared_ptr<Client::RegistrableList<std::int64_t>>& MeetConnection::InterestList() const {
  NotForAMeeting("InterestList");
}
std::optional<std::int64_t> MeetConnection::SenderStoryID() const { NotForAMeeting("SenderStoryID"); }
// Setters throw as well instead of dropping the value, which would look like a successful write.
void MeetConnection::SetSenderStoryID(std::optional<std::int64_t>) { NotForAMeeting("SenderStoryID"); }
std::optional<std::int64_t> MeetConnection::FeatureMasterID() const { NotForAMeeting("FeatureMasterID"); }
void MeetConnection::SetFeatureMasterID(std::optional<std::int64_t>) { NotForAMeeting("FeatureMasterID"); }
std::optional<std::int64_t> MeetConnection::FeatureID() const { NotForAMeeting("FeatureID"); }
void MeetConnection::SetFeatureID(std::optional<std::int64_t>) { NotForAMeeting("FeatureID"); }
Client::DbStatusMasterKeys MeetConnection::SenderStatus() const { NotForAMeeting("SenderStatus"); }
void MeetConnection::SetSenderStatus(Client::DbStatusMasterKeys) { NotForAMeeting("SenderStatus"); }
std::int32_t MeetConnection::ESRBRating() const { NotForAMeeting("ESRBRating"); }
void MeetConnection::SetESRBRating(std::int32_t) { NotForAMeeting("ESRBRating"); }
Platform::DateTime MeetConnection::LastUpdated() const { NotForAMeeting("LastUpdated"); }
Client::ColumnInfo MeetConnection::LastUpdatedColumn() const { NotForAMeeting("LastUpdatedColumn"); }
void MeetConnection::Updated() { NotForAMeeting("Updated"); }

}  // namespace Kelvora::App::Data
