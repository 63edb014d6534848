/*
 * Saves, loads, checks and clears one remembered member record through the static Credentials
 * calls, with a protected storage and a log that the fixture's base supplies. A record gets in
 * either through Save or as raw text, and the tests then look at the loaded object, at the storage
 * and at the logged lines. A failed load must leave the passed object reset, so the tests fill
 * that object first and check its values afterwards. The log checks depend on a marker inside the
 * hash, which a substring search can find.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Kelvora.App/Data/Credentials.h"
#include "Kelvora.App/Shell/FileUtils.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.Client/Tables/DbMemberData.h"
#include "tests/Kelvora.App/AppTestSupport.h"

namespace Kelvora::App::Data {
namespace {

namespace fs = std::filesystem;
using Client::DbStatusMasterKeys;
using Client::Tables::DbMemberData;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

const std::string kName = "security\\crd.data";
// The text after the last dollar sign is the marker that ExpectNoSecretLogged searches for. A hash
// without it would let that check pass whatever was logged.
const std::string kHash = "pbkdf2$600000$c2FsdA==$SECRETHASHVALUE";

// The row id is what comes back as Member: a saved Account(42, kHash) loads with Member 42.
std::shared_ptr<DbMemberData> Account(std::int64_t member, const std::string& hash) {
  auto account = DbMemberData::Create(DbStatusMasterKeys::Active);
  account->SetRowID(member);
  account->SetPasswordHash(hash);
  return account;
}

class CredentialsTest : public Testing::AppTest {
 protected:
  // Goes around Credentials::Save, so a test can store text that Save would not write. The bytes
  // are copied one for one, without a terminator.
  void StoreRecord(const std::string& text) {
    services.protectedStorage->Write(kName, std::vector<std::uint8_t>(text.begin(), text.end()));
  }
  // Looks at the lines held at the moment of the call, so it belongs after the operation under
  // test and before the next Clear.
  void ExpectNoSecretLogged() {
    for (const auto& line : log.Lines()) EXPECT_THAT(line, Not(HasSubstr("SECRETHASH")));
  }
};

TEST_F(CredentialsTest, RemembersTheMemberOnlyInProtectedStorage) {
  const auto account = Account(42, kHash);
  ASSERT_TRUE(Credentials::Save(*account));
  EXPECT_THAT(services.protectedStorage->Names(), ElementsAre(kName));
  // An empty data folder shows that Save left no second copy there as a plain file.
  EXPECT_TRUE(fs::is_empty(DataPath()));

  Credentials saved;
  ASSERT_TRUE(Credentials::LoadSaved(saved));
  EXPECT_EQ(saved.Member, 42);
  EXPECT_EQ(saved.passwordHash, kHash);
  EXPECT_TRUE(saved.Check(*account));

  // Another member, a changed password, a hash differing only in case or length, an unsaved row.
  EXPECT_FALSE(saved.Check(*Account(43, kHash)));
  EXPECT_FALSE(saved.Check(*Account(42, kHash + "x")));
  EXPECT_FALSE(saved.Check(*Account(42, "pbkdf2$600000$c2FsdA==$secrethashvalue")));
  EXPECT_FALSE(saved.Check(*Account(42, "")));
  EXPECT_FALSE(saved.Check(*DbMemberData::Create(DbStatusMasterKeys::Active)));

  // A new record replaces the old one.
  ASSERT_TRUE(Credentials::Save(*Account(7, "other")));
  // The object still holds member 42 from the first load, so 7 proves that a load overwrites it.
  ASSERT_TRUE(Credentials::LoadSaved(saved));
  EXPECT_EQ(saved.Member, 7);

  Credentials::ClearSaved();
  // The object holds 7 and "other" here. A load that finds no record must still reset both values,
  // and the empty log below shows that a missing record is not worth a warning.
  EXPECT_FALSE(Credentials::LoadSaved(saved));
  EXPECT_EQ(saved.Member, 0);
  EXPECT_EQ(saved.passwordHash, "");
  EXPECT_THAT(log.Lines(), IsEmpty());
}

TEST_F(CredentialsTest, TheRecordFollowsTheClearingRules) {
  ASSERT_TRUE(Credentials::Save(*Account(42, kHash)));
  // The record lies outside the data folder but still obeys the scopes: clearing the top folder
  // keeps it, clearing all folders removes it.
  FileUtils::ClearSaveFiles(ClearScope::TopFolder);
  Credentials saved;
  EXPECT_TRUE(Credentials::LoadSaved(saved));
  FileUtils::ClearSaveFiles(ClearScope::AllFolders);
  EXPECT_FALSE(Credentials::LoadSaved(saved));
}

TEST_F(CredentialsTest, AnUnreadableRecordResetsTheStateWithoutShowingIt) {
  // In order: a member given as text instead of a number, another type name, both closing braces
  // missing, no passwordHash, and a bare hash that is not JSON.
  for (const std::string& record :
       {std::string(R"({"type":"Credentials","value":{"member":"42","passwordHash":")") + kHash + "\"}}",
        std::string(R"({"type":"String","value":")") + kHash + "\"}",
        std::string(R"({"type":"Credentials","value":{"member":42,"passwordHash":")") + kHash + "\"",
        std::string(R"({"type":"Credentials","value":{"member":42}})"), kHash}) {
    log.Clear();
    // Written again in each round, so the data folder has content before the load that is expected
    // to leave no lhm.data behind.
    ASSERT_TRUE(FileUtils::Serialize(Settings::LastHomeScreenFile, ScreenName::LCHome));
    StoreRecord(record);
    Credentials saved;
    // A value other than zero, so the 0 expected below can come only from the reset.
    saved.Member = 5;
    EXPECT_FALSE(Credentials::LoadSaved(saved)) << record;
    EXPECT_EQ(saved.Member, 0);
    ASSERT_EQ(log.Warnings().size(), 1U) << record;
    // Just the beginning is fixed, as the rest comes from the particular failure.
    // ExpectNoSecretLogged covers that rest.
    EXPECT_THAT(log.Warnings()[0],
                ::testing::StartsWith("Exception while deserializing \"security\\crd.data\" to type Credentials: "));
    EXPECT_FALSE(services.protectedStorage->Exists(kName));
    EXPECT_FALSE(fs::exists(DataPath() / "lhm.data"));
    ExpectNoSecretLogged();
  }
}

TEST_F(CredentialsTest, StorageFailuresAreWarningsAndNothingSecretIsLogged) {
  services.protectedStorage->FailNextCall("disk full");
  EXPECT_FALSE(Credentials::Save(*Account(42, kHash)));
  EXPECT_THAT(log.Warnings(), ElementsAre("IOException while serializing \"security\\crd.data\": disk full"));

  // The simulated failure is used up by one call, so this Save works without any reset.
  ASSERT_TRUE(Credentials::Save(*Account(42, kHash)));
  services.protectedStorage->FailNextCall("device locked");
  Credentials::ClearSaved();
  // Index 1, because the warning of the failed Save is still at index 0. ClearSaved's result is
  // not looked at here, so the warning and the surviving record are what show that the delete
  // failed.
  EXPECT_THAT(log.Warnings()[1], "Exception while deleting security\\crd.data: device locked");
  EXPECT_TRUE(services.protectedStorage->Exists(kName));

  // A row without a key is no input/output failure: an error, and nothing stored.
  log.Clear();
  EXPECT_FALSE(Credentials::Save(*DbMemberData::Create(DbStatusMasterKeys::Active)));
  EXPECT_EQ(log.Errors().size(), 1U);
  EXPECT_THAT(log.Warnings(), IsEmpty());
  ExpectNoSecretLogged();
}

}  // namespace
}  // namespace Kelvora::App::Data
