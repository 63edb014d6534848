// SystemImagesSeed: the system-images member's starting data on a database service and its photo
// store: its first role (CreateID(member, 0), active), the default photo row (key 1, album
// "System") in that role's photo list as its profile photo, and the row's picture (a neutral
// person outline, JPEG) in the store under the row's path. Member searches join photo row 1 for
// every role without a photo of its own, so search tiles and cards show that picture. What the
// service or the store holds already is left as it is; a second run writes nothing.
//
//   auto report = co_await SeedSystemImages(client, storage, "kelvora-photos", 999999);
//
// Fails with the client's or the store's failure; an empty service gives the new photo row key
// 1, and a service that gives another key fails with InvalidOperationException (search tiles
// would show no picture).
// Thread rule: any thread; continues on worker threads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Kelvora.Client/KelvoraClient.h"
#include "Platform/Async/Task.h"
#include "Platform/Media/Texture.h"
#include "Platform/Services/StorageClient.h"

namespace Kelvora::App::Screens {

struct SystemImagesReport {
  bool roleWritten = false;
  bool photoWritten = false;
  bool pictureWritten = false;
};

// The default photo row's key and album.
inline constexpr std::int64_t DefaultPhotoID = 1;
inline constexpr std::string_view DefaultPhotoAlbum = "System";

// The default photo's picture: a grey person outline on a light ground, 256 by 256.
[[nodiscard]] std::shared_ptr<Platform::Texture> DefaultPhotoPicture();

[[nodiscard]] Platform::Task<SystemImagesReport> SeedSystemImages(std::shared_ptr<Client::KelvoraClient> client,
                                                                  std::shared_ptr<Platform::StorageClient> storage,
                                                                  std::string bucket, std::int32_t member);

}  // namespace Kelvora::App::Screens
