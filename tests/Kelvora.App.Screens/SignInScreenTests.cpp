// The sign-in screen on the test service: the password field, the button and the toggle follow
// the fields' validity; an unknown address and a wrong password are alerts only; remembering;
// opening it ends a sign-in; its argument and its return data.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Kelvora.App.Screens/SignInScreenScript.h"
#include "Kelvora.App/Data/Credentials.h"
#include "Kelvora.App/UI/InputFieldMessageScript.h"
#include "Kelvora.App/UI/KVInputField.h"
#include "tests/Kelvora.App.Screens/ScreenTest.h"

namespace Kelvora::App::Testing {
namespace {

[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

constexpr auto kSignIn = ScreenName::SignIn;

class SignInScreen : public ScreenTest {
 protected:
  std::shared_ptr<UI::KVInputField> Email() { return Find<UI::KVInputField>(kSignIn, "emailField"); }
  std::shared_ptr<UI::KVInputField> Password() { return Find<UI::KVInputField>(kSignIn, "passwordField"); }
  bool ButtonAndToggleShown() { return Visible(kSignIn, "signInButton") && Visible(kSignIn, "rememberToggle"); }
  void PressSignIn() {
    driver.Click(Path(kSignIn, "signInButton"));
    Idle();
  }
  static std::string Alert(const std::shared_ptr<UI::KVInputField>& field) { return field->message->text->GetText(); }
};

TEST_F(SignInScreen, ThePasswordFieldShowsAfterAValidAddressAndTheButtonAfterBothFields) {
  Open(kSignIn);
  EXPECT_EQ(Email()->Text(), "");  // no argument: the field as the scene has it
  EXPECT_FALSE(Visible(kSignIn, "passwordField"));
  EXPECT_FALSE(ButtonAndToggleShown());

  Type(kSignIn, "emailField", "not an address");
  EXPECT_FALSE(Visible(kSignIn, "passwordField"));
  Type(kSignIn, "emailField", "ana@example.org");  // no member has it, but the check waits for sign-in
  EXPECT_TRUE(Visible(kSignIn, "passwordField"));
  EXPECT_FALSE(ButtonAndToggleShown());
  Type(kSignIn, "passwordField", "abc");  // below the row's minimum of 6
  EXPECT_FALSE(ButtonAndToggleShown());
  Type(kSignIn, "passwordField", "secret");
  EXPECT_TRUE(ButtonAndToggleShown());
}

TEST_F(SignInScreen, AnAddressOfNoMemberAlertsAndNoPasswordIsChecked) {
  Open(kSignIn, {"nobody@example.org"});
  Type(kSignIn, "passwordField", "secret");
  ASSERT_TRUE(ButtonAndToggleShown());
  PressSignIn();
  EXPECT_EQ(Alert(Email()), "No member has this email address.");
  EXPECT_FALSE(Visible(kSignIn, "passwordField"));
  EXPECT_FALSE(ButtonAndToggleShown());
  EXPECT_FALSE(Password()->LastManualValue().has_value());  // its check never ran
  EXPECT_FALSE(members->SignedIn());
  // Editing the address makes the check count as passed again.
  Type(kSignIn, "emailField", "nobody2@example.org");
  EXPECT_TRUE(Visible(kSignIn, "passwordField"));
}

TEST_F(SignInScreen, AWrongPasswordAlertsAndSignsNobodyIn) {
  NewMember("ana@example.org", "secret");
  Open(kSignIn, {"ana@example.org"});
  Type(kSignIn, "passwordField", "wrong-one");
  PressSignIn();
  EXPECT_EQ(Alert(Password()), "The password is not correct.");
  EXPECT_FALSE(ButtonAndToggleShown());
  EXPECT_TRUE(Visible(kSignIn, "passwordField"));
  EXPECT_FALSE(members->SignedIn());
  EXPECT_FALSE(driver.Logged(Platform::LogKind::Exception, ""));
}

TEST_F(SignInScreen, SignsInAndRemembersOnlyWhenTheToggleIsOn) {
  NewMember("ana@example.org", "secret");
  NewMember("ben@example.org", "secret");
  for (const bool remember : {false, true}) {
    const std::string email = remember ? "ben@example.org" : "ana@example.org";
    Open(kSignIn, {email});
    Type(kSignIn, "passwordField", "secret");
    driver.SetToggle(Path(kSignIn, "rememberToggle"), remember);
    PressSignIn();
    ASSERT_TRUE(members->SignedIn()) << email;
    EXPECT_EQ(members->Current()->Email(), email);
    EXPECT_NE(Shown(), kSignIn);
    Data::Credentials saved;
    EXPECT_EQ(Data::Credentials::LoadSaved(saved), remember) << email;
  }
  // Coming back to sign-in ends the sign-in and forgets the remembered one.
  Open(kSignIn);
  EXPECT_FALSE(members->SignedIn());
  Data::Credentials saved;
  EXPECT_FALSE(Data::Credentials::LoadSaved(saved));
}

TEST_F(SignInScreen, TakesATextArgumentOnlyAndHandsTheAddressBack) {
  Open(kSignIn, {std::int64_t{42}});
  EXPECT_EQ(Email()->Text(), "");
  Open(ScreenName::Main);
  Open(kSignIn, {"ana@example.org"});
  EXPECT_EQ(Email()->Text(), "ana@example.org");
  EXPECT_TRUE(Visible(kSignIn, "passwordField"));

  driver.Click(Path(kSignIn, "signUpButton"));
  Idle();
  ASSERT_EQ(Shown(), ScreenName::SignUp);
  ASSERT_FALSE(app()->PreviousScreens().empty());
  std::string back;
  ASSERT_TRUE(app()->PreviousScreens().back().ReturnData.at(0).TryGet(back));
  EXPECT_EQ(back, "ana@example.org");
  Run(app()->GoBack());
  Idle();
  EXPECT_EQ(Email()->Text(), "ana@example.org");
}

TEST_F(SignInScreen, ForgotPasswordCarriesTheAddressEvenWhenEmpty) {
  for (const std::string email : {"", "ana@example.org"}) {
    Open(kSignIn, {email});
    driver.Click(Path(kSignIn, "forgotPasswordButton"));
    Idle();
    ASSERT_EQ(Shown(), ScreenName::RecoverPassword);
    EXPECT_EQ(Find<UI::KVInputField>(ScreenName::RecoverPassword, "emailField")->Text(), email);
  }
}

}  // namespace
}  // namespace Kelvora::App::Testing
