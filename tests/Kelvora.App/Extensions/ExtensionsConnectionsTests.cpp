// The connection operations that need no service: the suggestion's parties, the kinds of
// connection decided before any membership is read, the pending descriptions and their limits,
// the column-only paths of the status setters and the unknown kind of pending connection.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.Client/Tables/DbMemberConnections.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbMembershipTypes.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbSuggestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/PendConnectionRow.h"
#include "Platform/Async/SyncWait.h"
#include "Platform/Core/Exceptions.h"

namespace Kelvora::App {
namespace {

using Client::DbRow;
using Client::DbStatusMasterKeys;
using Client::Tables::DbMemberConnections;
using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbMembershipTypes;
using Client::Tables::DbRequestedConnectionsMaster;
using Client::Tables::DbSuggestedConnectionsMaster;
using Data::ConnectionType;
using std::chrono_literals::operator""s;

// A pending connection of neither known kind.
class OtherPending final : public Client::Tables::PendConnectionRow<Client::Tables::DbSuggestedConnectionsMasterBase> {
  using Base = Client::Tables::PendConnectionRow<Client::Tables::DbSuggestedConnectionsMasterBase>;

 public:
  // Rows are made through DbRow::Create, which supplies the key that the base demands.
  explicit OtherPending(Passkey key) : Base(key) {}
  // The sender's members all work on the suggester's columns. The row therefore behaves as a full
  // pending connection, and its type alone makes it unknown to the extensions.
  [[nodiscard]] std::int64_t SenderID() const override { return suggesterMRID; }
  void SetSenderID(std::int64_t value) override { SetSuggesterMRID(value); }
  [[nodiscard]] Platform::DateTime DateSent() const override { return dateSuggested; }
  void SetDateSent(Platform::DateTime value) override { SetDateSuggested(value); }
  [[nodiscard]] std::optional<std::int64_t> SenderStoryID() const override { return suggesterStoryID; }
  void SetSenderStoryID(std::optional<std::int64_t> value) override { SetSuggesterStoryID(value); }
  [[nodiscard]] DbStatusMasterKeys SenderStatus() const override { return SuggesterStatus(); }
  // Writes the column that the tests read back through SuggesterStatus.
  void SetSenderStatus(DbStatusMasterKeys value) override { SetSuggesterStatus(value); }
};

// The three role ids differ, so a mix-up of the parties shows in the result. The argument is the
// status of the row itself, which decides whether the connection counts as sent.
std::shared_ptr<DbSuggestedConnectionsMaster> Suggestion(DbStatusMasterKeys status = DbStatusMasterKeys::Sent) {
  auto suggestion = DbRow::Create<DbSuggestedConnectionsMaster>(status);
  suggestion->SetSuggesterMRID(100);
  suggestion->SetSuggestee1MRID(201);
  suggestion->SetSuggestee2MRID(302);
  return suggestion;
}

class ExtensionsConnections : public ::testing::Test {
 protected:
  // No manager in any slot: a setter that looked up a role would fail.
  ExtensionsConnections() { AppManager::Reset(); }
  ~ExtensionsConnections() override {
    AppManager::Reset();
    // The limits are shared by the process. Those set in one test would otherwise reach a later
    // one that expects none.
    Settings::Reset();
  }
};

TEST_F(ExtensionsConnections, PartiesOfASuggestion) {
  const auto suggestion = Suggestion();
  struct Case {
    std::int64_t id;
    std::int64_t other;
    bool contained;
  };
  // The suggester 100 belongs to the suggestion but faces two members, so there is no single other
  // one and the answer is None. The stranger 999 gets None too, so Contains is needed to tell
  // these two apart.
  for (const auto& c : {Case{201, 302, true}, Case{302, 201, true}, Case{100, DbMemberRoleMaster::None, true},
                        Case{999, DbMemberRoleMaster::None, false}}) {
    EXPECT_EQ(Extensions::GetOtherMember(*suggestion, c.id), c.other) << c.id;
    EXPECT_EQ(Extensions::Contains(*suggestion, c.id), c.contained) << c.id;
  }
  // One role suggested to itself: suggestee 1 is tested first.
  suggestion->SetSuggestee2MRID(201);
  EXPECT_EQ(Extensions::GetOtherMember(*suggestion, 201), 201);
}

TEST_F(ExtensionsConnections, ChildParentAndGroupNeedNoMembershipLookup) {
  struct Case {
    // Has three states: true for a child, false for a parent, and empty when the target's
    // membership type has to decide.
    std::optional<bool> toChild;
    DbMembershipTypes::Keys target;
    ConnectionType expected;
  };
  // An organisation target does not matter once IsToChild has a value.
  for (const auto& c : {Case{true, DbMembershipTypes::Keys::Business, ConnectionType::AnyToChild},
                        Case{false, DbMembershipTypes::Keys::Group, ConnectionType::AnyToParent},
                        Case{std::nullopt, DbMembershipTypes::Keys::Group, ConnectionType::AnyToGroup}}) {
    auto connection = DbRow::Create<DbMemberConnections>(DbStatusMasterKeys::Active);
    connection->SetIsToChild(c.toChild);
    connection->SetToMembershipType(static_cast<std::int32_t>(c.target));
    // The type is returned directly, without a task to wait for. For the empty flag the Group
    // value in the connection's own column is enough.
    EXPECT_EQ(Extensions::GetConnectionType(*connection), c.expected) << Platform::ToString(c.expected);
  }
}

TEST_F(ExtensionsConnections, DescriptionsAreTheConnectionsColumnsWithTheLimitsOfTheMoment) {
  auto request = DbRow::Create<DbRequestedConnectionsMaster>(DbStatusMasterKeys::Inactive);
  request->SetWhyConnect("Same street");
  // The descriptions work on the request and hold no texts of their own: the short one is
  // WhyConnect, the long one AdditionalDetails. What is set through them can be read from the
  // request at once.
  const auto described = Extensions::GetDescriptions(request);
  EXPECT_EQ(described->ShortDesc(), "Same street");
  // A column that was never set reads as absent, not as an empty text.
  EXPECT_EQ(described->LongDesc(), std::nullopt);
  described->SetShortDesc("Same club");
  described->SetLongDesc("We met in May.");
  EXPECT_EQ(request->WhyConnect(), "Same club");
  EXPECT_EQ(request->AdditionalDetails(), "We met in May.");

  // None set at start-up; the connection form sets them later, and the same object sees them.
  EXPECT_FALSE(described->Limits().ShortMinChars || described->Limits().ShortMaxChars ||
               described->Limits().LongMinChars || described->Limits().LongMaxChars);
  Settings::PendConnectionLimits().ShortMinChars = 3;
  Settings::PendConnectionLimits().ShortMaxChars = 200;
  Settings::PendConnectionLimits().LongMaxChars = 1000;
  EXPECT_EQ(described->Limits().ShortMinChars, 3);
  EXPECT_EQ(described->Limits().ShortMaxChars, 200);
  // Each limit is separate: setting the other three leaves this one absent.
  EXPECT_EQ(described->Limits().LongMinChars, std::nullopt);
  EXPECT_EQ(described->Limits().LongMaxChars, 1000);
  // No length is checked by the descriptions themselves.
  described->SetShortDesc("ab");
  // Two characters are below the minimum of 3 set above, and the text is still written. Whoever
  // takes the input has to compare it with the limits.
  EXPECT_EQ(request->WhyConnect(), "ab");
}

TEST_F(ExtensionsConnections, AnUnsentConnectionOrTheValueSentWritesOnlyTheColumn) {
  struct Case {
    DbStatusMasterKeys rowStatus, value;
  };
  // The first two rows are unsent, so the value does not matter. The third is sent but receives
  // Sent, which is no answer to act on. A sent row with another value would go on to the roles,
  // which this fixture does not provide.
  for (const auto& c : {Case{DbStatusMasterKeys::Inactive, DbStatusMasterKeys::Declined},
                        Case{DbStatusMasterKeys::Inactive, DbStatusMasterKeys::Accepted},
                        Case{DbStatusMasterKeys::Sent, DbStatusMasterKeys::Sent}}) {
    SCOPED_TRACE(Platform::ToString(c.value));
    auto request = DbRow::Create<DbRequestedConnectionsMaster>(c.rowStatus);
    request->SetRequesteeMRID(201);
    // The wait passes on a failure of the task, so a setter that went beyond the column would end
    // the test here.
    Platform::SyncWait(Extensions::SetSenderStatus(request, c.value), 10s);
    Platform::SyncWait(Extensions::SetRequesteeStatus(request, c.value), 10s);
    EXPECT_EQ(request->RequesterStatus(), c.value);
    EXPECT_EQ(request->RequesteeStatus(), c.value);
    // A suggestion has three parties with a status column each, so it needs three setters where a
    // request needs two.
    auto suggestion = Suggestion(c.rowStatus);
    Platform::SyncWait(Extensions::SetSenderStatus(suggestion, c.value), 10s);
    Platform::SyncWait(Extensions::SetSuggestee1Status(suggestion, c.value), 10s);
    Platform::SyncWait(Extensions::SetSuggestee2Status(suggestion, c.value), 10s);
    EXPECT_EQ(suggestion->SuggesterStatus(), c.value);
    EXPECT_EQ(suggestion->Suggestee1Status(), c.value);
    EXPECT_EQ(suggestion->Suggestee2Status(), c.value);
  }
}

TEST_F(ExtensionsConnections, AnUnknownKindOfPendingConnectionFailsAfterItsColumn) {
  // Sent together with Declined gets past the guard, so the setter goes on to look at the kind of
  // connection. The sender's role is handed over and need not be looked up.
  auto other = DbRow::Create<OtherPending>(DbStatusMasterKeys::Sent);
  auto sender = DbRow::Create<DbMemberRoleMaster>(DbStatusMasterKeys::Active);
  try {
    Platform::SyncWait(Extensions::SetSenderStatus(other, DbStatusMasterKeys::Declined, sender), 10s);
    // Unlike FAIL, this does not leave the test, so the column is still checked after a missing
    // exception.
    ADD_FAILURE() << "no failure";
  } catch (const Platform::ArgumentException& e) {
    EXPECT_EQ(e.Message(), "Unknown connection type.");
    EXPECT_EQ(e.ParamName(), "connection");
  }
  // The column is written first and not taken back. A caller that catches the exception holds a
  // row that has already changed.
  EXPECT_EQ(other->SuggesterStatus(), DbStatusMasterKeys::Declined);
  // The guard comes first: an unsent one of that kind just takes the value.
  auto unsent = DbRow::Create<OtherPending>(DbStatusMasterKeys::Inactive);
  // The same call on an unsent row must not throw, and an exception here would fail the test.
  Platform::SyncWait(Extensions::SetSenderStatus(unsent, DbStatusMasterKeys::Declined, sender), 10s);
  EXPECT_EQ(unsent->SuggesterStatus(), DbStatusMasterKeys::Declined);
}

// Cancelling one fails once its own status is written, before any role is looked up.
TEST_F(ExtensionsConnections, CancellingAnUnknownKindFailsAfterItsStatus) {
  auto other = DbRow::Create<OtherPending>(DbStatusMasterKeys::Sent);
  try {
    Platform::SyncWait(Extensions::Cancel(other, 100), 10s);
    ADD_FAILURE() << "no failure";
  } catch (const Platform::ArgumentException& e) {
    EXPECT_EQ(e.Message(), "Unknown connection type.");
    EXPECT_EQ(e.ParamName(), "connection");
  }
  // Two statuses change before the failure, that of the row and that of its sender, and both keep
  // the new value.
  EXPECT_EQ(other->Status(), DbStatusMasterKeys::Declined);
  EXPECT_EQ(other->SuggesterStatus(), DbStatusMasterKeys::Declined);
}

}  // namespace
}  // namespace Kelvora::App
