/*
 * Settles on a folder for the app's files and claims it with a mark file. The constructor makes
 * the path absolute, creates the folder if it is missing, reads the mark through MarkedFor, and
 * then keeps, claims or refuses the folder. DefaultRoot only works out a path from the environment
 * and creates nothing.
 */
#include "Platform/Services/DataFolder.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Platform {

namespace {

// The app a folder's mark names, or nothing when it has none.
std::optional<std::string> MarkedFor(const std::filesystem::path& mark) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(mark, error)) return std::nullopt;
  std::ifstream in(mark);
  // An empty mark file gives "" and not nullopt, so its folder still counts as marked.
  std::string name;
  std::getline(in, name);
  return name;
}

}  // namespace

LocalDataFolder::LocalDataFolder(std::filesystem::path root, const std::string& appName, bool adoptUnmarked) {
  namespace fs = std::filesystem;
  std::error_code error;
  root = fs::absolute(root, error);
  if (!error && !fs::exists(root, error)) {
    fs::create_directories(root, error);
    // A new folder is the owner's alone; an existing one keeps the rights it was given.
    if (!error) fs::permissions(root, fs::perms::owner_all, fs::perm_options::replace, error);
  }
  if (error) throw IOException(Format("Cannot use data folder \"{0}\": {1}", root.string(), error.message()));
  if (!fs::is_directory(root)) throw IOException(Format("Data folder \"{0}\" is not a folder.", root.string()));

  const auto mark = root / MarkFile;
  const auto markedFor = MarkedFor(mark);
  // A missing mark differs from every name too, so unmarked and foreign folders both enter here;
  // the app's own folder skips the writing.
  if (markedFor != appName) {
    const bool empty = fs::is_empty(root, error);
    if (error) throw IOException(Format("Cannot use data folder \"{0}\": {1}", root.string(), error.message()));
    // For "demo", a mark of "other" is refused even with adoptUnmarked, files without a mark are
    // refused unless it is set, and an empty folder is claimed.
    if (markedFor || (!empty && !adoptUnmarked)) {
      throw IOException(
          Format("The folder \"{0}\" already holds files that {1} did not make, so it is not used "
                 "as the data folder and nothing in it was touched; give a new or empty folder.",
                 root.string(), appName));
    }
    std::ofstream out(mark, std::ios::trunc);
    out << appName << "\n";
    // Closing flushes the text, so a write that fails late shows up in the test below.
    out.close();
    if (!out) throw IOException(Format("Cannot mark data folder \"{0}\" as {1}'s.", root.string(), appName));
  }
  root_ = std::move(root);
}

std::filesystem::path LocalDataFolder::DefaultRoot(const std::string& appName) {
  if (appName.empty() || appName == "." || appName == ".." || appName.find('/') != std::string::npos) {
    throw ArgumentException("The app name must be a plain folder name.", "appName");
  }
  // A relative XDG_DATA_HOME is passed over and HOME is tried instead.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
    return std::filesystem::path(xdg) / appName;
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    throw InvalidOperationException("Neither XDG_DATA_HOME nor HOME names an absolute folder.");
  }
  return std::filesystem::path(home) / ".local" / "share" / appName;
}

}  // namespace Platform
