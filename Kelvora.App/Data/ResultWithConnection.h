// ResultWithConnection: one member role found by a search (its search-result record) together
// with how the searching role stands towards it, and the way to show its photo. Person icons,
// search screens, pending-connection cards and profile steps pass it around.
//
//   auto results = co_await Extensions::Filter(co_await members->SearchMembers(ids));
//   results[0]->GetPhoto(icon);                      // the connection's photo, else the profile photo
//   auto one = co_await ResultWithConnection::Create(me, role);   // from a whole role row
//
// Immutable after construction. Ownership: held by std::shared_ptr (GetPhoto keeps it alive
// while the photo loads). Thread rule: any thread; GetPhotoAsync continues on worker threads and
// the photo manager sets the image.
#pragma once

#include <cstdint>
#include <memory>

#include "Kelvora.App/Data/ConnectionStatusData.h"
#include "Kelvora.App/Data/IMemberRole.h"
#include "Kelvora.Client/DbRowColumns.h"
#include "Platform/Async/Task.h"

namespace Kelvora::Client::Tables {
class DbMemberRoleMaster;
}  // namespace Kelvora::Client::Tables

namespace Platform {
class Image;
}  // namespace Platform

namespace Kelvora::App::Data {

class ResultWithConnection final : public IMemberRole, public std::enable_shared_from_this<ResultWithConnection> {
 public:
  // Stores the three; Org is worked out from the record.
  ResultWithConnection(std::int64_t memberRoleID, Client::DbRowColumns results,
                       std::shared_ptr<ConnectionStatusData> connection);

  // The search record of `resultRole` (Extensions::CreateDbRowColumns), then the state of
  // `searchingRole` towards it (Extensions::GetConnectionStatusData), in that order.
  [[nodiscard]] static Platform::Task<std::shared_ptr<ResultWithConnection>> Create(
      std::shared_ptr<Client::Tables::DbMemberRoleMaster> searchingRole,
      std::shared_ptr<Client::Tables::DbMemberRoleMaster> resultRole);

  [[nodiscard]] std::int64_t ID() const override { return id_; }
  [[nodiscard]] const Client::DbRowColumns& Results() const noexcept { return results_; }
  // The record has an organisation-name column with a non-empty text (the role index is not
  // looked at).
  [[nodiscard]] bool Org() const noexcept { return org_; }
  // The searching role's state towards this one, or null.
  [[nodiscard]] const std::shared_ptr<ConnectionStatusData>& Connection() const noexcept { return connection_; }

  // Shows the photo the viewer chose for the connection (looked up in the signed-in role's photo
  // list), else the record's profile photo, and answers true; with neither, answers false and
  // leaves the image as it is. A record with a photo id must carry its album and number.
  [[nodiscard]] Platform::Task<bool> GetPhotoAsync(std::shared_ptr<Platform::Image> image);
  // Starts GetPhotoAsync and returns at once; a failure reaches the unhandled-failure sink.
  void GetPhoto(std::shared_ptr<Platform::Image> image);

 private:
  std::int64_t id_;
  Client::DbRowColumns results_;
  std::shared_ptr<ConnectionStatusData> connection_;
  bool org_;
};

}  // namespace Kelvora::App::Data
