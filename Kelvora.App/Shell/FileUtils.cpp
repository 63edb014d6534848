/*
 * Stores typed values and textures as files, with values kept under the app's data folder. A
 * value's path runs from Resolve through FileFormat and FileEnvelope to WriteReplacing, which
 * swaps the finished file in by a rename; reading goes the other way and checks the type name
 * before the value is parsed. Disk and format failures inside these operations are logged and
 * reported as false. A saved value that exists but cannot be read has a wider effect: all saved
 * files and the stored credentials are cleared.
 */
#include "Kelvora.App/Shell/FileUtils.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <mutex>
#include <nlohmann/json.hpp>
#include <span>
#include <vector>

#include "Kelvora.App/Shell/Settings.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"
#include "Platform/Media/Texture.h"
#include "Platform/Services/DataFolder.h"
#include "Platform/Services/ServiceLocator.h"

namespace Kelvora::App {
namespace fs = std::filesystem;
using Platform::Format;
using Platform::Log;

namespace {

std::mutex& HookMutex() {
  // A local static is created on first use, and the language makes that creation thread-safe, so
  // the order of static initialisation across files does not matter.
  static std::mutex mutex;
  return mutex;
}

// Hands out a reference to shared state: hold HookMutex while reading or assigning it.
std::function<void(const fs::path&)>& BeforeRenameHook() {
  static std::function<void(const fs::path&)> hook;
  return hook;
}

// Separates disk trouble from other failures. The callers log the first as a warning and the rest
// as an error, and FatalErrorHandler treats errors as fatal.
bool IsIoFailure(const std::exception& e) {
  return dynamic_cast<const Platform::IOException*>(&e) != nullptr ||
         dynamic_cast<const fs::filesystem_error*>(&e) != nullptr ||
         dynamic_cast<const std::ios_base::failure*>(&e) != nullptr;
}

void CreateFolderOf(const fs::path& file) {
  const auto folder = file.parent_path();
  // The data folder itself is never created here, only folders below it. Folders that already
  // exist are no failure.
  if (folder != FileUtils::AppDataPath()) fs::create_directories(folder);
}

// Writes the bytes next to the target and renames them over it; throws on failure and leaves
// the target as it was.
void WriteReplacing(const fs::path& target, std::span<const char> bytes) {
  // Gives each write in this process its own temporary name, so two writes to one target do not
  // share a file. The third write, to a.json, uses a.json.2.tmp. Staying in the target's folder
  // keeps the rename on one file system.
  static std::atomic<unsigned> counter{0};
  fs::path temp = target;
  temp += "." + std::to_string(counter.fetch_add(1)) + ".tmp";
  try {
    {
      // The inner scope closes the stream before the rename, since some platforms refuse to rename
      // an open file. Output is buffered, so the state is checked again after the flush, when a
      // full disk would show.
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      if (!out) throw Platform::IOException(Format("Could not open \"{0}\" for writing.", temp.string()));
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      out.flush();
      if (!out) throw Platform::IOException(Format("Could not write \"{0}\".", temp.string()));
    }
    // The hook is copied under the lock and called without it, so it may itself call
    // SetBeforeRenameHook without a deadlock. If it throws, the temporary file is removed and the
    // target stays as it was.
    std::function<void(const fs::path&)> hook;
    {
      std::lock_guard lock(HookMutex());
      hook = BeforeRenameHook();
    }
    if (hook) hook(target);
    fs::rename(temp, target);
  } catch (...) {
    // The error_code form keeps a failed removal from replacing the original exception, which the
    // bare throw passes on.
    std::error_code ignored;
    fs::remove(temp, ignored);
    throw;
  }
}

std::string ReadAll(const fs::path& file) {
  // Binary mode keeps the bytes unchanged, which matters because images are read through here too.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw Platform::IOException(Format("Could not open \"{0}\" for reading.", file.string()));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw Platform::IOException(Format("Could not read \"{0}\".", file.string()));
  return text;
}

nlohmann::json ParseValue(std::string_view json) {
  // With exceptions switched off, the parser returns a discarded value on bad input, which becomes
  // the same FormatException the other checks throw.
  auto value = nlohmann::json::parse(json, nullptr, false);
  if (value.is_discarded()) throw Platform::FormatException("The saved value is not valid JSON.");
  return value;
}

void SkipSpace(std::string_view text, std::size_t& i) {
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
}

void Expect(std::string_view text, std::size_t& i, std::string_view literal) {
  SkipSpace(text, i);
  // substr would throw for a position past the end; i stays within the text because it moves only
  // over characters already matched.
  if (text.substr(i, literal.size()) != literal) throw Platform::FormatException("The file is not a saved value.");
  i += literal.size();
}

}  // namespace

// --- envelope ---

std::string FileEnvelope::Wrap(std::string_view type, std::string_view valueJson) {
  std::string text;
  // The fixed parts take 9 + 10 + 1 = 20 characters, so the reserve covers the whole text. The
  // type is inserted unescaped and must hold no quote or backslash; the value must already be
  // complete JSON.
  text.reserve(type.size() + valueJson.size() + 22);
  text += R"({"type":")";
  text += type;
  text += R"(","value":)";
  text += valueJson;
  text += '}';
  return text;
}

