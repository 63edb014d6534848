// AppEnvironment: what the app knows about where it runs — its version, the runtime
// platform, whether the internet is reachable — and the two things it asks of the device:
// quit, and open a web address or a "mailto:", "sms:" or "tel:" link.
//
//   auto env = Platform::ServiceLocator::GetAppEnvironment();
//   if (env->Reachability() == Platform::NetworkReachability::NotReachable) { ... }
//   env->OpenURL("mailto:feedback@example.org?subject=Feedback");
//   std::string platform = Platform::ToString(env->CurrentPlatform());   // "Android"
//
// Thread rule: main thread only. Ownership: held by the ServiceLocator.
#pragma once

#include <string>

#include "Platform/Core/EnumNames.h"

namespace Platform {

// The platforms the app is built for; the member names are those the remote-settings keys carry.
enum class RuntimePlatform { LinuxPlayer = 0, WindowsPlayer = 1, OSXPlayer = 2, Android = 3, IPhonePlayer = 4 };
PLATFORM_ENUM_NAMES(RuntimePlatform, LinuxPlayer, WindowsPlayer, OSXPlayer, Android, IPhonePlayer)

enum class NetworkReachability {
  NotReachable = 0,
  ReachableViaCarrierDataNetwork = 1,
  ReachableViaLocalAreaNetwork = 2
};
PLATFORM_ENUM_NAMES(NetworkReachability, NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork)

class AppEnvironment {
 public:
  virtual ~AppEnvironment() = default;

  // The app's version text, for example "1.4.2".
  [[nodiscard]] virtual std::string Version() const = 0;
  [[nodiscard]] virtual RuntimePlatform CurrentPlatform() const = 0;
  [[nodiscard]] virtual NetworkReachability Reachability() const = 0;
  // Ends the app after the current frame.
  virtual void Quit() = 0;
  // Hands the address to the device (browser, mail, messages or phone app).
  virtual void OpenURL(const std::string& url) = 0;
};

}  // namespace Platform
