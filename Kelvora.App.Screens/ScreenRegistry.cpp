/*
 * Keeps one table that pairs screen names with scene builders, and derives everything else from
 * it. RegisterScreens hands the table's rows to the scene manager, and BuiltScreens lists the
 * names of the same rows, so a screen cannot appear in one and be absent from the other. The intro
 * has no ScreenName in the table and is registered separately.
 */
#include "Kelvora.App.Screens/ScreenRegistry.h"

#include <functional>
#include <string>
#include <utility>

#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App.Screens/ScreenScenes.h"
#include "Platform/Core/EnumNames.h"
#include "Platform/Engine/SceneManager.h"

namespace Kelvora::App::Screens {
namespace {

// One table row: the screen and the function that fills its scene.
struct Built {
  ScreenName screen;
  Platform::SceneManager::Builder builder;
};

// The table is made on the first call and then kept for the life of the program, so the returned
// reference stays valid. Row order matters only to BuiltScreens, which returns the names in this
// order.
const std::vector<Built>& BuiltScenes() {
  static const std::vector<Built> built{
      {ScreenName::Main, BuildMainScene},
      {ScreenName::SignIn, BuildSignInScene},
      {ScreenName::RecoverPassword, BuildRecoverPasswordScene},
      {ScreenName::ResetPassword, BuildResetPasswordScene},
      {ScreenName::MyProfile, BuildMyProfileScene},
      {ScreenName::MemberProfile, BuildMemberProfileScene},
      {ScreenName::SphereManager, BuildSphereManagerScene},
      {ScreenName::SignUp, BuildSignUpScene},
      {ScreenName::WelcomeNewMember, BuildWelcomeNewMemberScene},
      {ScreenName::UpdateAvailable, BuildUpdateAvailableScene},
      {ScreenName::NewRole, BuildNewRoleScene},
      {ScreenName::SetProfileInfo, BuildSetProfileInfoScene},
      {ScreenName::LWHome, BuildLWHomeScene},
      {ScreenName::LWViewProjects, BuildLWViewProjectsScene},
      {ScreenName::LWMyTasks, BuildLWMyTasksScene},
      {ScreenName::LWFindProjects, BuildLWFindProjectsScene},
      {ScreenName::LWProject, BuildLWProjectScene},
      {ScreenName::LWDeliverable, BuildLWDeliverableScene},
      {ScreenName::LWTask, BuildLWTaskScene},
      {ScreenName::LWCreateProject, BuildLWCreateProjectScene},
      {ScreenName::LWProjectMemberProfile, BuildLWProjectMemberProfileScene},
      {ScreenName::LWProjectPermissions, BuildLWProjectPermissionsScene},
      {ScreenName::LWEnterActivity, BuildLWEnterActivityScene},
      {ScreenName::LWActivity, BuildLWActivityScene},
      {ScreenName::LWMemberSearch, BuildLWMemberSearchScene},
      {ScreenName::LWMemberSearchProfile, BuildLWMemberSearchProfileScene},
      {ScreenName::LWProjectNeed, BuildLWProjectNeedScene},
      {ScreenName::LCFindOrgs, BuildLCFindOrgsScene},
      {ScreenName::LCHome, BuildLCHomeScene},
      {ScreenName::LCViewPendConn, BuildLCViewPendConnScene},
      {ScreenName::LCExpandSpheres, BuildLCExpandSpheresScene},
      {ScreenName::LCManageConnection, BuildLCManageConnectionScene},
      {ScreenName::LCManageAffiliates, BuildLCManageAffiliatesScene},
      {ScreenName::LCCreateGroup, BuildLCCreateGroupScene},
      {ScreenName::LCSomeone, BuildLCSomeoneScene},
      {ScreenName::LCSomeoneProfile, BuildLCSomeoneProfileScene},
      {ScreenName::LCTwo, BuildLCTwoScene},
      {ScreenName::LCTwoProfile, BuildLCTwoProfileScene},
      {ScreenName::LMOne, BuildLMOneScene},
  };
  return built;
}

}  // namespace

// Holds the table's screens and therefore not the intro, which has to be treated apart by anyone
// who walks all scenes.
const std::vector<ScreenName>& BuiltScreens() {
  // The lambda runs once, on the first call; later calls return the same list.
  static const std::vector<ScreenName> screens = [] {
    std::vector<ScreenName> list;
    for (const auto& built : BuiltScenes()) list.push_back(built.screen);
    return list;
  }();
  return screens;
}

// Scene names come from the same ToString that BuildScreenRoot uses for the root object, so
// ScreenName::SignIn gives "SignIn" for both.
void RegisterScreens() {
  // IntroScene is a string_view, which does not turn into a std::string by itself, hence the
  // explicit copy.
  Platform::SceneManager::Register(std::string(IntroScene), BuildIntroScene);
  for (const auto& built : BuiltScenes()) Platform::SceneManager::Register(Platform::ToString(built.screen), built.builder);
}

}  // namespace Kelvora::App::Screens
