// ScreenTest: a screen on the test service: SignInTest's application object with the real data
// managers (the photo manager over a fake store), the field templates, every scene of the
// screens library, where the screens not built yet record how they were opened, and the
// catalogue's starting data seeded after the service's reset and loaded by the managers.
//
//   class SignInScreen : public Kelvora::App::Testing::ScreenTest {};
//   TEST_F(SignInScreen, ...) {
//     const auto ana = NewMember("ana@example.org");
//     Open(ScreenName::SignIn, {"ana@example.org"});
//     driver.TypeText(Path(ScreenName::SignIn, "passwordField"), "secret");
//     auto field = Find<UI::KVInputField>(ScreenName::SignIn, "emailField");
//   }
//
// Native dialogs and pickers are scripted through services.nativeDialogs and services.javaBridge.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App.Screens/Catalogue/CatalogueLoader.h"
#include "Kelvora.App.Screens/ScreenRegistry.h"
#include "Kelvora.App/UI/FieldTemplates.h"
#include "Kelvora.App/UI/KVInputField.h"
#include "Kelvora.App/UI/Popups/MessagePopupScript.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Platform/Core/EnumNames.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/SceneManager.h"
#include "tests/Integration/AppManagers/SignInTestSupport.h"

namespace Kelvora::App::Testing {

class ScreenTest : public SignInTest {
 protected:
  ScreenTest() : ScreenTest(nullptr) {}
  // beforeCaches runs once the catalogue is on the service and before the managers load it (to
  // change catalogue rows the caches then hold). It gets the other client to write with: it runs
  // while the derived fixture is not yet made, so it may use none of that fixture's members.
  explicit ScreenTest(const std::function<void(Client::KelvoraClient& writer)>& beforeCaches) : SignInTest(true) {
    UI::RegisterFieldTemplates();
    Screens::RegisterScreens();
    const auto& built = Screens::BuiltScreens();
    for (const auto& entry : PlatformEnumNames(ScreenName{})) {
      if (entry.value == ScreenName::CloseApplication) continue;
      if (std::find(built.begin(), built.end(), entry.value) == built.end()) RegisterRecorder(entry.value);
    }
    Run(Screens::LoadCatalogue(seeder));
    if (beforeCaches) beforeCaches(writer);
    Run(database->UpdateCaches());
    Run(members->UpdateCaches());
  }

  // Signs the role in and waits until the screen it lands on has read what it shows (the
  // sign-in fixture's own wait ends once the screen is shown, before its reads are answered).
  void SignIn(const std::shared_ptr<DbMemberRoleMaster>& role, bool roleSwitch = false) {
    SignInTest::SignIn(role, roleSwitch);
    Idle();
  }
  // Opens a screen with arguments and waits until its handlers are done.
  void Open(ScreenName screen, std::vector<Data::Arg> args = {}) {
    Run(app()->LoadScreen(screen, std::move(args)));
    Idle();
  }
  // Until nothing is left to do: the shown screen's handlers done, no exchange with the service
  // in flight, the pool and the main-thread queue empty, for a few frames in a row (work that
  // ends may start more).
  void Idle() {
    const auto client = database->Client();
    for (int quiet = 0; quiet < 3; ++quiet) {
      driver.RunUntil(
          [&] {
            return client->CurrentTasks() == 0 && !AppManager::Popups()->IsLoading() &&
                   app()->PendingSendData().empty() && driver.IsIdle();
          },
          kManyFrames, std::chrono::seconds(30));
      driver.Step();
    }
  }
  // "<Screen>/Canvas/<name>": the object of a screen script's field.
  static std::string Path(ScreenName screen, const std::string& name) {
    return Platform::ToString(screen) + "/Canvas/" + name;
  }
  template <typename T>
  std::shared_ptr<T> Find(ScreenName screen, const std::string& name) {
    return driver.GetComponent<T>(Path(screen, name));
  }
  [[nodiscard]] bool Visible(ScreenName screen, const std::string& name) {
    const auto object = driver.Find(Path(screen, name));
    return object && object->ActiveInHierarchy();
  }
  // The message popup shown (null when none).
  static std::shared_ptr<UI::Popups::MessagePopupScript> Message() {
    return Platform::SceneManager::FindComponent<UI::Popups::MessagePopupScript>();
  }
  // Types into a field and ends the edit, as a user does.
  void Type(ScreenName screen, const std::string& name, const std::string& text) {
    driver.TypeText(Path(screen, name), text);
    driver.EndEdit(Path(screen, name));
  }

  std::shared_ptr<Client::KelvoraClient> seeder = std::make_shared<Client::KelvoraClient>(BaseUrl());
};

}  // namespace Kelvora::App::Testing
