// ScreenScenes: the scene builders of the screens built so far, each in its <Screen>Scene.cpp;
// ScreenRegistry registers them by screen name. Objects are named as the screen script's fields,
// so tests and the page reach "SignIn/Canvas/emailField".
// Thread rule: main thread only (scene builders).
#pragma once

#include "Platform/Engine/Scene.h"

namespace Kelvora::App::Screens {

// Declares the functions that fill an empty scene with a screen's objects. They share one
// signature, taking the scene by reference and returning nothing, which lets the registry store
// them side by side as scene manager builders. This first one is registered under the IntroScene
// name, while the others are looked up through their ScreenName.
void BuildIntroScene(Platform::Scene& scene);
// From here down the declarations follow the order of the registry's table, and the part between
// "Build" and "Scene" is the enum value: BuildMainScene belongs to ScreenName::Main. Declaring a
// builder here does not make its screen loadable; it also needs its row in that table, from which
// RegisterScreens works.
void BuildMainScene(Platform::Scene& scene);
void BuildSignInScene(Platform::Scene& scene);
void BuildRecoverPasswordScene(Platform::Scene& scene);
void BuildResetPasswordScene(Platform::Scene& scene);
void BuildMyProfileScene(Platform::Scene& scene);
void BuildMemberProfileScene(Platform::Scene& scene);
void BuildSphereManagerScene(Platform::Scene& scene);
void BuildSignUpScene(Platform::Scene& scene);
void BuildWelcomeNewMemberScene(Platform::Scene& scene);
void BuildUpdateAvailableScene(Platform::Scene& scene);
void BuildNewRoleScene(Platform::Scene& scene);
void BuildSetProfileInfoScene(Platform::Scene& scene);
void BuildLWHomeScene(Platform::Scene& scene);
void BuildLWViewProjectsScene(Platform::Scene& scene);
void BuildLWMyTasksScene(Platform::Scene& scene);
void BuildLWFindProjectsScene(Platform::Scene& scene);
void BuildLWProjectScene(Platform::Scene& scene);
void BuildLWDeliverableScene(Platform::Scene& scene);
void BuildLWTaskScene(Platform::Scene& scene);
void BuildLWCreateProjectScene(Platform::Scene& scene);
void BuildLWProjectMemberProfileScene(Platform::Scene& scene);
void BuildLWProjectPermissionsScene(Platform::Scene& scene);
void BuildLWEnterActivityScene(Platform::Scene& scene);
void BuildLWActivityScene(Platform::Scene& scene);
void BuildLWMemberSearchScene(Platform::Scene& scene);
void BuildLWMemberSearchProfileScene(Platform::Scene& scene);
void BuildLWProjectNeedScene(Platform::Scene& scene);
void BuildLCFindOrgsScene(Platform::Scene& scene);
void BuildLCHomeScene(Platform::Scene& scene);
void BuildLCViewPendConnScene(Platform::Scene& scene);
void BuildLCExpandSpheresScene(Platform::Scene& scene);
void BuildLCManageConnectionScene(Platform::Scene& scene);
void BuildLCManageAffiliatesScene(Platform::Scene& scene);
void BuildLCCreateGroupScene(Platform::Scene& scene);
void BuildLCSomeoneScene(Platform::Scene& scene);
void BuildLCSomeoneProfileScene(Platform::Scene& scene);
void BuildLCTwoScene(Platform::Scene& scene);
void BuildLCTwoProfileScene(Platform::Scene& scene);
void BuildLMOneScene(Platform::Scene& scene);

}  // namespace Kelvora::App::Screens
