/*
 * Drives the fatal error handler from a log entry or an unawaited failure to the message popup and
 * the quit, inside an app started on test services. Log writes go in, frames are stepped until a
 * popup exists, and the tests then read the e-mail sent, the text on screen and the files on disk.
 * Online, the report has gone out and the saved files are cleared by the time the popup shows;
 * offline, neither happens. The app quits once the popup's Close is tapped, not before. Two tests
 * skip this path and call IsFatal, KindName and Redact directly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "Kelvora.App/Shell/FatalErrorHandler.h"
#include "Kelvora.App/Shell/FileUtils.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/Popups/MessagePopupScript.h"
#include "Kelvora.Client/DbRow.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Platform/Async/MainThreadQueue.h"
#include "Platform/Async/UnhandledFailures.h"
#include "Platform/Engine/Time.h"
#include "tests/Kelvora.App/StartTestSupport.h"
#include "tests/Kelvora.App/UI/TapSupport.h"

namespace Kelvora::App::Testing {
namespace {

using Platform::LogKind;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The opening lines of the reports that are compared in full. They depend on the constructor
// below: 15:04:05 UTC in a zone with offset zero prints as 3:04:05 PM, so a change to the clock or
// the zone must be matched here.
constexpr const char* kAppInfo =
    "Timestamp: 12/25/2026 3:04:05 PM\n"
    "Platform: Android\n"
    "Version: 1.0.0\n"
    "Screen: CloseApplication\n";

class FatalError : public StartTest {
 protected:
  FatalError() {
    Platform::Time::SetLocalZone(Platform::TimeSpan(0));
    Platform::Time::SetWallClock(Platform::DateTime(2026, 12, 25, 15, 4, 5, Platform::DateTimeKind::Utc));
  }
  // The zone override is static state that outlives the fixture, so it is lifted here for the
  // tests that follow.
  ~FatalError() override { Platform::Time::SetLocalZone(std::nullopt); }

  // Started with the data managers; Ann Lee signed in.
  void StartSignedIn() {
    auto role = Client::DbRow::Create<Client::Tables::DbMemberRoleMaster>(Client::DbStatusMasterKeys::Active);
    role->SetFirstName("Ann");
    role->SetLastName("Lee");
    role->SetEmail("ann@lee.test");
    // The role must be in the fake member manager before Start runs, so that the app comes up with
    // a member already signed in.
    factory->members->current = role;
    Start();
  }
  // Saved files in the top folder and below, and the remembered sign-in.
  void SaveFiles() {
    // Setting the last home screen is what writes lhm.data, the first file FilesIntact looks for.
    app()->SetLastHomeScreen(ScreenName::LCHome);
    FileUtils::Serialize("dm1.cache", std::string("rows"));
    FileUtils::Serialize("photos/4201.data", std::string("photo"));
    const std::vector<std::uint8_t> record{1, 2, 3};
    services.protectedStorage->Write(std::string(Settings::CredentialsFile), record);
  }
  // True only if all four items survive. A false result does not tell which one is gone, so the
  // clearing test checks each path separately instead of negating this.
  [[nodiscard]] bool FilesIntact() const {
    return std::filesystem::exists(DataPath() / "lhm.data") && std::filesystem::exists(DataPath() / "dm1.cache") &&
           std::filesystem::exists(DataPath() / "photos/4201.data") &&
           services.protectedStorage->Exists(std::string(Settings::CredentialsFile));
  }
  // Counts the popup components in the scene. A count above one would mean that an error was
  // handled twice.
  [[nodiscard]] static std::size_t Popups() {
    return Platform::SceneManager::FindComponents<UI::Popups::MessagePopupScript>().size();
  }
  // Frames until the handling's message is shown.
  void UntilShown() {
    // The handling finishes over later frames, not inside the log call, so popup texts and sent
    // reports are read only after this wait.
    driver.RunUntil([] { return Popups() > 0; });
  }
  // Needs a popup on screen. The count must be 0 before the tap and exactly 1 after it, which
  // proves both that the message holds the app open and that closing it quits once.
  void CloseAndExpectQuit() {
    EXPECT_EQ(services.appEnvironment->QuitCount(), 0);
    EXPECT_TRUE(TapOn(driver, "MessagePopup/Close"));
    driver.RunUntil([&] { return services.appEnvironment->QuitCount() > 0; });
    EXPECT_EQ(services.appEnvironment->QuitCount(), 1);
  }
  [[nodiscard]] std::string Shown() { return driver.ReadText("MessagePopup/Message"); }
};

// An e-mail manager whose sending fails with the given failure.
class FailingEmails final : public IEmailManager {
 public:
  explicit FailingEmails(std::exception_ptr failure) : failure_(std::move(failure)) {}
  // The message is recorded before the failure is returned, so a test can still compare the report
  // that was not delivered. The failure arrives through the task, not as a throw from the call
  // itself.
  Platform::Task<> SendErrorEmail(std::string message) override {
    sent.push_back(std::move(message));
    return Platform::Task<>::FromException(failure_);
  }
  Platform::Task<> SendMeetingEmail(std::shared_ptr<Data::MeetConnection>, RolePtr) override {
    return Platform::Task<>::FromException(failure_);
  }
  Platform::Task<> SendPasswordRecovery(std::string, std::string, RolePtr) override {
    return Platform::Task<>::FromException(failure_);
  }
  Platform::Task<> SendConnectionEmail(ConnectionPtr, RolePtr, std::optional<std::vector<std::string>>) override {
    return Platform::Task<>::FromException(failure_);
  }
  Platform::Task<> SendInviteEmail(ConnectionPtr, RolePtr, std::string) override {
    return Platform::Task<>::FromException(failure_);
  }
  bool IsValidAddress(const std::string&) const override { return false; }
  bool TryParseAddress(const std::string&, std::optional<Data::MailAddress>&) const override { return false; }
  bool TryExtractAddress(const std::string&, std::string&, std::string&) const override { return false; }
  std::vector<std::string> sent;

 private:
  std::exception_ptr failure_;
};

// Supplies the failing e-mail manager and a real popup manager, which the error message needs to
// appear. The data managers' methods complete at once without creating anything, so the member
// slot would stay empty even if start-up got as far as calling them.
class FailingFactory final : public IManagerFactory {
 public:
  explicit FailingFactory(std::shared_ptr<IEmailManager> emails) : emails_(std::move(emails)) {}
  std::shared_ptr<IPopupManager> CreatePopupManager() override { return std::make_shared<AppManager::PopupManager>(); }
  std::shared_ptr<IEmailManager> CreateEmailManager() override { return emails_; }
  Platform::Task<> CreateDatabaseManager() override { return Platform::Task<>::CompletedTask(); }
  Platform::Task<> CreateMemberManager() override { return Platform::Task<>::CompletedTask(); }
  Platform::Task<> CreatePhotoManager(std::shared_ptr<Platform::GameObject>) override {
    return Platform::Task<>::CompletedTask();
  }
  Platform::Task<> CreateSphereManager() override { return Platform::Task<>::CompletedTask(); }
  Platform::Task<> CreateProjectManager() override { return Platform::Task<>::CompletedTask(); }

 private:
  std::shared_ptr<IEmailManager> emails_;
};

// Four harmless entries come first and must leave no trace after three frames. Then two exceptions
// arrive back to back, before any frame runs: the first one sets ShownError and owns the report,
// and the second and the later error are dropped.
TEST_F(FatalError, WarningsAndIgnoredErrorsPassThenTheFirstExceptionActsAndOnlyOnce) {
  StartSignedIn();
  Platform::Log::Warning("low disk");
  Platform::Log::Info("hello");
  // Both errors contain a text that the handler ignores for the Error kind: "video decode shader
  // pass" and "<RI.Hid>". Any other error text would start the handling here.
  Platform::Log::Error("Failed video decode shader pass 3");
  Platform::Log::Error("Input <RI.Hid> device lost");
  driver.Step(3);
  EXPECT_FALSE(app()->ShownError());
  EXPECT_THAT(factory->emails->ErrorReports(), IsEmpty());
  EXPECT_EQ(Popups(), 0u);

  Platform::Log::Write(LogKind::Exception, "InvalidOperationException: first", "at Canvas/List (Update)");
  Platform::Log::Write(LogKind::Exception, "InvalidOperationException: second", "at Canvas/List (Update)");
  EXPECT_TRUE(app()->ShownError());
  UntilShown();
  Platform::Log::Error("after the message");
  driver.Step(3);
  ASSERT_EQ(factory->emails->ErrorReports().size(), 1u);
  EXPECT_THAT(factory->emails->ErrorReports()[0], HasSubstr("Details: InvalidOperationException: first\n"));
  EXPECT_EQ(Popups(), 1u);
}

TEST_F(FatalError, WhichKindsAreFatalAndTheirReportNames) {
  struct Case {
    LogKind kind;
    const char* text;
    bool fatal;
    const char* name;
  };
  // The ignored texts excuse only the Error kind: the same words are fatal as an exception or an
  // assertion. The match respects case, so the upper-case shader text is fatal. Warnings and infos
  // are never fatal, whatever they say. Note the report names "Assert" for Assertion and "Log" for
  // Info.
  for (const auto& c : std::vector<Case>{{LogKind::Exception, "video decode shader pass", true, "Exception"},
                                         {LogKind::Assertion, "<RI.Hid>", true, "Assert"},
                                         {LogKind::Error, "disk full", true, "Error"},
                                         {LogKind::Error, "VIDEO DECODE SHADER PASS", true, "Error"},
                                         {LogKind::Error, "<RI.Hid>", false, "Error"},
                                         {LogKind::Warning, "disk full", false, "Warning"},
                                         {LogKind::Info, "disk full", false, "Log"}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FatalErrorHandler::IsFatal(c.kind, c.text), c.fatal);
    EXPECT_EQ(FatalErrorHandler::KindName(c.kind), c.name);
  }
}

// Without a connection no report can leave the device, so the saved files are kept as well. They
// are checked again after the quit, since closing the popup must not clear them either.
TEST_F(FatalError, OfflineItOnlySaysSoAndQuitsAfterTheClose) {
  StartSignedIn();
  SaveFiles();
  services.appEnvironment->SetReachability(Platform::NetworkReachability::NotReachable);
  Platform::Log::Error("boom");
  UntilShown();
  EXPECT_EQ(driver.ReadText("MessagePopup/Title"), "No Connection");
  EXPECT_EQ(Shown(), "Unable to connect to the internet. The application will now close.");
  EXPECT_THAT(factory->emails->ErrorReports(), IsEmpty());
  EXPECT_TRUE(FilesIntact());
  CloseAndExpectQuit();
  EXPECT_TRUE(FilesIntact());
}

TEST_F(FatalError, OnlineItSendsTheReportClearsEverySavedFileAndShowsTheOutcome) {
  StartSignedIn();
  SaveFiles();
  // The third argument is the stack trace, which the report puts on the lines after the details.
  // Its "<4f2a9c1>:0" part is there to show how the e-mail and the popup differ.
  Platform::Log::Write(LogKind::Exception, "NullReferenceException: row", "at List.Refresh () <4f2a9c1>:0\nat Main");
  UntilShown();

  const std::string report = std::string(kAppInfo) +
                             "Member logged in: Ann Lee (ann@lee.test)\n"
                             "Type: Exception\n"
                             "Details: NullReferenceException: row\n"
                             "at List.Refresh () <4f2a9c1>:0\nat Main\n";
  EXPECT_THAT(factory->emails->ErrorReports(), ElementsAre(report));
  EXPECT_EQ(driver.ReadText("MessagePopup/Title"), "Error");
  // The popup repeats the report, but "<4f2a9c1>:0" is shortened to "<>". The e-mail above keeps
  // it in full.
  EXPECT_EQ(Shown(),
            "An error occurred. We emailed the details of the error to Kelvora support for you.\n"
            "The application will now close.\n" +
                std::string(kAppInfo) +
                "Member logged in: Ann Lee (ann@lee.test)\n"
                "Type: Exception\n"
                "Details: NullReferenceException: row\n"
                "at List.Refresh () <>\nat Main\n");

  // Every saved file of every folder and the remembered sign-in are gone; the folders stay.
  EXPECT_FALSE(std::filesystem::exists(DataPath() / "lhm.data"));
  // These checks run while the popup is still open: the clearing belongs to the handling and does
  // not wait for Close.
  EXPECT_FALSE(std::filesystem::exists(DataPath() / "dm1.cache"));
  EXPECT_FALSE(std::filesystem::exists(DataPath() / "photos/4201.data"));
  EXPECT_FALSE(services.protectedStorage->Exists(std::string(Settings::CredentialsFile)));
  CloseAndExpectQuit();

  // The next start begins from nothing.
  AppManager::Reset();
  Start();
  // SaveFiles had stored LCHome, so MyProfile shows that the old choice was really lost and the
  // default took its place.
  EXPECT_EQ(app()->LastHomeScreen(), ScreenName::MyProfile);
}

TEST_F(FatalError, WithoutDataManagersTheMemberLineAndTheFailedSendAreNamed) {
  // Start-up stopped by a required update: no data manager exists; the send fails.
  auto emails = std::make_shared<FailingEmails>(
      std::make_exception_ptr(Platform::InvalidOperationException("The database manager has not been created.")));
  // The required minimum 2.0 is above the running version 1.0.0, which is what ends start-up
  // early.
  services.remoteSettings->SetServiceValues(
      {{"LatestVersion-Android", std::string("2.0")}, {"MinVersion-Android", std::string("2.0")}});
  services.remoteSettings->Deliver(true);
  // Runs whatever the delivery queued for the main thread, so the version values are in place
  // before Initialize looks at them.
  Platform::MainThreadQueue::Instance().Drain();
  AppManager::SetManagerFactory(std::make_shared<FailingFactory>(emails));
  Wait(AppManager::Initialize());
  ASSERT_FALSE(AppManager::HasMembers());

  Platform::Log::Assertion("count >= 0");
  UntilShown();
  ASSERT_EQ(emails->sent.size(), 1u);
  // An assertion written this way has no stack trace, but the line for it is still written, hence
  // the double line break: "count >= 0", its line end, an empty trace and another line end.
  EXPECT_EQ(emails->sent[0], std::string(kAppInfo) +
                                 "Can't access member data: The member manager has not been created.\n"
                                 "Type: Assert\n"
                                 "Details: count >= 0\n\n");
  // The brackets hold the type of the send failure, not its message. The whole report follows,
  // because the user's screenshot is then the only way for it to reach support.
  EXPECT_EQ(Shown(),
            "An error occurred. Emailing Kelvora support the details of this error failed [InvalidOperationException]. "
            "If you did not expect this error, please screenshot this message and send it to us to help us find the "
            "issue.\nThe application will now close.\n" +
                emails->sent[0]);
  CloseAndExpectQuit();
}

// Here the member manager exists but its read throws. The handler must catch that and write the
// message into the member line, without the type name, or a second failure would cost the whole
// report.
TEST_F(FatalError, AFailingMemberReadIsWrittenIntoTheReport) {
  factory->members->failure = std::make_exception_ptr(Platform::InvalidOperationException("cache locked"));
  Start();
  Platform::Log::Error("boom");
  UntilShown();
  EXPECT_THAT(factory->emails->ErrorReports().at(0), HasSubstr("\nCan't access member data: cache locked\n"));
  // Cleared so that nothing running after the check, such as the fixture's teardown, meets the
  // failure again.
  factory->members->failure = nullptr;
}

TEST_F(FatalError, FailuresNobodyAwaitedReachTheHandler) {
  StartSignedIn();
  // No log call is made here. The failure must still come out as kind Exception with "TypeName:
  // Message" as its details, just like a logged exception.
  Platform::UnhandledFailures::Report(std::make_exception_ptr(Platform::FormatException("bad date")));
  UntilShown();
  EXPECT_THAT(factory->emails->ErrorReports().at(0),
              HasSubstr("Type: Exception\nDetails: FormatException: bad date\n"));
}

TEST_F(FatalError, SecretsAreRedactedInTheReportSentAndShown) {
  StartSignedIn();
  // The verifier contains "$", "+", "/" and "=", so a redaction that stopped at one of these would
  // leave a readable tail. The other secret, "x y", holds a space for the same reason: a quoted
  // value ends at its quote, not at a blank.
  const std::string verifier = "$pbkdf2-sha256$i=1000$c2FsdHNhbHQ$a2V5a2V5+/a=";
  Platform::Log::Error("Update failed: {\"passwordHash\":\"" + verifier +
                       "\",\"temporaryPassword\":\"x y\",\"name\":\"Ann\"}");
  UntilShown();
  const std::string sent = factory->emails->ErrorReports().at(0);
  EXPECT_THAT(
      sent,
      HasSubstr(
          R"(Details: Update failed: {"passwordHash":"[redacted]","temporaryPassword":"[redacted]","name":"Ann"})"));
  EXPECT_THAT(Shown(), HasSubstr(R"({"passwordHash":"[redacted]","temporaryPassword":"[redacted]","name":"Ann"})"));
  EXPECT_THAT(sent + Shown(), Not(HasSubstr("pbkdf2")));
  EXPECT_THAT(sent + Shown(), Not(HasSubstr("x y")));
}

TEST_F(FatalError, RedactionFindsVerifiersAndKeyedValuesInEveryForm) {
  struct Case {
    const char* text;
    const char* redacted;
  };
  // A bare verifier is found without a key. A keyed value without quotes ends at a space or comma,
  // and a quoted one at its matching quote, even where the quotes are themselves escaped. Keys
  // match in any case, and a verifier behind a key gives one mark, not two. The last row has a key
  // but no separator after it, so nothing is replaced.
  for (const auto& c : std::vector<Case>{
           {"saw $pbkdf2-sha256$i=1000$c2FsdA$a2V5 in row", "saw [redacted] in row"},
           {"passwordHash=$pbkdf2-sha256$i=9$AA$BB, next", "passwordHash=[redacted], next"},
           {"temporaryPassword: hunter2 ok", "temporaryPassword: [redacted] ok"},
           {"SET temporarypassword = 'a b' WHERE", "SET temporarypassword = '[redacted]' WHERE"},
           {R"(body {\"temporaryPassword\":\"qw\"})", R"(body {\"temporaryPassword\":\"[redacted]\"})"},
           {R"({"passwordHash":"a\"b","x":1})", R"({"passwordHash":"[redacted]","x":1})"},
           {"the passwordHash column", "the passwordHash column"},
       }) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FatalErrorHandler::Redact(c.text), c.redacted);
  }
  // A long report (a big row in the message) is read in one pass, whatever its length.
  const std::string longValue(200'000, 'a');
  // The value is two runs of 200,000 letters with an escaped quote between them. That quote must
  // not end the value, or the second run would remain in the result.
  EXPECT_EQ(FatalErrorHandler::Redact("{\"passwordHash\":\"" + longValue + "\\\"" + longValue + "\"}"),
            "{\"passwordHash\":\"[redacted]\"}");
}

}  // namespace
}  // namespace Kelvora::App::Testing
