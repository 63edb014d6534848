/*
 * Creates a uniquely named temporary folder and deletes it with its contents at destruction.
 */
#include "Platform/Services/Fakes/FakeDataFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Platform {

FakeDataFolder::FakeDataFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kelvora-data-XXXXXX").string();
  // mkdtemp fills in the X's in place, so pattern names the real folder only afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw IOException(Format("Cannot create a temporary data folder: {0}", std::strerror(errno)));
  }
  root_ = pattern;
}

FakeDataFolder::~FakeDataFolder() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(root_, ignored);
}

}  // namespace Platform
