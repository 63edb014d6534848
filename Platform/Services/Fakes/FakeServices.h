// FakeServices: one fake of every platform service, installed in the ServiceLocator for the
// life of the object (a test fixture member).
//
//   Platform::FakeServices services;                        // installs
//   services.appEnvironment->SetReachability(Platform::NetworkReachability::NotReachable);
//   services.videoScript.frameCount = 90;                   // for video sources made from now on
//   ...                                                     // the destructor clears the locator
//
// Video sources are made per player through the locator's factory; CreatedVideoSources()
// lists them, each valid while its owner keeps it.
// Thread rule: create and destroy on the main thread.
#pragma once

#include <memory>
#include <vector>

#include "Platform/Services/Fakes/FakeAppEnvironment.h"
#include "Platform/Services/Fakes/FakeClipboard.h"
#include "Platform/Services/Fakes/FakeDataFolder.h"
#include "Platform/Services/Fakes/FakeDisplay.h"
#include "Platform/Services/Fakes/FakeJavaBridge.h"
#include "Platform/Services/Fakes/FakeNativeDialogs.h"
#include "Platform/Services/Fakes/FakeProtectedStorage.h"
#include "Platform/Services/Fakes/FakeRemoteSettings.h"
#include "Platform/Services/Fakes/FakeVideoSource.h"
#include "Platform/Services/MessageReceivers.h"

namespace Platform {

struct FakeServices {
  FakeServices();
  ~FakeServices();
  FakeServices(const FakeServices&) = delete;
  FakeServices& operator=(const FakeServices&) = delete;

  [[nodiscard]] const std::vector<FakeVideoSource*>& CreatedVideoSources() const { return videoSources_; }

  std::shared_ptr<FakeDisplay> display = std::make_shared<FakeDisplay>();
  std::shared_ptr<FakeAppEnvironment> appEnvironment = std::make_shared<FakeAppEnvironment>();
  std::shared_ptr<FakeDataFolder> dataFolder = std::make_shared<FakeDataFolder>();
  std::shared_ptr<FakeProtectedStorage> protectedStorage = std::make_shared<FakeProtectedStorage>();
  std::shared_ptr<FakeRemoteSettings> remoteSettings = std::make_shared<FakeRemoteSettings>();
  std::shared_ptr<FakeJavaBridge> javaBridge = std::make_shared<FakeJavaBridge>();
  std::shared_ptr<FakeNativeDialogs> nativeDialogs = std::make_shared<FakeNativeDialogs>();
  std::shared_ptr<MessageReceivers> messageReceivers = std::make_shared<MessageReceivers>();
  std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
  FakeVideoSource::Script videoScript;

 private:
  std::vector<FakeVideoSource*> videoSources_;
};

}  // namespace Platform
