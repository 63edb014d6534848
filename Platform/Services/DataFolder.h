// DataFolder: the app's private, persistent folder for its saved files.
//
//   auto folder = Platform::ServiceLocator::GetDataFolder();
//   std::filesystem::path file = folder->Path() / "lhm.data";
//
// LocalDataFolder is the desktop stand-in: a given folder, or the per-user data folder of
// the app ($XDG_DATA_HOME/<app>, else ~/.local/share/<app>), created owner-only (0700)
// when missing. Since the app deletes its saved files (a new version, a fatal error), it only
// works in a folder that is its own: one it created, or an empty one, which it marks with the
// file MarkFile naming the app. A given folder that holds anything else is refused and left as
// it is. Tests use a temporary folder (FakeDataFolder).
// Thread rule: any thread (the path never changes). Ownership: held by the ServiceLocator.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace Platform {

class DataFolder {
 public:
  // The mark of a folder an app has taken as its data folder (directly in it; it names the app).
  // It is not a saved file: clearing the saved files leaves it.
  static constexpr std::string_view MarkFile = ".app-data-folder";

  virtual ~DataFolder() = default;
  // The folder's absolute path; it exists.
  [[nodiscard]] virtual const std::filesystem::path& Path() const = 0;
};

class LocalDataFolder final : public DataFolder {
 public:
  // Takes `root` as the data folder of appName: creates it (and missing parents) when needed,
  // takes it when it is empty or holds appName's mark, and marks it. A folder holding anything
  // else is refused with IOException (nothing in it touched), unless adoptUnmarked: then an
  // unmarked folder is taken whatever it holds (the per-user default, the app's by its name).
  // Also IOException when the folder cannot be made, read or marked.
  LocalDataFolder(std::filesystem::path root, const std::string& appName, bool adoptUnmarked = false);
  // The per-user data folder of `appName` (a plain folder name, no separators).
  [[nodiscard]] static std::filesystem::path DefaultRoot(const std::string& appName);

  [[nodiscard]] const std::filesystem::path& Path() const override { return root_; }

 private:
  std::filesystem::path root_;
};

}  // namespace Platform
