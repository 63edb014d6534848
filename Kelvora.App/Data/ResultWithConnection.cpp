/*
 * Pairs a member role's recorded columns with the searching role's connection status, and shows
 * the matching photo. Create gathers both parts in turn and hands them to the constructor.
 * GetPhotoAsync later works from them, preferring the photo chosen on the connection to the
 * profile photo; GetPhoto starts the same work without waiting for it.
 */
#include "Kelvora.App/Data/ResultWithConnection.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Managers/IPhotoManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.Client/Tables/DbMemberConnections.h"
#include "Kelvora.Client/Tables/DbMemberPhotos.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"

namespace Kelvora::App::Data {

using Client::Tables::DbMemberPhotos;
using Client::Tables::DbMemberRoleMaster;

namespace {

// False for a column that is absent, not a string or empty. The type test has to precede get_ref,
// which throws on a mismatch.
bool HasOrgText(const Client::DbRowColumns& results) {
  const auto* value = results[DbMemberRoleMaster::OrgNameColumn()];
  return value && value->is_string() && !value->get_ref<const std::string&>().empty();
}

}  // namespace

// org_ reads the member results_, as the parameter has been moved from by then. Members initialise
// in declaration order, so results_ must stay declared before org_.
ResultWithConnection::ResultWithConnection(std::int64_t memberRoleID, Client::DbRowColumns results,
                                           std::shared_ptr<ConnectionStatusData> connection)
    : id_(memberRoleID), results_(std::move(results)), connection_(std::move(connection)), org_(HasOrgText(results_)) {}

Platform::Task<std::shared_ptr<ResultWithConnection>> ResultWithConnection::Create(
    std::shared_ptr<DbMemberRoleMaster> searchingRole, std::shared_ptr<DbMemberRoleMaster> resultRole) {
  if (!resultRole) throw Platform::ArgumentNullException("resultRole");
  // Read now because the next line moves resultRole away and leaves it null.
  const auto id = resultRole->MemberRoleID();
  auto recording = Extensions::CreateDbRowColumns(std::move(resultRole));
  auto record = co_await Platform::ReleaseContext(std::move(recording));
  auto stating = Extensions::GetConnectionStatusData(std::move(searchingRole), id);
  auto state = co_await Platform::ReleaseContext(std::move(stating));
  co_return std::make_shared<ResultWithConnection>(id, std::move(record), std::move(state));
}

// Answers true once a photo has been loaded and false when the member has none; failures of the
// loading calls reach whoever awaits it.
Platform::Task<bool> ResultWithConnection::GetPhotoAsync(std::shared_ptr<Platform::Image> image) {
  const auto self = shared_from_this();  // alive until the photo is shown
  // Without a status, a connection row or a chosen photo, control falls through to the profile
  // photo. The image is moved only in the branch that returns, so it is still usable below.
  if (connection_ && connection_->DbConnection) {
    if (const auto chosen = connection_->DbConnection->MemberPhotoID()) {
      auto showing = Extensions::GetPhotoAsync(AppManager::Members()->Current(), std::move(image), *chosen);
      co_await Platform::ReleaseContext(std::move(showing));
      co_return true;
    }
  }
  const auto profilePhoto = results_.Get<std::optional<std::int64_t>>(DbMemberRoleMaster::MemberPhotoIDColumn());
  // Leaves before the photo number is read, since that column is read as a plain integer with no
  // room for a missing value.
  if (!profilePhoto) co_return false;
  const auto album = results_.Get<std::optional<std::string>>(DbMemberPhotos::PhotoAlbumColumn());
  // The id found above only shows that a photo exists; the path comes from the role id, photo
  // number and album. The view borrows the text of album, which therefore has to be a named local.
  const auto path = DbMemberPhotos::GetPath(".jpg", id_, results_.Get<std::int32_t>(DbMemberPhotos::NumColumn()),
                                            album ? std::optional<std::string_view>(*album) : std::nullopt);
  auto showing = AppManager::Photos()->GetPhoto(path, std::move(image));
  co_await Platform::ReleaseContext(std::move(showing));
  co_return true;
}

void ResultWithConnection::GetPhoto(std::shared_ptr<Platform::Image> image) {
  // The true or false answer is lost here, so a caller that needs a fallback picture should await
  // GetPhotoAsync.
  Platform::Forget(GetPhotoAsync(std::move(image)));
}

}  // namespace Kelvora::App::Data
