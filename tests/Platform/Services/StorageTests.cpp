/*
 * Exercises the protected record store and the local data folder on real files below a temporary
 * folder, which FakeDataFolder supplies. The record tests share a fixture that clears the umask,
 * then check permission bits, the mapping of record names to files and the handling of missing
 * records. The data folder tests cover the default location, taken from environment variables, and
 * the decision to accept or refuse an existing folder. Refusals are checked from both sides: the
 * exception raised and the folder left as it was.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Core/Exceptions.h"
#include "Platform/Services/DataFolder.h"
#include "Platform/Services/Fakes/FakeDataFolder.h"
#include "Platform/Services/FolderProtectedStorage.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;

namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// lstat describes the path itself, so a symbolic link would not pass for its target. The mask
// drops the file type and keeps the permission bits along with the set-id and sticky bits.
mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Runs a test under a permissive umask, so modes come from the code and not from the umask.
class PermissiveUmask {
 public:
  // umask returns the old value as it sets the new one. It belongs to the whole process, so it has
  // to be put back for later tests.
  PermissiveUmask() : previous_(::umask(0)) {}
  ~PermissiveUmask() { ::umask(previous_); }

 private:
  mode_t previous_;
};

// Members are destroyed in reverse order, so the umask is restored before the temporary folder
// goes. root_ is built from temp_ and must stay below it.
class ProtectedStorageTest : public ::testing::Test {
 protected:
  Platform::FakeDataFolder temp_;
  PermissiveUmask umask_;
  // Only a path: the folder is not created here, so that each test decides what the storage finds.
  fs::path root_ = temp_.Path() / "protected";
};

}  // namespace

TEST_F(ProtectedStorageTest, RecordsAreOwnerOnlyFilesInAnOwnerOnlyFolder) {
  Platform::FolderProtectedStorage storage(root_);
  // With the umask at 0 nothing trims the mode, so 0700 appears only if the storage sets it
  // itself.
  EXPECT_EQ(ModeOf(root_), 0700u);

  storage.Write("security\\crd.data", Bytes("first"));
  storage.Write("security\\crd.data", Bytes("second"));  // replaced, still owner-only
  const fs::path file = storage.FileFor("security\\crd.data");
  EXPECT_EQ(file.parent_path(), root_);
  EXPECT_EQ(ModeOf(file), 0600u);
  EXPECT_EQ(storage.Read("security\\crd.data"), Bytes("second"));
  // Nothing but the record is left in the folder (no temporary files).
  EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 1);
}

TEST_F(ProtectedStorageTest, AnExistingFolderIsNarrowedToTheOwner) {
  fs::create_directory(root_);
  // Sets exactly 0777. Creating a folder that already exists does not change its mode, so the
  // constructor has to narrow it explicitly.
  fs::permissions(root_, fs::perms::all, fs::perm_options::replace);
  Platform::FolderProtectedStorage storage(root_);
  EXPECT_EQ(ModeOf(root_), 0700u);
}

TEST_F(ProtectedStorageTest, NamesStayInsideTheFolderAndListBack) {
  Platform::FolderProtectedStorage storage(root_);
  // Each name would go astray if joined to the folder as it is: "../escape" climbs out, and
  // joining "/etc/passwd" would discard the folder altogether. The last holds a space and a
  // percent sign, which a scheme of escapes must bring back unchanged.
  const std::vector<std::string> names{"security\\crd.data", "../escape", "/etc/passwd", ".hidden", "a b%c"};
  for (const auto& name : names) storage.Write(name, Bytes(name));

  // Reading starts after all names are written, so two names sharing one file would show up as
  // wrong content.
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(storage.FileFor(name).parent_path(), root_);
    EXPECT_EQ(storage.Read(name), Bytes(name));
    EXPECT_TRUE(storage.Exists(name));
  }
  EXPECT_FALSE(fs::exists(temp_.Path() / "escape"));
  // Names returns the original names and not the file names, sorted by byte value: '.' comes
  // before '/', which comes before the letters.
  EXPECT_THAT(storage.Names(), ElementsAre("../escape", ".hidden", "/etc/passwd", "a b%c", "security\\crd.data"));
}

TEST_F(ProtectedStorageTest, MissingRecordsDeleteAndClear) {
  Platform::FolderProtectedStorage storage(root_);
  EXPECT_EQ(storage.Read("none"), std::nullopt);
  EXPECT_FALSE(storage.Exists("none"));
  EXPECT_FALSE(storage.Delete("none"));
  EXPECT_THROW(storage.Write("", Bytes("x")), Platform::ArgumentException);

  storage.Write("one", Bytes("1"));
  storage.Write("two", {});
  // An empty record reads as an empty vector, while a missing one reads as nullopt; callers can
  // tell them apart.
  EXPECT_EQ(storage.Read("two"), std::vector<std::uint8_t>{});
  EXPECT_TRUE(storage.Delete("one"));
  EXPECT_THAT(storage.Names(), ElementsAre("two"));
  storage.Clear();
  EXPECT_THAT(storage.Names(), ::testing::IsEmpty());
}

TEST_F(ProtectedStorageTest, AFileInPlaceOfTheFolderIsRefused) {
  // The temporary stream closes at the end of this statement, so the file is on disk before the
  // storage is built.
  std::ofstream(root_) << "not a folder";
  EXPECT_THROW(Platform::FolderProtectedStorage storage(root_), Platform::IOException);
}

TEST(LocalDataFolder, CreatesItsFolderAndFindsThePerUserDefault) {
  Platform::FakeDataFolder temp;
  // Neither "a" nor "b" exists yet, so the folder must create the parents too.
  const fs::path root = temp.Path() / "a" / "b";
  Platform::LocalDataFolder folder(root, "kelvora");
  EXPECT_EQ(folder.Path(), root);
  EXPECT_TRUE(fs::is_directory(root));

  const char* savedXdg = std::getenv("XDG_DATA_HOME");
  // Copied now because the calls to setenv below may invalidate the pointer from getenv.
  // Afterwards savedXdg serves only to tell whether the variable was set.
  const std::string xdg = savedXdg ? savedXdg : "";
  ::setenv("XDG_DATA_HOME", "/data/xdg", 1);
  EXPECT_EQ(Platform::LocalDataFolder::DefaultRoot("Kelvora"), fs::path("/data/xdg/Kelvora"));
  ::unsetenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  // The fallback is checked only where HOME is an absolute path; elsewhere the test passes over
  // it.
  if (home != nullptr && home[0] == '/') {
    EXPECT_EQ(Platform::LocalDataFolder::DefaultRoot("Kelvora"), fs::path(home) / ".local/share/Kelvora");
  }
  // If the variable was not set at the start, the unsetenv above has already restored that state.
  if (savedXdg) ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);

  // As a folder name, an empty text or "." would mean the shared parent itself, ".." the level
  // above, and "a/b" a nested folder.
  for (const char* bad : {"", ".", "..", "a/b"}) {
    EXPECT_THROW((void)Platform::LocalDataFolder::DefaultRoot(bad), Platform::ArgumentException) << bad;
  }
}

// Which folders the app takes as its data folder. It deletes its saved files there (a new
// version, a fatal error), so it takes only a folder that is its own; any other is refused and
// left exactly as it was.
TEST(LocalDataFolder, TakesOnlyAFolderOfItsOwnAndLeavesOthersUntouched) {
  const std::string mark(Platform::DataFolder::MarkFile);
  struct Case {
    const char* name;
    // No entries means that the folder does not exist; an entry with an empty name creates it and
    // nothing more; a trailing slash makes a sub-folder instead of a file.
    std::vector<std::pair<std::string, std::string>> files;  // what the folder holds before
    bool adoptUnmarked;
    bool taken;
  };
  const std::vector<Case> cases{
      {"missing", {}, false, true},
      {"empty", {{"", ""}}, false, true},
      {"marked by the app, with its files", {{mark, "kelvora\n"}, {"lhm.data", "{}"}}, false, true},
      {"the user's files", {{"notes.txt", "mine"}}, false, false},
      {"only an empty sub-folder", {{"docs/", ""}}, false, false},
      {"marked by another app", {{mark, "other\n"}}, false, false},
      {"marked by another app, even adopting", {{mark, "other\n"}}, true, false},
      {"unmarked files, adopting (the per-user default)", {{"lhm.data", "{}"}}, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Platform::FakeDataFolder temp;
    const fs::path root = temp.Path() / "data";
    for (const auto& [name, text] : c.files) {
      fs::create_directories(root);
      if (name.empty()) continue;
      if (name.ends_with('/')) {
        fs::create_directories(root / name);
      } else {
        std::ofstream(root / name) << text;
      }
    }
    std::vector<std::string> before;
    if (fs::exists(root))
      for (const auto& entry : fs::recursive_directory_iterator(root)) before.push_back(entry.path().string());

    if (c.taken) {
      Platform::LocalDataFolder folder(root, "kelvora", c.adoptUnmarked);
      EXPECT_EQ(folder.Path(), root);
      std::ifstream in(root / mark);
      std::string owner;
      // getline drops the line break, so a mark of "kelvora\n" compares equal to the bare name.
      std::getline(in, owner);
      EXPECT_EQ(owner, "kelvora");
      for (const auto& [name, text] : c.files) {
        if (!name.empty() && name != mark) {
          EXPECT_TRUE(fs::exists(root / name)) << name;
        }
      }
    } else {
      // The inner handler checks the message and throws again, so that EXPECT_THROW still sees the
      // exception and its type.
      EXPECT_THROW(
          {
            try {
              Platform::LocalDataFolder folder(root, "kelvora", c.adoptUnmarked);
            } catch (const Platform::IOException& e) {
              EXPECT_EQ(std::string(e.what()),
                        "The folder \"" + root.string() +
                            "\" already holds files that kelvora did not make, so it is not used as the data folder "
                            "and nothing in it was touched; give a new or empty folder.");
              throw;
            }
          },
          Platform::IOException);
      std::vector<std::string> after;
      for (const auto& entry : fs::recursive_directory_iterator(root)) after.push_back(entry.path().string());
      // Equal listings mean that no mark was added and no entry removed. They show names only, so
      // the loop below compares the contents as well.
      EXPECT_EQ(after, before);
      for (const auto& [name, text] : c.files) {
        if (name.empty() || name.ends_with('/')) continue;
        std::ifstream in(root / name);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text) << name;
      }
    }
  }
}
