// ServiceLocator: where the app and the engine reach the platform services.
//
//   auto local = std::make_shared<Platform::LocalDataFolder>(root, "kelvora");
//   Platform::ServiceLocator::SetDataFolder(local);                  // at start-up
//   auto folder = Platform::ServiceLocator::GetDataFolder();         // anywhere
//   Platform::ServiceLocator::Clear();                               // tests, between cases
//
// Getting a service that was never set throws InvalidOperationException
// ("No {0} service is registered."). Setting one replaces the previous; holders of the old
// one keep it alive. MessageReceivers is always present (a fresh registry at first use and
// after Clear).
// Thread rule: any thread. Ownership: the locator shares ownership of every service.
#pragma once

#include <functional>
#include <memory>

#include "Platform/Services/AppEnvironment.h"
#include "Platform/Services/Clipboard.h"
#include "Platform/Services/DataFolder.h"
#include "Platform/Services/Display.h"
#include "Platform/Services/JavaBridge.h"
#include "Platform/Services/MessageReceivers.h"
#include "Platform/Services/NativeDialogs.h"
#include "Platform/Services/ProtectedStorage.h"
#include "Platform/Services/RemoteSettings.h"
#include "Platform/Services/VideoSource.h"

namespace Platform {

class ServiceLocator final {
 public:
  ServiceLocator() = delete;

  static void SetDisplay(std::shared_ptr<Display> service);
  static void SetAppEnvironment(std::shared_ptr<AppEnvironment> service);
  static void SetDataFolder(std::shared_ptr<DataFolder> service);
  static void SetProtectedStorage(std::shared_ptr<ProtectedStorage> service);
  static void SetRemoteSettings(std::shared_ptr<RemoteSettings> service);
  static void SetJavaBridge(std::shared_ptr<JavaBridge> service);
  static void SetNativeDialogs(std::shared_ptr<NativeDialogs> service);
  static void SetMessageReceivers(std::shared_ptr<MessageReceivers> service);
  static void SetClipboard(std::shared_ptr<Clipboard> service);

  [[nodiscard]] static std::shared_ptr<Display> GetDisplay();
  [[nodiscard]] static std::shared_ptr<AppEnvironment> GetAppEnvironment();
  [[nodiscard]] static std::shared_ptr<DataFolder> GetDataFolder();
  [[nodiscard]] static std::shared_ptr<ProtectedStorage> GetProtectedStorage();
  [[nodiscard]] static std::shared_ptr<RemoteSettings> GetRemoteSettings();
  [[nodiscard]] static std::shared_ptr<JavaBridge> GetJavaBridge();
  [[nodiscard]] static std::shared_ptr<NativeDialogs> GetNativeDialogs();
  [[nodiscard]] static std::shared_ptr<MessageReceivers> GetMessageReceivers();
  [[nodiscard]] static std::shared_ptr<Clipboard> GetClipboard();

  // Video sources belong to their players, so the locator makes a new one per call.
  using VideoSourceFactory = std::function<std::unique_ptr<VideoSource>()>;
  static void SetVideoSourceFactory(VideoSourceFactory factory);
  [[nodiscard]] static std::unique_ptr<VideoSource> CreateVideoSource();

  // Forgets every service.
  static void Clear();
};

}  // namespace Platform
