// ScreenName: the screens of the app, each the name of one engine scene. Loading
// CloseApplication quits the app instead of loading a scene. The values are stored (the last
// home screen file) and must not change.
//
//   Platform::ToString(ScreenName::LCHome);              // "LCHome", the scene's name
//   Platform::TryParseEnum<ScreenName>("MyProfile");     // ScreenName::MyProfile
//
// Thread rule: a value; any thread.
#pragma once

#include <cstdint>

#include "Platform/Core/EnumNames.h"

namespace Kelvora::App {

enum class ScreenName : std::int32_t {
  CloseApplication = 0,
  UpdateAvailable = 1,
  SphereManager = 2,
  Main = 3,
  SignIn = 4,
  RecoverPassword = 5,
  ResetPassword = 6,
  SignUp = 7,
  WelcomeNewMember = 8,
  SetProfileInfo = 9,
  MyProfile = 10,
  NewRole = 11,
  MemberProfile = 12,
  LCHome = 13,
  LCSomeone = 14,
  LCSomeoneProfile = 15,
  LCTwo = 16,
  LCTwoProfile = 17,
  LCViewPendConn = 18,
  LCExpandSpheres = 19,
  LCManageAffiliates = 20,
  LCManageConnection = 21,
  LCCreateGroup = 22,
  LCFindOrgs = 23,
  LMOne = 24,
  LWHome = 25,
  LWViewProjects = 26,
  LWFindProjects = 27,
  LWCreateProject = 28,
  LWProject = 29,
  LWProjectMemberProfile = 30,
  LWMemberSearch = 31,
  LWMemberSearchProfile = 32,
  LWDeliverable = 33,
  LWMyTasks = 34,
  LWTask = 35,
  LWActivity = 36,
  LWEnterActivity = 37,
  LWProjectPermissions = 38,
  LWProjectNeed = 39,
};
PLATFORM_ENUM_NAMES(ScreenName, CloseApplication, UpdateAvailable, SphereManager, Main, SignIn, RecoverPassword,
                    ResetPassword, SignUp, WelcomeNewMember, SetProfileInfo, MyProfile, NewRole, MemberProfile, LCHome,
                    LCSomeone, LCSomeoneProfile, LCTwo, LCTwoProfile, LCViewPendConn, LCExpandSpheres,
                    LCManageAffiliates, LCManageConnection, LCCreateGroup, LCFindOrgs, LMOne, LWHome, LWViewProjects,
                    LWFindProjects, LWCreateProject, LWProject, LWProjectMemberProfile, LWMemberSearch,
                    LWMemberSearchProfile, LWDeliverable, LWMyTasks, LWTask, LWActivity, LWEnterActivity,
                    LWProjectPermissions, LWProjectNeed)

// The number of members; values run from 0 to ScreenNameCount - 1.
inline constexpr std::int32_t ScreenNameCount = 40;

}  // namespace Kelvora::App