// Accepts just the member order that Wrap writes. The result is a view into text, which must
// outlive it. For {"type":"int","value":5} the value starts at 22 and the closing brace is at 23,
// so the view is the single character 5.
std::string_view FileEnvelope::Unwrap(std::string_view text, std::string_view type) {
  std::size_t i = 0;
  Expect(text, i, "{");
  Expect(text, i, R"("type")");
  Expect(text, i, ":");
  Expect(text, i, "\"");
  const auto close = text.find('"', i);
  if (close == std::string_view::npos) throw Platform::FormatException("The file is not a saved value.");
  const auto found = text.substr(i, close - i);
  if (found != type) {
    // An overlong or escaped name is left out of the message, so a damaged file cannot fill the
    // log with its content.
    if (found.size() > 64 || found.find('\\') != std::string_view::npos)
      throw Platform::FormatException(Format("The file does not hold a {0}.", type));
    throw Platform::FormatException(Format("The file holds a {0}, not a {1}.", found, type));
  }
  i = close + 1;
  Expect(text, i, ",");
  Expect(text, i, R"("value")");
  Expect(text, i, ":");
  std::size_t end = text.size();
  while (end > i && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\n' || text[end - 1] == '\r'))
    --end;
  if (end == i || text[end - 1] != '}') throw Platform::FormatException("The file is not a saved value.");
  return text.substr(i, end - 1 - i);
}

// --- stored kinds ---

std::string FileFormat<std::string>::Write(const std::string& value) { return nlohmann::json(value).dump(); }

std::string FileFormat<std::string>::Read(std::string_view json) {
  const auto value = ParseValue(json);
  if (!value.is_string()) throw Platform::FormatException("The saved value is not a text.");
  return value.get<std::string>();
}

// The number is what is stored, so renumbering the enumerators changes the meaning of files
// already saved.
std::string FileFormat<ScreenName>::Write(ScreenName value) { return std::to_string(static_cast<std::int32_t>(value)); }

ScreenName FileFormat<ScreenName>::Read(std::string_view json) {
  const auto value = ParseValue(json);
  if (!value.is_number_integer()) throw Platform::FormatException("The saved value is not a screen name.");
  const auto number = value.get<std::int64_t>();
  // Checked as a 64-bit number before the cast, so a large value cannot be narrowed into a valid
  // screen.
  if (number < 0 || number >= ScreenNameCount)
    throw Platform::FormatException(Format("{0} is not a screen name.", number));
  return static_cast<ScreenName>(number);
}

std::string FileFormat<Platform::DateTime>::Write(const Platform::DateTime& value) {
  return R"({"ticks":)" + std::to_string(value.Ticks()) + R"(,"kind":")" + Platform::ToString(value.Kind()) + "\"}";
}

Platform::DateTime FileFormat<Platform::DateTime>::Read(std::string_view json) { return FromJson(ParseValue(json)); }

