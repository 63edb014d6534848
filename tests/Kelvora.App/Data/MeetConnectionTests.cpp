// A meeting shaped as a pending connection: what a new one holds and which pending-connection
// members it refuses.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/Data/MeetConnection.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.Client/DbRow.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Platform/Core/Exceptions.h"

namespace Kelvora::App::Data {
namespace {

using Client::DbStatusMasterKeys;
using Client::Tables::DbMemberRoleMaster;

TEST(MeetConnection, ANewMeetingHasNoSpheresAndTheDefaultSentTime) {
  auto role = Client::DbRow::Create<DbMemberRoleMaster>(DbStatusMasterKeys::Active);
  MeetConnection meeting(role);
  // Shared pointers compare by address, so the meeting must hand back the very role it was given.
  EXPECT_EQ(meeting.ToRole(), role);
  EXPECT_EQ(meeting.SphereList()->Count(), 0);
  // An empty list gives -1 rather than a failure. After 7 is added through SphereList the answer
  // is 7, so the list handed out is the meeting's own and not a copy.
  EXPECT_EQ(Extensions::GetMainSphere(meeting), -1);
  EXPECT_EQ(meeting.DateSent(), Platform::DateTime());
  // The meeting's own time can be absent and starts that way, while DateSent answers with a
  // default-constructed value.
  EXPECT_FALSE(meeting.DateTime());
  meeting.SphereList()->Add(7);
  EXPECT_EQ(Extensions::GetMainSphere(meeting), 7);
}

TEST(MeetConnection, MembersAMeetingHasNoUseForAreNotImplemented) {
  // The constructor accepts a null role, and none of the calls below needs one.
  MeetConnection meeting(nullptr);
  // The calls go through the interface, as they would from code that knows just a pending
  // connection.
  Client::IDbPendConnection& pending = meeting;
  // Nothing runs while the table is built. The loop makes the calls, and the name beside each one
  // tells which member did not throw.
  const std::vector<std::pair<std::string, std::function<void()>>> calls = {
      {"RowID", [&] { (void)pending.RowID(); }},
      {"SenderStatus", [&] { (void)pending.SenderStatus(); }},
      {"SetSenderStatus", [&] { pending.SetSenderStatus(DbStatusMasterKeys::Sent); }},
      {"AsRow", [&] { (void)pending.AsRow(); }},
      {"InterestList", [&] { (void)pending.InterestList(); }},
      {"LastUpdated", [&] { (void)pending.LastUpdated(); }},
      {"Updated", [&] { pending.Updated(); }},
  };
  for (const auto& [name, call] : calls) EXPECT_THROW(call(), Platform::NotImplementedException) << name;
}

}  // namespace
}  // namespace Kelvora::App::Data
