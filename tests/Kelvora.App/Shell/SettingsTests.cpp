/*
 * Checks how versions are parsed and compared, how delivered remote settings turn into the values
 * that Settings hands out, and how deployment values are read from a JSON file. A delivery takes
 * three steps in a fixed order: set the service's values, deliver them, then drain the main
 * thread's queue, since the getters show the old values until then. Settings is reached through
 * static calls, so values carry over from one delivery to the next within a test, and several
 * tests rely on that. Skipped keys are seen through the warnings in the log.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/Shell/Version.h"
#include "Platform/Async/MainThreadQueue.h"
#include "tests/Kelvora.App/AppTestSupport.h"

namespace Kelvora::App {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Values = Platform::FakeRemoteSettings::Values;
using Platform::RemoteValue;

// Parts are compared as numbers, so 1.9 is below 1.10 and 2.0 below 10.0, which a comparison of
// the text would get wrong. An absent part is below 0: 1.2 and 1.2.0 are different versions, and
// the shorter one is lower.
TEST(AppVersion, PartsCompareInOrderAndAnAbsentPartIsLowest) {
  struct Case {
    const char* lower;
    const char* higher;
  };
  for (const auto& c : std::vector<Case>{{"1.2", "1.2.0"},
                                         {"1.2.0", "1.2.0.0"},
                                         {"1.9", "1.10"},
                                         {"0.9", "1.0"},
                                         {"1.2.9", "1.3"},
                                         {"2.0", "10.0"}}) {
    EXPECT_LT(Version::Parse(c.lower), Version::Parse(c.higher)) << c.lower << " < " << c.higher;
  }
  EXPECT_EQ(Version::Parse("1.4.2").ToString(), "1.4.2");
  EXPECT_EQ(Version::Parse("1.4.2"), Version(1, 4, 2));
}

// A version has two to four parts, each made of digits only, with no sign and no blanks around it.
// The last text has the right form, but its second part does not fit a 32-bit number.
TEST(AppVersion, RejectsWhatIsNoVersion) {
  for (const char* text : {"", "1", "1.", ".1", "1..2", "a.b", "1.2.3.4.5", "-1.2", " 1.2", "1.2 ", "1.99999999999"})
    EXPECT_FALSE(Version::TryParse(text).has_value()) << '"' << text << '"';
  // TryParse answers with an empty optional, while Parse throws and quotes the text in its
  // message.
  try {
    (void)Version::Parse("x");
    FAIL();
  } catch (const Platform::FormatException& e) {
    EXPECT_STREQ(e.what(), "Version string \"x\" is not a valid version.");
  }
}

// Feeds Settings through a fake remote settings service. Tests call Deliver(), which initialises
// Settings first when needed; Plain() fills in the keys a test does not care about, so that the
// log shows only what the test is after.
class SettingsTest : public Testing::AppTest {
 protected:
  // Initialises Settings (a first application of the empty current values) and forgets its log.
  void Start() {
    // Runs once per test, so the log is cleared only before the first delivery. A test that checks
    // the warnings of a later delivery has to clear the log itself.
    if (started_) return;
    started_ = true;
    (void)Settings::MaintenanceActive();
    log.Clear();
  }
  void Deliver(Values values) {
    Start();
    services.remoteSettings->SetServiceValues(std::move(values));
    services.remoteSettings->Deliver(true);
    // Delivering only queues the new values; they are applied here, on the calling thread, before
    // Deliver returns.
    Platform::MainThreadQueue::Instance().Drain();
  }
  // Versions and links for the running platform, so only the case's own lines are logged.
  static Values Plain(Values extra) {
    // The two platform keys come first, ahead of the extra ones. As the first key for a platform
    // wins, a further LatestVersion key in extra does not replace the 1.0.
    Values values{{"LatestVersion-Android", std::string("1.0")}, {"MinVersion-Android", std::string("1.0")}};
    values.insert(values.end(), extra.begin(), extra.end());
    // A name gets a default only if extra has no key starting with it. Otherwise the default could
    // be chosen instead of the test's own key, or be reported as a duplicate.
    for (const char* name : {"BaseApiUrl", "S3IdentityPoolId", "S3PhotoBucket", "SystemImagesMember"}) {
      bool named = false;
      for (const auto& [key, value] : values) named = named || key.starts_with(name);
      if (!named)
        values.emplace_back(std::string(name) + "-1.0", std::string(name) == "SystemImagesMember"
                                                            ? RemoteValue(std::int64_t{7})
                                                            : RemoteValue(std::string("https://x.example")));
    }
    return values;
  }

 private:
  bool started_ = false;
};

// From the keys 1.0, 1.2 and 2.0, app 1.3 gets 1.2, the highest that is not above it. App 0.9 is
// below all three and gets the lowest, 1.0. App 1.2.0 also gets 1.2, since 1.2 counts as lower
// than 1.2.0.
TEST_F(SettingsTest, VersionedKeyIsTheHighestNotAboveTheAppElseTheLowest) {
  struct Case {
    const char* app;
    const char* expected;
  };
  for (const auto& c : std::vector<Case>{{"1.3", "https://v12.example"},
                                         {"0.9", "https://v10.example"},
                                         {"2.0", "https://v20.example"},
                                         {"1.2", "https://v12.example"},
                                         {"1.2.0", "https://v12.example"},
                                         {"9.9.9", "https://v20.example"}}) {
    // The app's version takes part in choosing the key, so it is set before the delivery.
    services.appEnvironment->SetVersion(c.app);
    // The service's order is not the version order.
    Deliver({{"BaseApiUrl-2.0", std::string("https://v20.example")},
             {"BaseApiUrl-1.0", std::string("https://v10.example")},
             {"BaseApiUrl-1.2", std::string("https://v12.example")},
             {"SystemImagesMember-1.0", std::int64_t{10}},
             {"SystemImagesMember-1.3", std::int64_t{13}}});
    EXPECT_EQ(Settings::BaseApiUrl(), c.expected) << "app " << c.app;
  }
  // A key equal to the app's version is taken, here for a number and not a text.
  services.appEnvironment->SetVersion("1.3");
  Deliver({{"SystemImagesMember-1.0", std::int64_t{10}}, {"SystemImagesMember-1.3", std::int64_t{13}}});
  EXPECT_EQ(Settings::SystemImagesMember(), 13);
}

// The minimum is checked first: an app below it needs the update even if no latest version is
// known. An app at or above the minimum is then measured against the latest, so 1.5 with a latest
// of 1.6 gives Available and 1.6 gives None. App 1.2 is below a minimum of 1.2.0, because the
// absent part is lowest.
TEST_F(SettingsTest, UpdateNeedFollowsTheMinimumThenTheLatestVersion) {
  struct Case {
    const char* app;
    const char* minimum;  // nullptr: no key
    const char* latest;
    UpdateNeed expected;
  };
  for (const auto& c : std::vector<Case>{{"1.4", "1.5", "1.6", UpdateNeed::Required},
                                         {"1.4", "1.5", nullptr, UpdateNeed::Required},
                                         {"1.5", "1.5", "1.6", UpdateNeed::Available},
                                         {"1.6", "1.5", "1.6", UpdateNeed::None},
                                         {"1.7", "1.5", "1.6", UpdateNeed::None},
                                         {"1.2", "1.2.0", "1.3", UpdateNeed::Required},
                                         {"1.4", nullptr, nullptr, UpdateNeed::None}}) {
    services.appEnvironment->SetVersion(c.app);
    Values values;
    if (c.minimum) values.emplace_back("MinVersion-Android", std::string(c.minimum));
    if (c.latest) values.emplace_back("LatestVersion-Android", std::string(c.latest));
    Deliver(values);
    EXPECT_EQ(Settings::UpdateNeed(), c.expected) << "app " << c.app;
    // Without a key for it, the latest version is the app's own.
    EXPECT_EQ(Settings::LatestVersion(), Version::Parse(c.latest ? c.latest : c.app));
  }
}

// Each broken key is skipped on its own, with one warning, in the order of the delivery.
// "BaseApiUrl-1.0-again" counts as version 1.0, because what follows the second dash takes no part
// in the version, and so it is a duplicate. The last warning comes after the keys were read: the
// only latest version for this platform had an unusable value.
TEST_F(SettingsTest, MalformedKeysAndValuesAreSkippedWithTheirWarnings) {
  services.appEnvironment->SetVersion("1.0");
  Deliver({{"NoDash", std::string("x")},
           {"BaseApiUrl-one", std::string("https://bad.example")},
           {"LatestVersion-Plan9", std::string("9.0")},
           {"LatestVersion-Android", std::string("latest")},
           {"MinVersion-Android", std::string("1.0")},
           {"BaseApiUrl-1.0", std::string("https://first.example")},
           {"BaseApiUrl-1.0-again", std::string("https://second.example")},
           {"S3IdentityPoolId-1.0", std::string("pool")},
           {"S3PhotoBucket-1.0", std::string("bucket")},
           {"SystemImagesMember-1.0", std::int64_t{5}}});
  EXPECT_THAT(log.Warnings(), ElementsAre("Key \"NoDash\" could not be split into key/version pair!",
                                          "Key \"BaseApiUrl-one\" version could not be parsed!",
                                          "Key \"LatestVersion-Plan9\" runtime platform could not be parsed!",
                                          "Key \"LatestVersion-Android\" value could not be parsed as a version!",
                                          "Key \"BaseApiUrl-1.0-again\" duplicates an earlier version!",
                                          "Latest version was not found!"));
  // The rest of the delivery still applies, and the first key of a version wins.
  EXPECT_EQ(Settings::BaseApiUrl(), "https://first.example");
  EXPECT_EQ(Settings::S3IdentityPoolId(), "pool");
  EXPECT_EQ(Settings::S3PhotoBucket(), "bucket");
  EXPECT_EQ(Settings::SystemImagesMember(), 5);
  // Falls back to the app's own version, since neither LatestVersion key could be used.
  EXPECT_EQ(Settings::LatestVersion(), Version::Parse("1.0"));
  // The delivery is reported as applied in spite of the skipped keys.
  EXPECT_THAT(log.Of(Platform::LogKind::Info), ElementsAre("Updated Settings"));
}

// A key may have a suffix after the platform's name and still counts for that platform, but only
// the first such key is used. The 9.0 for another platform is ignored, so it does not ask for an
// update here.
TEST_F(SettingsTest, TheFirstKeyForTheRunningPlatformWinsAndAnEmptyLinkCounts) {
  services.appEnvironment->SetVersion("1.0");
  Deliver(Plain({{"LatestVersion-IPhonePlayer", std::string("9.0")},
                 {"UpdateLink-Android", std::string("")},
                 {"UpdateLink-Android-store", std::string("https://store.example")},
                 {"LatestVersion-Android-b", std::string("1.5")},
                 {"LatestVersion-Android-c", std::string("1.9")}}));
  // The optional tells a link that was delivered from one that was not. The first key is present,
  // so the "-store" address after it is not used.
  EXPECT_EQ(Settings::UpdateLink(), std::optional<std::string>(""));
  EXPECT_EQ(Settings::UpdateNeed(), UpdateNeed::None);  // "LatestVersion-Android" 1.0 came first
  Deliver(Plain({}));
  EXPECT_EQ(Settings::UpdateLink(), std::nullopt);  // cleared by each delivery
}

// Unlike the update link, this value is not cleared by a delivery without its key. Maintenance
// ends only with an explicit false.
TEST_F(SettingsTest, MaintenanceKeepsItsLastValueWhenTheKeyGoes) {
  Deliver(Plain({{"MaintenanceActive", true}}));
  EXPECT_TRUE(Settings::MaintenanceActive());
  Deliver(Plain({}));
  EXPECT_TRUE(Settings::MaintenanceActive());
  Deliver(Plain({{"MaintenanceActive", false}}));
  EXPECT_FALSE(Settings::MaintenanceActive());
}

// The scheme is compared without regard to case, and plain http is accepted only for a loopback
// host. That host has to match as a whole: "127.0.0.1.evil.example" begins like the loopback
// address but names another machine. An address without a scheme is skipped too.
TEST_F(SettingsTest, ServiceAddressMustBeHttpsExceptOnThisMachine) {
  struct Case {
    const char* url;
    bool accepted;
  };
  for (const auto& c : std::vector<Case>{{"https://api.example/v1/", true},
                                         {"HTTPS://api.example", true},
                                         {"http://127.0.0.1:8080/", true},
                                         {"http://localhost:9000", true},
                                         {"http://[::1]:9000/x", true},
                                         {"http://api.example/", false},
                                         {"http://127.0.0.1.evil.example/", false},
                                         {"http://localhost.evil.example", false},
                                         {"ftp://api.example", false},
                                         {"api.example", false}}) {
    // A known good address goes in first, so a skipped one can be told by the old value staying in
    // place.
    Deliver(Plain({{"BaseApiUrl-1.0", std::string("https://kept.example")}}));
    log.Clear();
    Deliver(Plain({{"BaseApiUrl-1.0", std::string(c.url)}}));
    if (c.accepted) {
      EXPECT_EQ(Settings::BaseApiUrl(), c.url);
      EXPECT_THAT(log.Warnings(), IsEmpty()) << c.url;
    } else {
      EXPECT_EQ(Settings::BaseApiUrl(), "https://kept.example") << c.url;
      // This is the whole list of warnings: a skipped address does not also bring the one about an
      // empty version list.
      EXPECT_THAT(log.Warnings(), ElementsAre("Key \"BaseApiUrl-1.0\" is not an https address and was skipped!"));
    }
  }
}

TEST_F(SettingsTest, AVersionedNameWithoutKeysKeepsItsValue) {
  Deliver(Plain({{"S3PhotoBucket-1.0", std::string("photos-1")}}));
  log.Clear();
  Values values = Plain({});
  // Plain() adds a default for each of the four versioned names, so the bucket's key has to be
  // removed afterwards to get a delivery without it.
  std::erase_if(values, [](const auto& entry) { return entry.first.starts_with("S3PhotoBucket"); });
  Deliver(values);
  EXPECT_EQ(Settings::S3PhotoBucket(), "photos-1");
  // The name without keys is reported but does not reset the value or stop the delivery.
  EXPECT_THAT(log.Warnings(), ElementsAre("No key could be found because the version list was empty."));
}

// Initialising Settings already sets a time of last update, without forcing a refresh. Update()
// then asks the service exactly once and stamps the time itself: nothing is drained between the
// two clock readings, yet the stamp lies between them.
TEST_F(SettingsTest, UpdateForcesOneRefreshAndStampsLastUpdated) {
  Start();
  const auto first = Settings::LastUpdated();
  EXPECT_EQ(first.Kind(), Platform::DateTimeKind::Local);
  EXPECT_EQ(services.remoteSettings->ForceUpdateCount(), 0);
  const auto before = Platform::DateTime::Now();
  Settings::Update();
  const auto after = Platform::DateTime::Now();
  EXPECT_EQ(services.remoteSettings->ForceUpdateCount(), 1);
  EXPECT_GE(Settings::LastUpdated(), before);
  EXPECT_LE(Settings::LastUpdated(), after);
  EXPECT_GE(Settings::LastUpdated(), first);

  // The refreshed values arrive with the delivery the refresh brings.
  services.remoteSettings->SetServiceValues(Plain({{"MaintenanceActive", true}}));
  // Makes the fake service answer the next forced refresh with a delivery. That delivery still
  // waits in the main thread's queue, so maintenance stays false until the drain.
  services.remoteSettings->AnswerForceUpdate(true);
  Settings::Update();
  EXPECT_FALSE(Settings::MaintenanceActive());
  Platform::MainThreadQueue::Instance().Drain();
  EXPECT_TRUE(Settings::MaintenanceActive());
  EXPECT_EQ(services.remoteSettings->ForceUpdateCount(), 2);
}

TEST_F(SettingsTest, ConstantsOfMemberSearchesAndReasons) {
  // In SQL, joining with NULL gives NULL, so each name part is wrapped in COALESCE; otherwise one
  // missing part would lose the whole name.
  EXPECT_EQ(Settings::MemberNameColumns(),
            "COALESCE(mrm.firstName, '') || ' ' || COALESCE(mrm.lastName, '') || ' ' || "
            "COALESCE(mrm.orgName, '') || ' ' || COALESCE(mrm.nickname, '') || ' ' || COALESCE(mrm.formalName, '')");
  std::vector<std::string> columns;
  for (const auto& column : Settings::MemberSearchColumns()) columns.push_back(column.ToString());
  EXPECT_THAT(columns, ElementsAre("mrm.memberRoleID", "mrm.firstName", "mrm.lastName", "mrm.orgName", "mrm.roleName",
                                   "mrm.tagLine", "mrm.email", "mrm.memberPhotoID", "mrm.permissionsID",
                                   "mp3.photoAlbum", "mp3.num"));
  EXPECT_THAT(Settings::ReasonOptions(), ElementsAre("Business", "Personal", "Community"));
  EXPECT_EQ(Settings::Reasons.size(), Settings::ReasonOptions().size() + 1);
  EXPECT_EQ(Settings::SphereFile(), "sm2.cache");
}

// A load that fails clears the deployment values. This differs from the remote settings, where a
// bad or absent address leaves the earlier one in place.
TEST_F(SettingsTest, DeploymentValuesComeFromTheFileAndAreEmptyWithoutIt) {
  EXPECT_FALSE(Settings::LoadDeployment(DataPath() / "missing.json"));
  EXPECT_EQ(Settings::BotEmailSuffix(), "");
  EXPECT_EQ(Settings::SupportAddress(), "");
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before it is read.
  std::ofstream(DataPath() / "deployment.json")
      << R"({"BotEmailSuffix":"@bots.example","FeedbackAddress":"feedback@example.org",)"
      << R"("SupportAddress":"support@example.org","IntroVideoPath":"https://media.example/intro.mp4"})";
  EXPECT_TRUE(Settings::LoadDeployment(DataPath() / "deployment.json"));
  EXPECT_EQ(Settings::BotEmailSuffix(), "@bots.example");
  EXPECT_EQ(Settings::FeedbackAddress(), "feedback@example.org");
  EXPECT_EQ(Settings::SupportAddress(), "support@example.org");
  EXPECT_EQ(Settings::IntroVideoPath(), "https://media.example/intro.mp4");

  // A number where text is expected rejects the whole file. The feedback address from the good
  // file is gone afterwards, although this file does not mention it.
  std::ofstream(DataPath() / "bad.json") << R"({"SupportAddress": 5})";
  EXPECT_FALSE(Settings::LoadDeployment(DataPath() / "bad.json"));
  EXPECT_EQ(Settings::FeedbackAddress(), "");
  // The log is not cleared in this test, so the count shows that the missing file at the start
  // brought no warning.
  ASSERT_EQ(log.Warnings().size(), 1U);
  EXPECT_THAT(log.Warnings()[0], ::testing::StartsWith("Deployment file \""));
}

// The photo store's addresses carry its credentials and signed requests: https, or plain http
// to this machine only; any other address is skipped and the store's own address is used.
TEST_F(SettingsTest, DeploymentStoreAddressesAreHttpsOrLoopback) {
  struct Case {
    std::string endpoint;
    std::string identity;
    bool kept;
  };
  for (const auto& c : {Case{"http://127.0.0.1:4568", "http://localhost:4569/", true},
                        Case{"https://store.example", "https://identity.example/", true},
                        Case{"http://store.example:4568", "http://10.0.0.2:4569/", false},
                        Case{"ftp://127.0.0.1", "127.0.0.1:4569", false}}) {
    SCOPED_TRACE(c.endpoint);
    log.Clear();
    std::ofstream(DataPath() / "deployment.json")
        << R"({"SupportAddress":"support@example.org","S3Endpoint":")" << c.endpoint << R"(","S3IdentityEndpoint":")"
        << c.identity << R"("})";
    // A skipped address does not fail the load, and the support address from the same file is
    // still applied.
    EXPECT_TRUE(Settings::LoadDeployment(DataPath() / "deployment.json"));
    EXPECT_EQ(Settings::S3Endpoint(), c.kept ? c.endpoint : "");
    EXPECT_EQ(Settings::S3IdentityEndpoint(), c.kept ? c.identity : "");
    EXPECT_EQ(Settings::SupportAddress(), "support@example.org");
    // One warning for each of the two addresses, with the endpoint's first.
    ASSERT_EQ(log.Warnings().size(), c.kept ? 0U : 2U);
    if (!c.kept) {
      EXPECT_EQ(log.Warnings()[0], "Deployment value \"S3Endpoint\" is not an https address and was skipped!");
    }
  }
  EXPECT_FALSE(Settings::LoadDeployment(DataPath() / "missing.json"));
  EXPECT_EQ(Settings::S3Endpoint(), "");
}

// A reader on another thread sees one delivery's value or the next one's, never a torn value.
TEST_F(SettingsTest, ConcurrencyReaderThreadDuringDeliveries) {
  // The two addresses differ in both letters and length, so a read that mixed them would match
  // neither.
  const std::string a = "https://a.example/" + std::string(200, 'a');
  const std::string b = "https://b.example/" + std::string(300, 'b');
  Deliver(Plain({{"BaseApiUrl-1.0", a}}));
  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!done.load()) {
      // The value is copied once and then compared twice. Calling the getter for each comparison
      // could see two different deliveries and count a tear that did not happen.
      const auto url = Settings::BaseApiUrl();
      if (url != a && url != b) ++torn;
      (void)Settings::UpdateNeed();
      (void)Settings::LatestVersion();
      ++reads;
    }
  });
  // Starts with b because a is already in place, so each of the 200 deliveries changes the value
  // while the reader runs.
  for (int i = 0; i < 200; ++i) Deliver(Plain({{"BaseApiUrl-1.0", i % 2 == 0 ? b : a}}));
  while (reads.load() == 0) std::this_thread::yield();
  // The loop above waits for at least one read, so a count of zero cannot come from a reader that
  // never got to run.
  done = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0);
}

}  // namespace
}  // namespace Kelvora::App
