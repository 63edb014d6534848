// FolderProtectedStorage: the desktop stand-in for ProtectedStorage. Each record is one file
// in a folder that only the owner may enter (0700); files are created readable and writable
// by the owner only (0600). THE RECORDS ARE NOT ENCRYPTED: the protection is the file
// system's access rights, nothing more.
//
//   Platform::FolderProtectedStorage storage(dataFolder->Path().parent_path() / "kelvora-protected");
//   storage.Write("security\\crd.data", bytes);   // file "security%5Ccrd.data", mode 0600
//
// Record names are escaped into flat file names (every byte outside [A-Za-z0-9_.-], and a
// leading ".", becomes %XX), so a name can never reach outside the folder. Writes go to a
// temporary file that is renamed over the record, so a record is never half-written.
// Thread rule: any thread; one mutex serialises the calls of one instance.
#pragma once

#include <filesystem>
#include <mutex>

#include "Platform/Services/ProtectedStorage.h"

namespace Platform {

class FolderProtectedStorage final : public ProtectedStorage {
 public:
  // Creates the folder (0700) when missing and narrows its rights to 0700 when it exists;
  // throws IOException when it cannot, or when `root` is not a folder.
  explicit FolderProtectedStorage(std::filesystem::path root);

  void Write(const std::string& name, std::span<const std::uint8_t> data) override;
  [[nodiscard]] std::optional<std::vector<std::uint8_t>> Read(const std::string& name) const override;
  [[nodiscard]] bool Exists(const std::string& name) const override;
  bool Delete(const std::string& name) override;
  [[nodiscard]] std::vector<std::string> Names() const override;
  void Clear() override;

  [[nodiscard]] const std::filesystem::path& Root() const noexcept { return root_; }
  // The file that holds the record `name`.
  [[nodiscard]] std::filesystem::path FileFor(const std::string& name) const;

 private:
  std::filesystem::path root_;
  mutable std::mutex mutex_;
};

}  // namespace Platform
