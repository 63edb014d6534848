// DataFolder: the app's private, persistent folder for its saved files.
//
//   auto folder = Platform::ServiceLocator::GetDataFolder();
//   std::filesystem::path file = folder->Path() / "lhm.data";
//
// LocalDataFolder is the desktop stand-in: a given folder, or the per-user data folder of
// the app ($XDG_DATA_HOME/<app>, else ~/.local/share/<app>), created owner-only (0700)
// when missing. Tests use a temporary folder (FakeDataFolder).
// Thread rule: any thread (the path never changes). Ownership: held by the ServiceLocator.
#pragma once

#include <filesystem>
#include <string>

namespace Platform {

class DataFolder {
 public:
  virtual ~DataFolder() = default;
  // The folder's absolute path; it exists.
  [[nodiscard]] virtual const std::filesystem::path& Path() const = 0;
};

class LocalDataFolder final : public DataFolder {
 public:
  // Uses `root`, creating it (and missing parents) when needed; throws IOException when it cannot.
  explicit LocalDataFolder(std::filesystem::path root);
  // The per-user data folder of `appName` (a plain folder name, no separators).
  [[nodiscard]] static std::filesystem::path DefaultRoot(const std::string& appName);

  [[nodiscard]] const std::filesystem::path& Path() const override { return root_; }

 private:
  std::filesystem::path root_;
};

}  // namespace Platform
