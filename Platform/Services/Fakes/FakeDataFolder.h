// FakeDataFolder: a fresh, empty temporary folder that is removed with the fake.
//
//   Platform::FakeDataFolder folder;
//   std::ofstream(folder.Path() / "lhm.data") << "...";
//
// Thread rule: any thread. Ownership: the fake owns the folder and everything in it.
#pragma once

#include <filesystem>

#include "Platform/Services/DataFolder.h"

namespace Platform {

class FakeDataFolder final : public DataFolder {
 public:
  FakeDataFolder();
  ~FakeDataFolder() override;
  FakeDataFolder(const FakeDataFolder&) = delete;
  FakeDataFolder& operator=(const FakeDataFolder&) = delete;

  [[nodiscard]] const std::filesystem::path& Path() const override { return root_; }

 private:
  std::filesystem::path root_;
};

}  // namespace Platform