Platform::DateTime FileFormat<Platform::DateTime>::FromJson(const nlohmann::json& value) {
  // The order matters: indexing a const JSON object with an absent key is undefined, so contains()
  // has to come first. Additional members are refused as well.
  if (!value.is_object() || value.size() != 2 || !value.contains("ticks") || !value.contains("kind") ||
      !value["ticks"].is_number_integer() || !value["kind"].is_string())
    throw Platform::FormatException("The saved value is not a date and time.");
  const auto ticks = value["ticks"].get<std::int64_t>();
  const auto kind = Platform::TryParseEnum<Platform::DateTimeKind>(value["kind"].get<std::string>());
  // The range is tested before the DateTime is built. Converting the parsed kind back to text
  // accepts only the exact spelling that Write produces.
  if (ticks < Platform::DateTime::MinValue().Ticks() || ticks > Platform::DateTime::MaxValue().Ticks() || !kind ||
      Platform::ToString(*kind) != value["kind"].get<std::string>())
    throw Platform::FormatException("The saved value is not a date and time.");
  return Platform::DateTime(ticks, *kind);
}

// --- files ---

fs::path FileUtils::AppDataPath() { return Platform::ServiceLocator::GetDataFolder()->Path(); }

std::optional<fs::path> FileUtils::Resolve(std::string_view filename) {
  std::string name(filename);
  // Makes "..\x" split into parts on platforms where a backslash is an ordinary character, so the
  // check below sees the "..".
  for (auto& c : name)
    if (c == '\\') c = '/';
  const fs::path relative(name);
  bool refused = name.empty() || relative.has_root_name() || relative.has_root_directory();
  // Tested before normalising, so "a/../b" is refused even though it would end up inside the
  // folder.
  for (const auto& part : relative)
    if (part == "..") refused = true;
  const auto root = AppDataPath();
  fs::path full = root;
  if (!refused) {
    for (const auto& part : relative.lexically_normal()) {
      if (part.empty() || part == ".") continue;
      full /= part;
      std::error_code error;
      // Each step of the path is looked at, the last one included, and an existing link is
      // refused. A part that does not exist yet passes, as a first save needs.
      const auto status = fs::symlink_status(full, error);
      if (fs::is_symlink(status)) {
        refused = true;
        break;
      }
    }
  }
  // A name such as "." adds no part and would mean the data folder itself.
  if (refused || full == root) {
    Log::Warning(Format("File name \"{0}\" was refused: it leaves the data folder.", filename));
    return std::nullopt;
  }
  return full;
}

bool FileUtils::WriteFile(std::string_view filename, std::string_view type,
                          const std::function<std::string()>& writeValue) {
  const auto path = Resolve(filename);
  if (!path) return false;
  try {
    // The value is produced before the disk is touched, so a throwing writeValue leaves the
    // earlier file in place.
    const auto text = FileEnvelope::Wrap(type, writeValue());
    CreateFolderOf(*path);
    WriteReplacing(*path, text);
    return true;
  } catch (const std::exception& e) {
    if (IsIoFailure(e))
      Log::Warning(Format("IOException while serializing \"{0}\": {1}", path->string(), e.what()));
    else
      Log::Error(Format("Exception while serializing \"{0}\": {1}", path->string(), e.what()));
    return false;
  }
}

bool FileUtils::ReadFile(std::string_view filename, std::string_view type, const std::string& typeName,
                         const std::function<void(std::string_view)>& readValue) {
  const auto path = Resolve(filename);
  if (!path) return false;
  std::error_code error;
  // A file that was never saved is an ordinary false: nothing is logged and nothing cleared.
  if (!fs::exists(*path, error)) return false;
  try {
    const auto text = ReadAll(*path);
    readValue(FileEnvelope::Unwrap(text, type));
    return true;
  } catch (const std::exception& e) {
    Log::Warning(Format("Exception while deserializing \"{0}\" to type {1}: {2}", path->string(), typeName, e.what()));
  }
  // Reached only after a failed read. It removes the other saved values too, so a caller must not
  // assume they survive a false result.
  ClearSaveFiles(ClearScope::AllFolders);
  return false;
}

