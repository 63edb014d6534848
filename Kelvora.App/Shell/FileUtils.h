// FileUtils: whole values saved to and read from files of the app's data folder, image files,
// and the clearing of saved files.
//
//   FileUtils::Serialize(Settings::LastHomeScreenFile, ScreenName::LCHome);
//   ScreenName home{};
//   if (!FileUtils::Deserialize(Settings::LastHomeScreenFile, home)) home = ScreenName::MyProfile;
//   FileUtils::ClearSaveFiles(ClearScope::TopFolder);
//
// A file holds one JSON envelope naming its type, {"type":"ScreenName","value":10}; the reader
// checks the name and the value's form, and never makes a type from the file. A stored type
// says how through its FileFormat specialisation:
//   template <> struct FileFormat<MyType> {
//     static constexpr std::string_view Type = "MyType";
//     static std::string Write(const MyType& value);   // the value's JSON text
//     static MyType Read(std::string_view json);       // throws on anything else
//   };
// Files are written to a temporary file that is renamed over the old one, so a reader sees the
// old file or the new one, never half of one. An unreadable file resets the local state: a
// warning, then every saved file of every folder goes (ClearSaveFiles(AllFolders)).
//
// Names are relative to the data folder; "\" counts as "/" and a name may hold sub-folders.
// A name that would leave the folder ("..", an absolute path, a link on the way) is refused
// with a warning. Clearing deletes files and links, never what a link points to, and keeps
// the folders and the data folder's mark (Platform::DataFolder::MarkFile). The remembered
// sign-in (Credentials) is kept by a top-folder clearing and removed by an all-folder one.
//
// Failures never reach the caller except the argument errors named below: input/output
// failures log a warning, others an error, and the answer is false (or a default value).
// Thread rule: any thread; no lock. Each file has one writer at a time (its owner).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "Kelvora.App/Data/IsSharedPtr.h"
#include "Kelvora.App/Shell/ScreenName.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/TypeName.h"

namespace Platform {
class Texture;
}  // namespace Platform

namespace Kelvora::App {

// How one stored type is written into and read from its file (see the banner).
template <typename T>
struct FileFormat;

template <>
struct FileFormat<std::string> {
  static constexpr std::string_view Type = "String";
  static std::string Write(const std::string& value);
  static std::string Read(std::string_view json);
};

template <>
struct FileFormat<ScreenName> {
  static constexpr std::string_view Type = "ScreenName";
  static std::string Write(ScreenName value);
  // A number from 0 to 39.
  static ScreenName Read(std::string_view json);
};

// Ticks and kind: {"ticks":639000000000000000,"kind":"Local"}.
template <>
struct FileFormat<Platform::DateTime> {
  static constexpr std::string_view Type = "DateTime";
  static std::string Write(const Platform::DateTime& value);
  static Platform::DateTime Read(std::string_view json);
  // The same from a parsed value (throws FormatException on anything else).
  static Platform::DateTime FromJson(const nlohmann::json& value);
};

enum class ClearScope { TopFolder = 0, AllFolders = 1 };
PLATFORM_ENUM_NAMES(ClearScope, TopFolder, AllFolders)

class FileUtils final {
 public:
  FileUtils() = delete;

  // The data folder's path (the data-folder service of the ServiceLocator).
  [[nodiscard]] static std::filesystem::path AppDataPath();

  // Writes the value to the file, replacing it; creates missing sub-folders. True when written.
  // A null shared pointer throws ArgumentNullException("objectToSerialize").
  template <typename T>
  static bool Serialize(std::string_view filename, const T& value) {
    if constexpr (Data::IsSharedPtr<T>::value) {
      if (!value) throw Platform::ArgumentNullException("objectToSerialize");
    }
    return WriteFile(filename, FileFormat<T>::Type, [&value] { return FileFormat<T>::Write(value); });
  }

  // Reads the file as a T. False, with `value` the default of T, when it is missing (nothing
  // logged), refused, or unreadable (warning, then all saved files cleared).
  template <typename T>
  static bool Deserialize(std::string_view filename, T& value) {
    bool read = ReadFile(filename, FileFormat<T>::Type, Platform::TypeName<T>(),
                         [&value](std::string_view json) { value = FileFormat<T>::Read(json); });
    if (!read) value = T{};
    return read;
  }

  // Deletes the files of the data folder: directly in it, or in every sub-folder too (which
  // also removes the remembered sign-in).
  static void ClearSaveFiles(ClearScope scope);
  // Deletes one file of the data folder by name.
  static void DeleteFile(std::string_view filename);
  // Deletes one file by full path; a failure logs "Exception while deleting {0}: {1}".
  static void Delete(const std::filesystem::path& filePath);

  // Encodes the texture by the path's extension, exactly ".jpg" (JPEG) or ".png" (PNG), and
  // writes it; another extension throws ArgumentException("Unknown file extension.", "filePath").
  static bool SaveTextureToFile(const std::filesystem::path& filePath, const Platform::Texture& texture);
  // Loads an image file into a new texture; false (and no texture) when missing or undecodable.
  static bool TryLoadTextureFromFile(const std::filesystem::path& filePath,
                                     std::shared_ptr<Platform::Texture>& texture);

  // The full path of a data-folder name, or nothing (after a warning) when it would leave the folder.
  [[nodiscard]] static std::optional<std::filesystem::path> Resolve(std::string_view filename);

  // --- used by the owners of other stored kinds (row caches, the sphere graph) ---
  // Writes {"type":<type>,"value":<writeValue()>} to the file through a temporary file.
  static bool WriteFile(std::string_view filename, std::string_view type,
                        const std::function<std::string()>& writeValue);
  // Checks the envelope's type and hands the value's JSON text to readValue, which throws on
  // a bad value. `typeName` names the type in the warning.
  static bool ReadFile(std::string_view filename, std::string_view type, const std::string& typeName,
                       const std::function<void(std::string_view)>& readValue);

  // --- tests only ---
  // Runs right before a written temporary file is renamed over its target; a throw there fails
  // the write as a failure at that point would.
  static void SetBeforeRenameHook(std::function<void(const std::filesystem::path& target)> hook);
};

// The envelope of one stored value, as written ({"type":"...","value":...}); exposed for the
// protected-storage records, which are not files.
namespace FileEnvelope {
[[nodiscard]] std::string Wrap(std::string_view type, std::string_view valueJson);
// The value's JSON text; throws FormatException when the text is not an envelope of `type`.
[[nodiscard]] std::string_view Unwrap(std::string_view text, std::string_view type);
}  // namespace FileEnvelope

}  // namespace Kelvora::App
