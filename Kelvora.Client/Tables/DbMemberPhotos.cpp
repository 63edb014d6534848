/*
 * Builds the storage key of a photo from its role, album and number, and checks whether such a key
 * stays relative. GetPath does not call the check itself.
 */
#include "Kelvora.Client/Tables/DbMemberPhotos.h"

#include <cstddef>
#include <string>

#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"

namespace Kelvora::Client::Tables {

std::string DbMemberPhotos::GetPath(std::optional<std::string_view> extension, std::int64_t memberRoleID,
                                    std::int32_t photoNum, std::optional<std::string_view> photoAlbum) {
  std::string path = std::to_string(memberRoleID);
  path += '/';
  // Role 4203, album "trip", photo 7 and ".jpg" give "4203/trip/7.jpg"; an empty album gives
  // "4203/7.jpg", not a double slash.
  if (photoAlbum && !photoAlbum->empty()) {
    path += *photoAlbum;
    path += '/';
  }
  path += std::to_string(photoNum);
  if (extension) path += *extension;
  return path;
}

std::string DbMemberPhotos::GetPath(std::optional<std::string_view> extension) const {
  return GetPath(extension, parentID, num,
                 photoAlbum ? std::optional<std::string_view>(*photoAlbum) : std::optional<std::string_view>());
}

bool DbMemberPhotos::IsSafeRelativePath(std::string_view key) noexcept {
  if (key.empty() || key.front() == '/') return false;
  if (key.find('\\') != std::string_view::npos || key.find('\0') != std::string_view::npos) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = key.find('/', start);
    const std::string_view segment =
        key.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // The last segment is tested before the loop returns, so "4203/.." fails, and so does "4203/",
    // whose last segment is empty.
    if (segment.empty() || segment == "." || segment == "..") return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}
}  // namespace Kelvora::Client::Tables
