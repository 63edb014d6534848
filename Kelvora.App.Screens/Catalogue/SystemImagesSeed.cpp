/*
 * Seeds the system-images member in three steps: its role, the default photo row and the picture
 * in the store. Each step looks first and writes only what is absent, so a run that stopped
 * halfway is completed by the next. The order matters: the role needs its permission set's key,
 * the photo is added through the role's list, and the picture's path comes from the photo row. The
 * report tells which steps wrote something.
 */
#include "Kelvora.App.Screens/Catalogue/SystemImagesSeed.h"

#include <utility>
#include <vector>

#include "Kelvora.Client/DbStatusMasterKeys.h"
#include "Kelvora.Client/PermissionsFlags.h"
#include "Kelvora.Client/Tables/DbMemberPhotos.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbPermissionsMaster.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Kelvora::App::Screens {

using Client::DbStatusMasterKeys;
using Client::Tables::DbMemberPhotos;
using Client::Tables::DbMemberRoleMaster;

// Draws the picture in memory, with the same pixels on each call, so no image file is needed.
std::shared_ptr<Platform::Texture> DefaultPhotoPicture() {
  constexpr int size = 256;
  const Platform::Color32 ground{226, 229, 233, 255};
  const Platform::Color32 figure{158, 165, 175, 255};
  std::vector<Platform::Color32> pixels(size * size, ground);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Rows count from the bottom: the head above, the shoulders rising from the lower edge.
      const double hx = x - 128.0, hy = y - 164.0;
      // The head is a circle of radius 50 around (128, 164), covering rows 114 to 214. The
      // shoulders are the upper half of an ellipse centred on the lower edge, 100 wide to each
      // side and 104 high, so they span columns 28 to 228 and end at row 104. Rows 105 to 113 stay
      // ground and form the gap between them.
      const double sx = (x - 128.0) / 100.0, sy = y / 104.0;
      if (hx * hx + hy * hy <= 50.0 * 50.0 || sx * sx + sy * sy <= 1.0) pixels[y * size + x] = figure;
    }
  }
  auto picture = std::make_shared<Platform::Texture>(size, size);
  picture->SetPixels32(std::move(pixels));
  return picture;
}

namespace {

// The row of that key, or null when the service has none.
template <typename T>
Platform::Task<std::shared_ptr<T>> FindRow(std::shared_ptr<Client::KelvoraClient> client, std::int64_t key) {
  // A missing key is reported by an exception, which is turned into null here so that callers can
  // test for it. Other failures pass through.
  std::shared_ptr<T> row;
  try {
    auto reading = client->GetRow<T>(key, false);
    row = co_await Platform::ReleaseContext(std::move(reading));
  } catch (const Platform::KeyNotFoundException&) {
  }
  co_return row;
}

// Whether the store holds that object.
Platform::Task<bool> HasObject(std::shared_ptr<Platform::StorageClient> storage, std::string bucket, std::string key) {
  // Existence is tested by reading the object and dropping its content. The answer stays true
  // unless the store says otherwise.
  bool found = true;
  try {
    auto reading = storage->GetObject(std::move(bucket), std::move(key));
    (void)co_await Platform::ReleaseContext(std::move(reading));
  } catch (const Platform::StorageException& e) {
    // Only this code means absent. Other store errors are thrown on, since taking an outage for a
    // missing picture would lead to an upload over one that exists.
    if (e.ErrorCode() != "NoSuchKey") throw;
    found = false;
  }
  co_return found;
}

}  // namespace

Platform::Task<SystemImagesReport> SeedSystemImages(std::shared_ptr<Client::KelvoraClient> client,
                                                    std::shared_ptr<Platform::StorageClient> storage,
                                                    std::string bucket, std::int32_t member) {
  SystemImagesReport report;
  const auto roleID = DbMemberRoleMaster::CreateID(member, 0);
  auto findingRole = FindRow<DbMemberRoleMaster>(client, roleID);
  auto role = co_await Platform::ReleaseContext(std::move(findingRole));
  // The permission set is inserted before the role because the role stores its key. The role's own
  // key is computed beforehand from the member and 0, which is how a later run finds it.
  if (!role) {
    // Its own permission set, which lets everyone view, as sign-up gives each role.
    auto permissions = Client::DbRow::Create<Client::Tables::DbPermissionsMaster>(DbStatusMasterKeys::Active);
    permissions->SetEveryoneFlags(Client::PermissionsFlags::View);
    auto inserting = client->Insert(permissions);
    co_await Platform::ReleaseContext(std::move(inserting));
    role = DbMemberRoleMaster::Create(*client, roleID, DbStatusMasterKeys::Active);
    role->SetPermissionsID(permissions->RowID());
    role->SetFirstName("Kelvora");
    role->SetLastName("Images");
    auto insertingRole = client->Insert(role);
    co_await Platform::ReleaseContext(std::move(insertingRole));
    report.roleWritten = true;
  }

  auto findingPhoto = FindRow<DbMemberPhotos>(client, DefaultPhotoID);
  auto photo = co_await Platform::ReleaseContext(std::move(findingPhoto));
  if (!photo) {
    photo = Client::DbRow::Create<DbMemberPhotos>(DbStatusMasterKeys::Active);
    photo->SetPhotoAlbum(std::string(DefaultPhotoAlbum));
    // Adding to the role's list also inserts the photo row, so its key can be read once the task
    // completes.
    auto adding = role->MemberPhotosList()->Add(photo);
    co_await Platform::ReleaseContext(std::move(adding));
    // Checked before the role is pointed at the photo, so a row with another key does not become
    // the profile photo.
    if (photo->RowID() != DefaultPhotoID)
      throw Platform::InvalidOperationException(Platform::Format(
          "The default photo row must have key {0}, but the service gave it {1}.", DefaultPhotoID, photo->RowID()));
    role->SetMemberPhotoID(photo->RowID());  // a live row: the setter writes it
    // The setter's write has no task of its own; its failure would go unnoticed without this wait.
    auto finishing = client->WaitUntilFinished();
    const auto failures = co_await Platform::ReleaseContext(std::move(finishing));
    if (!failures.empty())
      throw Platform::InvalidOperationException("The service refused a change of the system-images member.");
    report.photoWritten = true;
  }

  // Runs for a photo row found as well as for a new one, so a picture missing from the store is
  // added even when the service rows were complete.
  const auto path = photo->GetPath(".jpg");
  auto looking = HasObject(storage, bucket, path);
  const bool stored = co_await Platform::ReleaseContext(std::move(looking));
  if (!stored) {
    // Drawn and encoded only when the store lacks the picture. The JPEG bytes travel in a
    // std::string, which can hold zero bytes because its length is given by the iterators.
    const auto jpeg = DefaultPhotoPicture()->EncodeToJPG();
    auto posting = storage->PostObject(bucket, path, std::string(jpeg.begin(), jpeg.end()), "image/jpeg", "private");
    co_await Platform::ReleaseContext(std::move(posting));
    report.pictureWritten = true;
  }
  co_return report;
}

}  // namespace Kelvora::App::Screens
