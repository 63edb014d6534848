/*
 * Installs the fakes in the ServiceLocator on construction and clears the locator on destruction.
 */
#include "Platform/Services/Fakes/FakeServices.h"

#include "Platform/Services/ServiceLocator.h"

namespace Platform {

FakeServices::FakeServices() {
  ServiceLocator::SetDisplay(display);
  ServiceLocator::SetAppEnvironment(appEnvironment);
  ServiceLocator::SetDataFolder(dataFolder);
  ServiceLocator::SetProtectedStorage(protectedStorage);
  ServiceLocator::SetRemoteSettings(remoteSettings);
  ServiceLocator::SetJavaBridge(javaBridge);
  ServiceLocator::SetNativeDialogs(nativeDialogs);
  ServiceLocator::SetMessageReceivers(messageReceivers);
  ServiceLocator::SetClipboard(clipboard);
  // Captures this, so the factory may be called only while this object lives.
  ServiceLocator::SetVideoSourceFactory([this]() -> std::unique_ptr<VideoSource> {
    auto source = std::make_unique<FakeVideoSource>(videoScript);
    // Ownership goes to the caller; the raw pointer stays listed even after the source is
    // destroyed.
    videoSources_.push_back(source.get());
    return source;
  });
}

FakeServices::~FakeServices() { ServiceLocator::Clear(); }

}  // namespace Platform
