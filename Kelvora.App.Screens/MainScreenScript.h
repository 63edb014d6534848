// MainScreenScript: the screen of a visitor who is not signed in (scene Main). It plays the
// intro video half a second after its first frame, hides the exit button, and leads to sign-in
// and sign-up. It takes no arguments.
//
//   signIn->OnClick().AddListener(script, &MainScreenScript::OnSignInClicked);
//
// Without a video address (Settings::IntroVideoPath empty) the player stays as built and the
// routine only logs that there is no video.
// Thread rule: main thread only. Ownership: a component of the scene's root.
#pragma once

#include <memory>

#include "Kelvora.App/UI/VideoPlayerUIScript.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/Routine.h"
#include "Platform/Engine/UI/Button.h"

namespace Kelvora::App::Screens {

class MainScreenScript final : public Platform::Component {
 public:
  std::shared_ptr<UI::VideoPlayerUIScript> introVideoUI;
  std::shared_ptr<Platform::Button> exitButton;

  // Waits 0.5 s, then starts the intro video at 640 by 360.
  Platform::Routine WaitToInitVideo();
  void OnSignInClicked();
  void OnKelvoraSignUpClicked();

  static constexpr double VideoDelay = 0.5;

 protected:
  void Start() override;
};

}  // namespace Kelvora::App::Screens
