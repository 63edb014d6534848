// Password recovery and reset on the test service: the code goes out by e-mail with only its
// verifier stored, the message leads back to sign-in with the address, signing in with the code
// opens the reset, and the new password replaces both.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "Kelvora.App.Screens/RecoverPasswordScreenScript.h"
#include "Kelvora.App.Screens/ResetPasswordScreenScript.h"
#include "Kelvora.App/UI/InputFieldMessageScript.h"
#include "Kelvora.App/UI/KVInputField.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.Client/Tables/PasswordVerifier.h"
#include "tests/Kelvora.App.Screens/ScreenTest.h"

namespace Kelvora::App::Testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Drives the recovery and reset screens through the test driver and checks both what they show and
// what the service stores. Recover goes from sign-in to the message popup and hands back the code
// read from the newest mail, which the first test then types as a password. Stored reads rows
// through a client of its own, so the checks look at the service's row and not at one the
// application holds. Mails are counted before and after a click, so a test does not depend on how
// many were sent before it.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

constexpr auto kRecover = ScreenName::RecoverPassword;
constexpr auto kReset = ScreenName::ResetPassword;
using Client::Tables::PasswordVerifier;

class RecoveryScreens : public ScreenTest {
 protected:
  // A client made for this one call does the reading. Writes of the application's client must be
  // finished before the call, or the row may still be the old one.
  std::shared_ptr<DbMemberData> Stored(std::int64_t member) {
    Client::KelvoraClient reader(BaseUrl());
    return Run(reader.GetRow<DbMemberData>(member, false));
  }
  static std::size_t EmailCount() { return DevService::Testing::DevServiceEnvironment::Instance().Emails().size(); }
  // Recovery of the address from the sign-in screen, up to the message; answers the code mailed.
  std::string Recover(const std::string& email) {
    Open(ScreenName::SignIn, {email});
    driver.Click(Path(ScreenName::SignIn, "forgotPasswordButton"));
    Idle();
    Type(kRecover, "emailConfirmField", email);
    // Only the repeat was typed here. The button shows once both addresses agree, so this also
    // proves that sign-in handed its address over.
    EXPECT_TRUE(Visible(kRecover, "sendEmailButton"));
    const auto before = EmailCount();
    driver.Click(Path(kRecover, "sendEmailButton"));
    driver.RunUntil([] { return Message() != nullptr; }, kManyFrames);
    EXPECT_EQ(EmailCount(), before + 1);
    // The newest mail is the one just counted. at() throws on a missing key, so a changed mail
    // layout fails here instead of yielding an empty code.
    const auto body = nlohmann::json::parse(DevService::Testing::DevServiceEnvironment::Instance().Emails().back());
    return body.at("data").at("TempPass").get<std::string>();
  }
  std::string ResetMessage() { return Find<UI::KVText>(kReset, "enterPasswordMessage")->GetText(); }
};

