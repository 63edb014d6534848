/*
 * Exercises the saving, loading and clearing of app files against a real data folder. A value is
 * written inside a JSON envelope that names its type, and reading checks the envelope before it
 * fills the caller's variable. A missing file just gives the default, while an unreadable one also
 * wipes all saved files and the remembered sign-in. Other tests cover failed writes, names that
 * point outside the folder, the two clearing scopes and texture files. Results are judged by the
 * files on disk and by the exact log lines.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/Shell/FileUtils.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Media/Texture.h"
#include "Platform/Services/DataFolder.h"
#include "tests/Kelvora.App/AppTestSupport.h"

namespace Kelvora::App {

// A stored kind held by a shared pointer, to show the null argument error.
template <>
struct FileFormat<std::shared_ptr<int>> {
  static constexpr std::string_view Type = "Int";
  // Dereferences without a check, so a null pointer has to be refused before this is called.
  static std::string Write(const std::shared_ptr<int>& value) { return std::to_string(*value); }
  static std::shared_ptr<int> Read(std::string_view json) {
    return std::make_shared<int>(std::stoi(std::string(json)));
  }
};

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Reads the raw bytes around FileUtils, so the stored format is compared as it lies on disk.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  // The stream is a temporary that closes at the end of the statement, so the content is complete
  // before the next call reads it.
  std::ofstream(file, std::ios::binary) << text;
}

std::vector<std::string> FilesUnder(const fs::path& root) {
  std::vector<std::string> files;
  // The iterator does not follow folder links by default. A link to a folder counts as a
  // directory, so it is let through explicitly and listed like a file.
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (!entry.is_directory() || entry.is_symlink()) files.push_back(fs::relative(entry.path(), root).generic_string());
  // Directory order is unspecified; sorting lets the tests compare with a fixed list.
  std::sort(files.begin(), files.end());
  return files;
}

class FileUtilsTest : public Testing::AppTest {
 protected:
  // The saved state of a running app: top files, a photo and the remembered sign-in.
  void SaveAppState() {
    ASSERT_TRUE(FileUtils::Serialize(Settings::LastOpenedVersionFile, std::string("1.0")));
    ASSERT_TRUE(FileUtils::Serialize(Settings::LastHomeScreenFile, ScreenName::LCHome));
    WriteText(DataPath() / "dmf.cache", "{}");
    WriteText(DataPath() / "photos" / "1_2.jpg", "jpeg");
    const std::string record = "{}";
    services.protectedStorage->Write(std::string(Settings::CredentialsFile),
                                     std::vector<std::uint8_t>(record.begin(), record.end()));
  }
  [[nodiscard]] bool HasCredentials() const {
    return services.protectedStorage->Exists(std::string(Settings::CredentialsFile));
  }
};

TEST_F(FileUtilsTest, ValuesRoundTripExactlyInTheirEnvelope) {
  // Covers what a JSON string has to escape or carry over: quotes, a backslash, a line break and
  // non-ASCII letters.
  const std::string text = "Grüße \"quoted\" \\ line\nbreak";
  ASSERT_TRUE(FileUtils::Serialize("text.data", text));
  std::string readText;
  ASSERT_TRUE(FileUtils::Deserialize("text.data", readText));
  EXPECT_EQ(readText, text);

  for (auto screen : {ScreenName::CloseApplication, ScreenName::MyProfile, ScreenName::LWProjectNeed}) {
    ASSERT_TRUE(FileUtils::Serialize(Settings::LastHomeScreenFile, screen));
    ScreenName readScreen{};
    ASSERT_TRUE(FileUtils::Deserialize(Settings::LastHomeScreenFile, readScreen));
    EXPECT_EQ(readScreen, screen);
  }
  ASSERT_TRUE(FileUtils::Serialize(Settings::LastHomeScreenFile, ScreenName::MyProfile));
  // A screen is stored as its number, 10 for MyProfile. Renumbering the enum would therefore
  // change what existing files mean.
  EXPECT_EQ(ReadText(DataPath() / "lhm.data"), R"({"type":"ScreenName","value":10})");

  const Platform::DateTime opened(2026, 12, 25, 15, 4, 5, 123, Platform::DateTimeKind::Local);
  // The seven added ticks would be lost if the time were stored rounded, so the exact tick count
  // has to survive. The kind is stored too, since ticks alone do not say whether the time is
  // local.
  ASSERT_TRUE(FileUtils::Serialize(Settings::LastOpenedTimeFile, opened.AddTicks(7)));
  Platform::DateTime readTime;
  ASSERT_TRUE(FileUtils::Deserialize(Settings::LastOpenedTimeFile, readTime));
  EXPECT_EQ(readTime.Ticks(), opened.Ticks() + 7);
  EXPECT_EQ(readTime.Kind(), Platform::DateTimeKind::Local);
  EXPECT_EQ(ReadText(DataPath() / "lopnt.data"),
            R"({"type":"DateTime","value":{"ticks":)" + std::to_string(opened.Ticks() + 7) + R"(,"kind":"Local"}})");
  EXPECT_THAT(log.Lines(), IsEmpty());
}

TEST_F(FileUtilsTest, AMissingFileIsTheDefaultAndTouchesNothing) {
  SaveAppState();
  fs::remove(DataPath() / "lhm.data");
  // Starts on a value other than the default, to show that a failed read overwrites the caller's
  // variable and does not leave it as it was.
  ScreenName screen = ScreenName::LWHome;
  EXPECT_FALSE(FileUtils::Deserialize(Settings::LastHomeScreenFile, screen));
  EXPECT_EQ(screen, ScreenName::CloseApplication);
  EXPECT_THAT(log.Lines(), IsEmpty());
  // Only the removed lhm.data is absent. A first start has no such file, so its absence must not
  // trigger the wipe that bad content does.
  EXPECT_THAT(FilesUnder(DataPath()), ElementsAre("dmf.cache", "lopnv.data", "photos/1_2.jpg"));
  EXPECT_TRUE(HasCredentials());
}

TEST_F(FileUtilsTest, TextInTheHomeScreenFileWipesEverySavedFile) {
  SaveAppState();
  // Writing does not tie a file name to a type, so this succeeds. The mismatch shows up on
  // reading, when the envelope says String and the caller asks for ScreenName.
  ASSERT_TRUE(FileUtils::Serialize(Settings::LastHomeScreenFile, std::string("LCHome")));
  ScreenName screen = ScreenName::LWHome;
  EXPECT_FALSE(FileUtils::Deserialize(Settings::LastHomeScreenFile, screen));
  EXPECT_EQ(screen, ScreenName::CloseApplication);
  EXPECT_THAT(log.Warnings(), ElementsAre("Exception while deserializing \"" + (DataPath() / "lhm.data").string() +
                                          "\" to type ScreenName: The file holds a String, not a ScreenName."));
  EXPECT_THAT(FilesUnder(DataPath()), IsEmpty());
  EXPECT_TRUE(fs::is_directory(DataPath() / "photos"));  // folders stay
  EXPECT_FALSE(HasCredentials());
}

TEST_F(FileUtilsTest, UnreadableContentIsRefusedAndResetsTheState) {
  // In order: numbers that are no screen, a quoted number, a fraction, an extra member, a stray
  // closing brace, a missing value, the two members swapped, a bare number, an empty file and
  // binary data. The reader accepts one exact shape, so any new field in the envelope would make
  // older readers wipe the state.
  for (const char* content :
       {R"({"type":"ScreenName","value":40})", R"({"type":"ScreenName","value":-1})",
        R"({"type":"ScreenName","value":"10"})", R"({"type":"ScreenName","value":10.5})",
        R"({"type":"ScreenName","value":10,"extra":1})", R"({"type":"ScreenName","value":10}})",
        R"({"type":"ScreenName"})", R"({"value":10,"type":"ScreenName"})", "10", "", "\x01\x02binary"}) {
    // Saved afresh in each pass, because the refusal in the pass before has emptied the folder.
    // Otherwise the check for an empty folder would prove little.
    SaveAppState();
    log.Clear();
    WriteText(DataPath() / "lhm.data", content);
    ScreenName screen{};
    EXPECT_FALSE(FileUtils::Deserialize(Settings::LastHomeScreenFile, screen)) << content;
    EXPECT_EQ(log.Warnings().size(), 1U) << content;
    EXPECT_THAT(FilesUnder(DataPath()), IsEmpty()) << content;
  }
  // Spaces and line breaks around the envelope's parts are fine.
  WriteText(DataPath() / "lhm.data", "{ \"type\" : \"ScreenName\" ,\n \"value\" : 13 }\n");
  ScreenName screen{};
  EXPECT_TRUE(FileUtils::Deserialize(Settings::LastHomeScreenFile, screen));
  EXPECT_EQ(screen, ScreenName::LCHome);
}

TEST_F(FileUtilsTest, WritesCreateSubFoldersAndBackslashesAreSeparators) {
  // The same file is written with backslashes, read with slashes and deleted with backslashes, so
  // both spellings must lead to one path.
  ASSERT_TRUE(FileUtils::Serialize("graphs\\deep\\sphere.data", std::string("g")));
  EXPECT_TRUE(fs::is_regular_file(DataPath() / "graphs" / "deep" / "sphere.data"));
  std::string text;
  ASSERT_TRUE(FileUtils::Deserialize("graphs/deep/sphere.data", text));
  EXPECT_EQ(text, "g");
  FileUtils::DeleteFile("graphs\\deep\\sphere.data");
  EXPECT_FALSE(fs::exists(DataPath() / "graphs" / "deep" / "sphere.data"));
  // A null value is a caller's mistake and throws, unlike a failed write, which returns false and
  // logs.
  EXPECT_THROW(FileUtils::Serialize("int.data", std::shared_ptr<int>()), Platform::ArgumentNullException);
}

// The new content goes to a temporary file that is renamed over the old one at the end. The hook
// throws just before that rename, so the old version 1.0 must still be readable and the temporary
// file must be gone.
TEST_F(FileUtilsTest, AFailureBeforeTheRenameLeavesTheOldFileReadable) {
  ASSERT_TRUE(FileUtils::Serialize(Settings::LastOpenedVersionFile, std::string("1.0")));
  const auto path = (DataPath() / "lopnv.data").string();
  FileUtils::SetBeforeRenameHook([](const fs::path&) { throw Platform::IOException("disk full"); });
  EXPECT_FALSE(FileUtils::Serialize(Settings::LastOpenedVersionFile, std::string("2.0")));
  // A failure that is not an I/O error is logged as an error, not a warning, and under the general
  // word "Exception".
  FileUtils::SetBeforeRenameHook([](const fs::path&) { throw std::logic_error("encoder broke"); });
  EXPECT_FALSE(FileUtils::Serialize(Settings::LastOpenedVersionFile, std::string("3.0")));
  // The hook is static, so leaving it set would make later writes fail, in other tests too.
  FileUtils::SetBeforeRenameHook(nullptr);

  EXPECT_THAT(log.Warnings(), ElementsAre("IOException while serializing \"" + path + "\": disk full"));
  EXPECT_THAT(log.Errors(), ElementsAre("Exception while serializing \"" + path + "\": encoder broke"));
  std::string version;
  ASSERT_TRUE(FileUtils::Deserialize(Settings::LastOpenedVersionFile, version));
  EXPECT_EQ(version, "1.0");
  EXPECT_THAT(FilesUnder(DataPath()), ElementsAre("lopnv.data"));  // no temporary file left
}

TEST_F(FileUtilsTest, NamesThatLeaveTheDataFolderAreRefused) {
  // The outside folder's path begins with the data folder's full path, so a check that only
  // compared the text prefix would take it for a place inside.
  const fs::path outside = DataPath().parent_path() / (DataPath().filename().string() + "-outside");
  fs::create_directories(outside);
  WriteText(outside / "x.data", R"({"type":"String","value":"outside"})");
  fs::create_directory_symlink(outside, DataPath() / "link");
  // Covers parent steps with either separator, a path that climbs out after going down, an
  // absolute path, a way through the link, the link itself and the empty name. The link has to
  // last through the loop, which also shows that a refused read does not wipe the folder as bad
  // content would.
  for (const std::string name :
       {"../x.data", "..\\x.data", "a/../../x.data", "/tmp/x.data", "link/x.data", "link", ""}) {
    log.Clear();
    EXPECT_FALSE(FileUtils::Serialize(name, std::string("in"))) << name;
    std::string text;
    EXPECT_FALSE(FileUtils::Deserialize(name, text)) << name;
    FileUtils::DeleteFile(name);
    // One warning each for the write, the read and the delete.
    EXPECT_THAT(log.Warnings(), ElementsAre("File name \"" + name + "\" was refused: it leaves the data folder.",
                                            "File name \"" + name + "\" was refused: it leaves the data folder.",
                                            "File name \"" + name + "\" was refused: it leaves the data folder."))
        << name;
  }
  EXPECT_EQ(ReadText(outside / "x.data"), R"({"type":"String","value":"outside"})");

  // Clearing removes the link itself, never what it points to.
  FileUtils::ClearSaveFiles(ClearScope::AllFolders);
  // symlink_status looks at the link itself; a plain exists on the path would follow it to the
  // target.
  EXPECT_FALSE(fs::exists(fs::symlink_status(DataPath() / "link")));
  EXPECT_TRUE(fs::exists(outside / "x.data"));
  // This folder lies beside the data folder, not in it, so the test removes it itself.
  fs::remove_all(outside);
}

TEST_F(FileUtilsTest, TopFolderClearingKeepsPhotosAndTheRememberedSignIn) {
  SaveAppState();
  const std::string mark(Platform::DataFolder::MarkFile);
  WriteText(DataPath() / mark, "kelvora\n");
  FileUtils::ClearSaveFiles(ClearScope::TopFolder);
  // Gone are lopnv.data, lhm.data and dmf.cache, the files directly in the folder. The mark lies
  // there too but is spared.
  EXPECT_THAT(FilesUnder(DataPath()), ElementsAre(mark, "photos/1_2.jpg"));
  EXPECT_TRUE(HasCredentials());
  // The folder's mark is no saved file: the folder stays the app's.
  FileUtils::ClearSaveFiles(ClearScope::AllFolders);
  EXPECT_THAT(FilesUnder(DataPath()), ElementsAre(mark));
  EXPECT_TRUE(fs::is_directory(DataPath() / "photos"));
  EXPECT_FALSE(HasCredentials());
  EXPECT_THAT(log.Lines(), IsEmpty());
}

TEST_F(FileUtilsTest, TexturesByExactExtension) {
  Platform::Texture texture(3, 2);
  // Sets the last pixel of a 3 by 2 image, so a swapped width and height or a flipped row would
  // put the colour elsewhere. Only the PNG is read back for its colour, because JPEG does not keep
  // exact values.
  texture.SetPixel(2, 1, {10, 20, 30, 255});
  EXPECT_TRUE(FileUtils::SaveTextureToFile(DataPath() / "photos" / "a.png", texture));
  std::shared_ptr<Platform::Texture> loaded;
  ASSERT_TRUE(FileUtils::TryLoadTextureFromFile(DataPath() / "photos" / "a.png", loaded));
  EXPECT_EQ(loaded->Width(), 3);
  EXPECT_EQ(loaded->Height(), 2);
  EXPECT_EQ(loaded->GetPixel(2, 1).r, 10);
  EXPECT_TRUE(FileUtils::SaveTextureToFile(DataPath() / "photos" / "a.jpg", texture));

  // Caught by hand because both the message and the parameter name are checked. The extension
  // match respects case, so ".JPG" is unknown although ".jpg" was accepted above.
  try {
    (void)FileUtils::SaveTextureToFile(DataPath() / "upper" / "b.JPG", texture);
    FAIL();
  } catch (const Platform::ArgumentException& e) {
    EXPECT_EQ(e.Message(), "Unknown file extension.");
    EXPECT_EQ(e.ParamName(), "filePath");
  }
  // The extension is checked before any folder is created, so a refused save leaves nothing
  // behind.
  EXPECT_FALSE(fs::exists(DataPath() / "upper"));

  EXPECT_FALSE(FileUtils::TryLoadTextureFromFile(DataPath() / "photos" / "missing.png", loaded));
  EXPECT_EQ(loaded, nullptr);
  WriteText(DataPath() / "photos" / "bad.png", "not an image");
  // The load before this one left a null pointer, so a real texture is put in first. The null
  // afterwards then proves that a failed decode clears it.
  loaded = std::make_shared<Platform::Texture>(1, 1);
  EXPECT_FALSE(FileUtils::TryLoadTextureFromFile(DataPath() / "photos" / "bad.png", loaded));
  EXPECT_EQ(loaded, nullptr);
  // The decoder's own warning comes first.
  EXPECT_THAT(log.Warnings().back(),
              ::testing::StartsWith("Exception while reading " + (DataPath() / "photos" / "bad.png").string() + ": "));
}

}  // namespace
}  // namespace Kelvora::App