void FileUtils::ClearSaveFiles(ClearScope scope) {
  // Paths are collected first and deleted afterwards, so the folder does not change under the
  // iterator. If listing fails, nothing is deleted, the credentials included.
  std::vector<fs::path> files;
  try {
    const auto root = AppDataPath();
    // The folder's mark says the folder is the app's; it is no saved file.
    const auto mark = root / Platform::DataFolder::MarkFile;
    const auto take = [&files, &mark](const fs::directory_entry& entry) {
      // Folders stay and only lose their files. is_directory() follows links, so the second test
      // is what lets a link to a folder be taken.
      if ((!entry.is_directory() || entry.is_symlink()) && entry.path() != mark) files.push_back(entry.path());
    };
    if (scope == ClearScope::TopFolder) {
      for (const auto& entry : fs::directory_iterator(root)) take(entry);
    } else {
      // Links to folders are not followed (the iterator's default): the link itself is deleted.
      for (const auto& entry : fs::recursive_directory_iterator(root)) take(entry);
    }
  } catch (const std::exception& e) {
    Log::Warning(Format("Exception while accessing files: {0}", e.what()));
    return;
  }
  for (const auto& file : files) Delete(file);
  if (scope == ClearScope::AllFolders) {
    try {
      Platform::ServiceLocator::GetProtectedStorage()->Delete(std::string(Settings::CredentialsFile));
    } catch (const std::exception& e) {
      Log::Warning(Format("Exception while deleting {0}: {1}", Settings::CredentialsFile, e.what()));
    }
  }
}

void FileUtils::DeleteFile(std::string_view filename) {
  if (const auto path = Resolve(filename)) Delete(*path);
}

void FileUtils::Delete(const fs::path& filePath) {
  try {
    // Removing a file that does not exist is no error for fs::remove, so it passes without a
    // warning.
    fs::remove(filePath);
  } catch (const std::exception& e) {
    Log::Warning(Format("Exception while deleting {0}: {1}", filePath.string(), e.what()));
  }
}

bool FileUtils::SaveTextureToFile(const fs::path& filePath, const Platform::Texture& texture) {
  // The comparison is case-sensitive: ".JPG" and ".jpeg" throw. This happens outside the try, so
  // the exception reaches the caller instead of becoming false.
  const auto extension = filePath.extension().string();
  if (extension != ".jpg" && extension != ".png")
    throw Platform::ArgumentException("Unknown file extension.", "filePath");
  try {
    CreateFolderOf(filePath);
    const auto bytes = extension == ".jpg" ? texture.EncodeToJPG() : texture.EncodeToPNG();
    WriteReplacing(filePath, std::span(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return true;
  } catch (const std::exception& e) {
    if (IsIoFailure(e))
      Log::Warning(Format("IOException while saving \"{0}\": {1}", filePath.string(), e.what()));
    else
      Log::Error(Format("Exception while saving \"{0}\": {1}", filePath.string(), e.what()));
    return false;
  }
}

bool FileUtils::TryLoadTextureFromFile(const fs::path& filePath, std::shared_ptr<Platform::Texture>& texture) {
  // Cleared first, and set again only after a complete decode, so a false result always comes with
  // a null texture. Unlike ReadFile, an unreadable image clears no saved files.
  texture.reset();
  std::error_code error;
  if (!fs::exists(filePath, error)) return false;
  try {
    const auto text = ReadAll(filePath);
    auto loaded = std::make_shared<Platform::Texture>(1, 1);
    if (!loaded->LoadImage(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())))
      throw Platform::FormatException("The file is not a readable PNG or JPEG image.");
    texture = std::move(loaded);
    return true;
  } catch (const std::exception& e) {
    Log::Warning(Format("Exception while reading {0}: {1}", filePath.string(), e.what()));
    return false;
  }
}

void FileUtils::SetBeforeRenameHook(std::function<void(const fs::path& target)> hook) {
  // An empty function switches the hook off. A write that has already copied the old hook still
  // calls it.
  std::lock_guard lock(HookMutex());
  BeforeRenameHook() = std::move(hook);
}

}  // namespace Kelvora::App