TEST_F(RecoveryScreens, TheCodeIsMailedAndTheResetReplacesItWithTheNewPassword) {
  const auto ana = NewMember("ana@example.org", "forgotten");
  const std::string code = Recover("ana@example.org");
  EXPECT_EQ(Message()->Title(), "Sent Recovery Email");
  EXPECT_EQ(Message()->Message(), "An email with a temporary password was sent to ana@example.org.");
  const auto stored = Stored(ana.account->RowID());
  // The verifier is checked before the text below, so a missing value fails here and cannot pass
  // as a code that merely is not readable.
  EXPECT_TRUE(PasswordVerifier::Verify(stored->TemporaryPassword(), code));
  EXPECT_THAT(stored->TemporaryPassword().value_or(""), Not(HasSubstr(code)));

  // Closing the message opens sign-in with the address.
  driver.Click("MessagePopup/Close");
  Idle();
  ASSERT_EQ(Shown(), ScreenName::SignIn);
  EXPECT_EQ(Find<UI::KVInputField>(ScreenName::SignIn, "emailField")->Text(), "ana@example.org");

  // The code signs in and leads to the reset, which asks for a new password in two lines.
  Type(ScreenName::SignIn, "passwordField", code);
  driver.Click(Path(ScreenName::SignIn, "signInButton"));
  Idle();
  ASSERT_EQ(Shown(), kReset);
  EXPECT_EQ(ResetMessage(), "You recently reset your password.\nPlease choose a new one.");
  EXPECT_TRUE(Visible(kReset, "enterPasswordMessage"));
  EXPECT_FALSE(Visible(kReset, "confirmButton"));

  Type(kReset, "passwordField", "brand-new");
  // The message depends on the first line alone and goes once that password is valid; the button
  // also needs the repeat to match.
  EXPECT_FALSE(Visible(kReset, "enterPasswordMessage"));
  EXPECT_FALSE(Visible(kReset, "confirmButton"));  // the repeat differs
  Type(kReset, "passwordConfirmField", "brand-new");
  ASSERT_TRUE(Visible(kReset, "confirmButton"));
  driver.Click(Path(kReset, "confirmButton"));
  driver.RunUntil([&] { return Shown() == app()->LastHomeScreen(); }, kManyFrames);
  Idle();
  // The new password must have reached the service before Stored and CheckPassword ask for it.
  EXPECT_TRUE(Run(database->Client()->WaitUntilFinished()).empty());

  const auto after = Stored(ana.account->RowID());
  // A null and an empty temporary password both count as cleared.
  EXPECT_EQ(after->TemporaryPassword().value_or(""), "");
  EXPECT_TRUE(Run(members->CheckPassword("ana@example.org", "brand-new")));
  // The old password must fail too, otherwise the reset would have added a password and not
  // replaced one.
  EXPECT_FALSE(Run(members->CheckPassword("ana@example.org", "forgotten")));
  // Neither secret may appear in a log line, whichever step wrote it.
  for (const auto& line : log.Lines()) {
    EXPECT_THAT(line, Not(HasSubstr("brand-new")));
    EXPECT_THAT(line, Not(HasSubstr(code)));
  }
}

TEST_F(RecoveryScreens, AnAddressOfNoMemberSendsNothingAndAnInvalidOneAlertsAtOnce) {
  NewMember("ana@example.org");
  Open(kRecover, {"nobody@example.org"});
  // The repeat matches the address passed in, so the button can be clicked and the refusal comes
  // from the member lookup, not from the fields.
  Type(kRecover, "emailConfirmField", "nobody@example.org");
  const auto before = EmailCount();
  driver.Click(Path(kRecover, "sendEmailButton"));
  Idle();
  const auto email = Find<UI::KVInputField>(kRecover, "emailField");
  EXPECT_EQ(email->message->text->GetText(), "No member has this email address.");
  EXPECT_EQ(Message(), nullptr);
  EXPECT_EQ(EmailCount(), before);
  EXPECT_EQ(Shown(), kRecover);
  EXPECT_FALSE(driver.Logged(Platform::LogKind::Exception, ""));

  // An invalid address alerts at once; the send button stays away while the repeat differs.
  Type(kRecover, "emailField", "Not An Address");
  EXPECT_EQ(email->message->text->GetText(), "This is not a valid email address.");
  EXPECT_FALSE(Visible(kRecover, "sendEmailButton"));
  Type(kRecover, "emailField", "ana@example.org");
  EXPECT_FALSE(Visible(kRecover, "sendEmailButton"));
  Type(kRecover, "emailConfirmField", "ana@example.org");
  EXPECT_TRUE(Visible(kRecover, "sendEmailButton"));
}

TEST_F(RecoveryScreens, FromTheProfileTheMessageIsEmptyAndShowsOnlyWhileThePasswordIsInvalid) {
  const auto ana = NewMember("ana@example.org");
  SignIn(ana.role);
  Open(kReset);
  EXPECT_EQ(ResetMessage(), "");
  // Visible looks at whether the object is active and not at its text, so the empty message still
  // counts as shown.
  EXPECT_TRUE(Visible(kReset, "enterPasswordMessage"));
  Type(kReset, "passwordField", "long-enough");
  EXPECT_FALSE(Visible(kReset, "enterPasswordMessage"));
  Type(kReset, "passwordField", "short");
  EXPECT_TRUE(Visible(kReset, "enterPasswordMessage"));
}

}  // namespace
}  // namespace Kelvora::App::Testing
