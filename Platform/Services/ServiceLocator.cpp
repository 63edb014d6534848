/*
 * Keeps one process-wide set of shared service pointers behind a single mutex. The public setters
 * and getters are thin wrappers that hand a pointer-to-member to Set or Get, which do the locking.
 * Message receivers are created on demand, and video sources come from a stored factory that runs
 * outside the lock. Replaced or cleared services are also released outside it, because the mutex
 * is not recursive and a destructor that called back into the locator would otherwise deadlock.
 */
#include "Platform/Services/ServiceLocator.h"

#include <mutex>
#include <utility>

#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Platform {
namespace {

// The mutex guards every pointer below. A new service needs a member here, a setter and getter,
// and a line in Clear.
struct Registry {
  std::mutex mutex;
  std::shared_ptr<Display> display;
  std::shared_ptr<AppEnvironment> appEnvironment;
  std::shared_ptr<DataFolder> dataFolder;
  std::shared_ptr<ProtectedStorage> protectedStorage;
  std::shared_ptr<RemoteSettings> remoteSettings;
  std::shared_ptr<JavaBridge> javaBridge;
  std::shared_ptr<NativeDialogs> nativeDialogs;
  std::shared_ptr<MessageReceivers> messageReceivers;
  std::shared_ptr<Clipboard> clipboard;
  // Held by pointer, so that it fits Set and Get like the services and a caller can keep the
  // factory alive while running it unlocked.
  std::shared_ptr<ServiceLocator::VideoSourceFactory> videoSourceFactory;
};

// The registry is built at the first call, and the language makes that initialisation thread-safe,
// so services can be set during static initialisation of other code.
Registry& Services() {
  static Registry registry;
  return registry;
}

// The member pointer selects the slot, and T is deduced from it and the service together, so a
// mismatched pair does not compile. Passing null empties the slot, and a later Get of it throws.
template <typename T>
void Set(std::shared_ptr<T> Registry::*member, std::shared_ptr<T> service) {
  auto& registry = Services();
  std::lock_guard lock(registry.mutex);
  std::swap(registry.*member, service);  // the old one is released after the lock
}

template <typename T>
std::shared_ptr<T> Get(std::shared_ptr<T> Registry::*member, const char* name) {
  auto& registry = Services();
  std::lock_guard lock(registry.mutex);
  // The copy is taken under the lock and shares ownership, so the caller's service stays alive
  // even if another thread replaces or clears it straight afterwards.
  auto service = registry.*member;
  if (!service) throw InvalidOperationException(Format("No {0} service is registered.", name));
  return service;
}

}  // namespace

void ServiceLocator::SetDisplay(std::shared_ptr<Display> s) { Set(&Registry::display, std::move(s)); }
void ServiceLocator::SetAppEnvironment(std::shared_ptr<AppEnvironment> s) {
  Set(&Registry::appEnvironment, std::move(s));
}
void ServiceLocator::SetDataFolder(std::shared_ptr<DataFolder> s) { Set(&Registry::dataFolder, std::move(s)); }
void ServiceLocator::SetProtectedStorage(std::shared_ptr<ProtectedStorage> s) {
  Set(&Registry::protectedStorage, std::move(s));
}
void ServiceLocator::SetRemoteSettings(std::shared_ptr<RemoteSettings> s) {
  Set(&Registry::remoteSettings, std::move(s));
}
void ServiceLocator::SetJavaBridge(std::shared_ptr<JavaBridge> s) { Set(&Registry::javaBridge, std::move(s)); }
void ServiceLocator::SetNativeDialogs(std::shared_ptr<NativeDialogs> s) { Set(&Registry::nativeDialogs, std::move(s)); }
void ServiceLocator::SetMessageReceivers(std::shared_ptr<MessageReceivers> s) {
  Set(&Registry::messageReceivers, std::move(s));
}

std::shared_ptr<Display> ServiceLocator::GetDisplay() { return Get(&Registry::display, "Display"); }
std::shared_ptr<AppEnvironment> ServiceLocator::GetAppEnvironment() {
  return Get(&Registry::appEnvironment, "AppEnvironment");
}
std::shared_ptr<DataFolder> ServiceLocator::GetDataFolder() { return Get(&Registry::dataFolder, "DataFolder"); }
std::shared_ptr<ProtectedStorage> ServiceLocator::GetProtectedStorage() {
  return Get(&Registry::protectedStorage, "ProtectedStorage");
}
std::shared_ptr<RemoteSettings> ServiceLocator::GetRemoteSettings() {
  return Get(&Registry::remoteSettings, "RemoteSettings");
}
std::shared_ptr<JavaBridge> ServiceLocator::GetJavaBridge() { return Get(&Registry::javaBridge, "JavaBridge"); }
void ServiceLocator::SetClipboard(std::shared_ptr<Clipboard> s) { Set(&Registry::clipboard, std::move(s)); }
std::shared_ptr<Clipboard> ServiceLocator::GetClipboard() { return Get(&Registry::clipboard, "Clipboard"); }
std::shared_ptr<NativeDialogs> ServiceLocator::GetNativeDialogs() {
  return Get(&Registry::nativeDialogs, "NativeDialogs");
}
// Unlike the other getters this one fills an empty slot instead of throwing, also after a null was
// set. Test and creation happen under one lock, so two threads arriving first get the same object.
// The MessageReceivers constructor therefore runs with the mutex held and must not call the
// locator.
std::shared_ptr<MessageReceivers> ServiceLocator::GetMessageReceivers() {
  auto& registry = Services();
  std::lock_guard lock(registry.mutex);
  if (!registry.messageReceivers) registry.messageReceivers = std::make_shared<MessageReceivers>();
  return registry.messageReceivers;
}

void ServiceLocator::SetVideoSourceFactory(VideoSourceFactory factory) {
  // The wrapper pointer is non-null even when the factory itself is empty, so Get alone cannot
  // detect an empty one; CreateVideoSource tests for that.
  Set(&Registry::videoSourceFactory, std::make_shared<VideoSourceFactory>(std::move(factory)));
}

std::unique_ptr<VideoSource> ServiceLocator::CreateVideoSource() {
  auto factory = Get(&Registry::videoSourceFactory, "VideoSource");
  if (!*factory) throw InvalidOperationException("No VideoSource service is registered.");
  // The lock was released when Get returned, so the factory may itself ask the locator for
  // services.
  return (*factory)();
}

void ServiceLocator::Clear() {
  auto& registry = Services();
  // Declared outside the inner block so that it outlives the lock. Its members are then destroyed
  // in reverse order of declaration, the video factory first and the display last.
  Registry dropped;
  {
    // The services are released after the lock, so their destructors may use the locator.
    std::lock_guard lock(registry.mutex);
    // A Registry cannot be moved whole because of its mutex, hence one line per member. Moving
    // from a shared_ptr leaves it empty, so the slot then counts as unset.
    dropped.display = std::move(registry.display);
    dropped.appEnvironment = std::move(registry.appEnvironment);
    dropped.dataFolder = std::move(registry.dataFolder);
    dropped.protectedStorage = std::move(registry.protectedStorage);
    dropped.remoteSettings = std::move(registry.remoteSettings);
    dropped.javaBridge = std::move(registry.javaBridge);
    dropped.nativeDialogs = std::move(registry.nativeDialogs);
    dropped.messageReceivers = std::move(registry.messageReceivers);
    dropped.clipboard = std::move(registry.clipboard);
    dropped.videoSourceFactory = std::move(registry.videoSourceFactory);
  }
}

}  // namespace Platform
