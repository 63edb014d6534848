/*
 * Serves the app's configuration from two process-wide snapshots: remote values parsed from the
 * keys of the remote-settings service, and deployment values read from a JSON file. The first use
 * of a remote value initialises the store, applies the service's values and subscribes to later
 * deliveries, which come back through SetValues. Writers replace the shared pointer under
 * snapshotMutex rather than edit the object behind it, so a getter reads one complete state while
 * a delivery is applied. Where both locks are needed, writeMutex is taken before snapshotMutex.
 * Near the end, fixed lists and SQL text are built on first use and kept in local statics.
 */
#include "Kelvora.App/Shell/Settings.h"

#include <atomic>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>

#include "Kelvora.Client/DbRow.h"
#include "Kelvora.Client/Tables/DbMemberPhotos.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "TovixTools/Utils.h"

namespace Kelvora::App {
namespace {

// The clock of LastUpdated; tests set it.
std::mutex& ClockMutex() {
  static std::mutex mutex;
  return mutex;
}
std::function<Platform::DateTime()>& TheClock() {
  static std::function<Platform::DateTime()> clock;
  return clock;
}
// Copies the clock under the lock but calls it outside, so a test clock that itself calls SetClock
// does not lock ClockMutex twice. An empty function, as after Reset, means the system clock.
Platform::DateTime Now() {
  std::function<Platform::DateTime()> clock;
  {
    std::lock_guard lock(ClockMutex());
    clock = TheClock();
  }
  return clock ? clock() : Platform::DateTime::Now();
}

using Platform::Log;

// One complete set of remote values. Once published an instance is not edited again: a writer
// copies it, changes the copy and publishes that, which is why a reader may use its pointer
// without a lock.
struct RemoteState {
  bool maintenanceActive = false;
  Version latestVersion{0, 0};
  std::optional<std::string> updateLink;
  App::UpdateNeed updateNeed = App::UpdateNeed::None;
  std::string baseApiUrl;
  std::string s3IdentityPoolId;
  std::string s3PhotoBucket;
  std::int32_t systemImagesMember = 0;
  Platform::DateTime lastUpdated;
};

// Swapped as a whole by LoadDeployment and Reset. It does not depend on the remote values and
// needs no initialisation.
struct Deployment {
  std::string botEmailSuffix;
  std::string feedbackAddress;
  std::string supportAddress;
  std::string introVideoPath;
  std::string s3Endpoint;
  std::string s3IdentityEndpoint;
};

// Writers (initialisation, deliveries, Update, Reset) take writeMutex and build a new state;
// readers only take snapshotMutex for the time of copying the pointer.
struct Store {
  std::mutex writeMutex;
  // Read without a lock on the fast path of EnsureInitialized, but changed only under writeMutex.
  std::atomic<bool> initialized{false};
  Platform::Subscription subscription;
  std::mutex snapshotMutex;
  // Null before the initialisation and after Reset; writers that start from the previous state
  // check for this.
  std::shared_ptr<const RemoteState> state;
  // Starts as an empty object rather than null, so the deployment getters can dereference it
  // before LoadDeployment has run.
  std::shared_ptr<const Deployment> deployment = std::make_shared<Deployment>();
};

// The local static is built at the first call, so the store exists whenever it is first asked for,
// whatever the order of static initialisation.
Store& TheStore() {
  static Store store;
  return store;
}

// The returned pointer keeps its state alive even when Publish replaces it a moment later.
std::shared_ptr<const RemoteState> Snapshot() {
  auto& store = TheStore();
  std::lock_guard lock(store.snapshotMutex);
  return store.state;
}

// Takes snapshotMutex itself, so the caller must not hold it: std::mutex is not recursive.
void Publish(std::shared_ptr<const RemoteState> state) {
  auto& store = TheStore();
  std::lock_guard lock(store.snapshotMutex);
  store.state = std::move(state);
}

// Keeps empty parts and returns at least one, so parts[0] exists for every input: "A-" gives "A"
// and "", and an empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const auto end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

bool IsLoopbackHost(std::string host) {
  for (auto& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (host == "localhost" || host == "[::1]") return true;
  if (!host.starts_with("127.")) return false;
  const auto parts = Split(host, '.');
  if (parts.size() != 4) return false;
  for (const auto& part : parts) {
    // At most three characters, all digits by the loop below, keep std::stoi from throwing.
    if (part.empty() || part.size() > 3) return false;
    for (char c : part)
      if (c < '0' || c > '9') return false;
    if (std::stoi(part) > 255) return false;
  }
  return true;
}

// https anywhere; plain http only to this machine (the local test service).
bool IsAcceptedServiceAddress(const std::string& url) {
  std::string lower = url;
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.starts_with("https://")) return lower.size() > 8;
  if (!lower.starts_with("http://")) return false;
  std::string authority = url.substr(
      7, url.find_first_of("/?#", 7) == std::string::npos ? std::string::npos : url.find_first_of("/?#", 7) - 7);
  if (const auto at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
  std::string host;
  // An IPv6 host holds colons itself, so it is cut at its bracket instead of at the first colon:
  // "[::1]:4568" gives "[::1]", the form IsLoopbackHost compares with.
  if (authority.starts_with("[")) {
    const auto close = authority.find(']');
    if (close == std::string::npos) return false;
    host = authority.substr(0, close + 1);
  } else {
    host = authority.substr(0, authority.find(':'));
  }
  return IsLoopbackHost(host);
}

// Per name, the keys by ascending version.
using VersionedKeys = std::map<std::string, std::map<Version, std::string>>;

// The highest version not above `current`; when all are above, the lowest.
std::optional<std::string> ChooseKey(const VersionedKeys& keys, const std::string& name, const Version& current) {
  const auto found = keys.find(name);
  if (found == keys.end() || found->second.empty()) {
    Log::Warning("No key could be found because the version list was empty.");
    return std::nullopt;
  }
  const auto& list = found->second;
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (!(current < it->first)) return it->second;
  return list.begin()->second;
}

// An unreadable version counts as 0.0, which makes ChooseKey fall back to the lowest listed
// version when every listed one is above it.
Version CurrentAppVersion(const Platform::AppEnvironment& environment) {
  const auto text = environment.Version();
  if (auto version = Version::TryParse(text)) return *version;
  Log::Warning(Platform::Format("App version \"{0}\" could not be parsed!", text));
  return Version(0, 0);
}

// The caller holds writeMutex, so no other writer can publish between the reading of `previous`
// and the Publish at the end. Starting from a copy carries over LastUpdated and those values whose
// key is absent this time.
void ApplyRemoteValues(const RemoteState& previous) {
  const auto environment = Platform::ServiceLocator::GetAppEnvironment();
  const auto remote = Platform::ServiceLocator::GetRemoteSettings();
  auto next = std::make_shared<RemoteState>(previous);
  const Version current = CurrentAppVersion(*environment);
  std::optional<Version> latest;
  std::optional<Version> minimum;
  std::optional<std::string> updateLink;
  VersionedKeys versioned;

  // Makes the callback for GetVersion. It holds references to the key and the slot, which is sound
  // because GetVersion calls it before returning. A text that does not parse leaves the slot
  // empty, so a later key for the same platform can still fill it.
  const auto storeVersion = [](const std::string& key, std::optional<Version>& slot) {
    return [&key, &slot](const std::string& text) {
      if (auto version = Version::TryParse(text))
        slot = *version;
      else
        Log::Warning(Platform::Format("Key \"{0}\" value could not be parsed as a version!", key));
    };
  };

  for (const auto& key : remote->GetKeys()) {
    // Handled before the split because this key has no "-" and would be skipped there with a
    // warning.
    if (key == "MaintenanceActive") {
      next->maintenanceActive = remote->GetBool(key);
      continue;
    }
    const auto parts = Split(key, '-');
    if (parts.size() < 2) {
      Log::Warning(Platform::Format("Key \"{0}\" could not be split into key/version pair!", key));
      continue;
    }
    const auto& name = parts[0];
    if (name == "LatestVersion" || name == "MinVersion") {
      // The slot stays empty after a key of another platform, so the loop goes on until one for
      // the running platform has filled it.
      auto& slot = name == "LatestVersion" ? latest : minimum;
      if (!slot) Settings::GetVersion(key, parts[1], storeVersion(key, slot));
      continue;
    }
    if (name == "UpdateLink") {
      if (!updateLink) Settings::GetVersion(key, parts[1], [&](const std::string& text) { updateLink = text; });
      continue;
    }
    // Any other name is collected here with its version; the names that matter are picked by
    // ChooseKey after the loop, when all their versions are known.
    const auto version = Version::TryParse(parts[1]);
    if (!version) {
      Log::Warning(Platform::Format("Key \"{0}\" version could not be parsed!", key));
      continue;
    }
    // emplace does not overwrite, so of two keys with an equal version the first one in the
    // service's order stays.
    if (!versioned[name].emplace(*version, key).second)
      Log::Warning(Platform::Format("Key \"{0}\" duplicates an earlier version!", key));
  }

  // Falling back to the running version makes the matching comparison below false, so a missing
  // key never asks for an update.
  if (!latest) {
    Log::Warning("Latest version was not found!");
    latest = current;
  }
  if (!minimum) {
    Log::Warning("Minimum version was not found!");
    minimum = current;
  }
  // These three are worked out anew at each delivery and not carried over: when no update link
  // arrives, the old one is cleared.
  next->latestVersion = *latest;
  next->updateLink = updateLink;
  // The minimum is tested first because it outranks the latest. With minimum 1.2 and latest 1.5, a
  // running 1.0 is Required, 1.3 is Available and 1.5 is None.
  next->updateNeed = current < *minimum  ? App::UpdateNeed::Required
                     : current < *latest ? App::UpdateNeed::Available
                                         : App::UpdateNeed::None;

  // Without a key, or with a refused address, `next` keeps the base address copied from the
  // previous state.
  if (auto key = ChooseKey(versioned, "BaseApiUrl", current)) {
    auto url = remote->GetString(*key);
    if (IsAcceptedServiceAddress(url))
      next->baseApiUrl = std::move(url);
    else
      Log::Warning(Platform::Format("Key \"{0}\" is not an https address and was skipped!", *key));
  }
  if (auto key = ChooseKey(versioned, "S3IdentityPoolId", current)) next->s3IdentityPoolId = remote->GetString(*key);
  if (auto key = ChooseKey(versioned, "S3PhotoBucket", current)) next->s3PhotoBucket = remote->GetString(*key);
  if (auto key = ChooseKey(versioned, "SystemImagesMember", current)) next->systemImagesMember = remote->GetInt(*key);
  Publish(std::move(next));
  Log::Info("Updated Settings");
}

// Initialises on first use; true when this call did it (and so already applied the values).
bool EnsureInitialized() {
  auto& store = TheStore();
  if (store.initialized.load(std::memory_order_acquire)) return false;
  std::lock_guard lock(store.writeMutex);
  if (store.initialized.load(std::memory_order_relaxed)) return false;
  RemoteState first;
  first.lastUpdated = Now();
  // Published before the flag is set, so a thread that sees the flag and skips the lock finds a
  // state and not a null pointer.
  Publish(std::make_shared<RemoteState>(first));
  store.initialized.store(true, std::memory_order_release);
  ApplyRemoteValues(first);
  store.subscription =
      Platform::ServiceLocator::GetRemoteSettings()->Updated().Subscribe([] { Settings::SetValues(); });
  return true;
}

// Initialises before copying the pointer, since the getters below dereference the result without a
// null check.
std::shared_ptr<const RemoteState> Values() {
  EnsureInitialized();
  return Snapshot();
}

std::shared_ptr<const Deployment> DeploymentValues() {
  auto& store = TheStore();
  std::lock_guard lock(store.snapshotMutex);
  return store.deployment;
}

}  // namespace

bool Settings::MaintenanceActive() { return Values()->maintenanceActive; }
Version Settings::LatestVersion() { return Values()->latestVersion; }
std::optional<std::string> Settings::UpdateLink() { return Values()->updateLink; }
App::UpdateNeed Settings::UpdateNeed() { return Values()->updateNeed; }
std::string Settings::BaseApiUrl() { return Values()->baseApiUrl; }
std::string Settings::S3IdentityPoolId() { return Values()->s3IdentityPoolId; }
std::string Settings::S3PhotoBucket() { return Values()->s3PhotoBucket; }
std::int32_t Settings::SystemImagesMember() { return Values()->systemImagesMember; }
Platform::DateTime Settings::LastUpdated() { return Values()->lastUpdated; }

// When this very call initialised the store, the current values are already applied and a second
// pass would only repeat the work and its warnings.
void Settings::SetValues() {
  if (EnsureInitialized()) return;
  auto& store = TheStore();
  std::lock_guard lock(store.writeMutex);
  // The state is null when a Reset got the lock after the check above; the delivery is then
  // dropped and the next use initialises again.
  if (auto previous = Snapshot()) ApplyRemoteValues(*previous);
}

// LastUpdated tells when the refresh was asked for, not when its values arrived. The stamp goes
// into a copy, so the other values stay as they were.
void Settings::Update() {
  EnsureInitialized();
  auto& store = TheStore();
  {
    std::lock_guard lock(store.writeMutex);
    if (auto previous = Snapshot()) {
      auto next = std::make_shared<RemoteState>(*previous);
      next->lastUpdated = Now();
      Publish(std::move(next));
    }
  }
  // Outside the lock: a service that delivers at once re-enters SetValues.
  Platform::ServiceLocator::GetRemoteSettings()->ForceUpdate();
}

// The platform name must match an enum name exactly, including case. A valid name of another
// platform returns silently; only an unknown name is logged. `store` runs at most once, before the
// return.
void Settings::GetVersion(const std::string& key, std::string_view platformText,
                          const std::function<void(const std::string&)>& store) {
  std::optional<Platform::RuntimePlatform> platform;
  for (const auto& entry : PlatformEnumNames(Platform::RuntimePlatform{}))
    if (entry.name == platformText) platform = entry.value;
  if (!platform) {
    Log::Warning(Platform::Format("Key \"{0}\" runtime platform could not be parsed!", key));
    return;
  }
  if (*platform == Platform::ServiceLocator::GetAppEnvironment()->CurrentPlatform())
    store(Platform::ServiceLocator::GetRemoteSettings()->GetString(key));
}

void Settings::SetClock(std::function<Platform::DateTime()> clock) {
  std::lock_guard lock(ClockMutex());
  TheClock() = std::move(clock);
}

// Clears flag and state under writeMutex, so no initialisation or delivery can be halfway through
// when they vanish.
void Settings::Reset() {
  SetClock(nullptr);
  auto& store = TheStore();
  // Declared outside the block so that the old subscription is destroyed after both locks are
  // released.
  Platform::Subscription old;
  {
    std::lock_guard lock(store.writeMutex);
    old = std::move(store.subscription);
    store.initialized.store(false, std::memory_order_release);
    // Must come before snapshotLock, because Publish locks the same mutex.
    Publish(nullptr);
    std::lock_guard snapshotLock(store.snapshotMutex);
    store.deployment = std::make_shared<Deployment>();
  }
}

// Builds the new values aside and swaps them in at the end, so readers see either the old
// deployment or the new one.
bool Settings::LoadDeployment(const std::filesystem::path& file) {
  auto values = std::make_shared<Deployment>();
  bool read = false;
  std::error_code exists;
  // The error_code overload does not throw: a failed check counts as a missing file, giving false
  // without a warning.
  if (std::filesystem::exists(file, exists)) {
    try {
      std::ifstream in(file, std::ios::binary);
      if (!in) throw Platform::IOException("The file could not be opened.");
      const auto json = nlohmann::json::parse(in);
      if (!json.is_object()) throw Platform::FormatException("The deployment file does not hold a JSON object.");
      // An absent name is an empty text, but a value of another type throws and so discards the
      // whole file, not just that entry.
      const auto text = [&json](const char* name) {
        const auto found = json.find(name);
        if (found == json.end()) return std::string();
        if (!found->is_string()) throw Platform::FormatException(Platform::Format("\"{0}\" is not a text.", name));
        return found->get<std::string>();
      };
      values->botEmailSuffix = text("BotEmailSuffix");
      values->feedbackAddress = text("FeedbackAddress");
      values->supportAddress = text("SupportAddress");
      values->introVideoPath = text("IntroVideoPath");
      // The store's requests carry signatures and session tokens, the identity service's
      // answers the credentials themselves: never in plain text over the network.
      const auto address = [&text](const char* name) {
        auto url = text(name);
        if (url.empty() || IsAcceptedServiceAddress(url)) return url;
        Log::Warning(Platform::Format("Deployment value \"{0}\" is not an https address and was skipped!", name));
        return std::string();
      };
      values->s3Endpoint = address("S3Endpoint");
      values->s3IdentityEndpoint = address("S3IdentityEndpoint");
      read = true;
    } catch (const std::exception& e) {
      Log::Warning(Platform::Format("Deployment file \"{0}\" could not be read: {1}", file.string(), e.what()));
      // Drops what was read before the failure, so no half-filled deployment is published.
      values = std::make_shared<Deployment>();
    }
  }
  // Reached on failure and for a missing file as well: values from an earlier load are then
  // replaced by empty ones.
  auto& store = TheStore();
  std::lock_guard lock(store.snapshotMutex);
  store.deployment = std::move(values);
  return read;
}

std::string Settings::BotEmailSuffix() { return DeploymentValues()->botEmailSuffix; }
std::string Settings::FeedbackAddress() { return DeploymentValues()->feedbackAddress; }
std::string Settings::SupportAddress() { return DeploymentValues()->supportAddress; }
std::string Settings::IntroVideoPath() { return DeploymentValues()->introVideoPath; }
std::string Settings::S3Endpoint() { return DeploymentValues()->s3Endpoint; }
std::string Settings::S3IdentityEndpoint() { return DeploymentValues()->s3IdentityEndpoint; }

// Hands out the one shared object by reference, so what a caller writes is what later callers
// read.
Data::DescLimits& Settings::PendConnectionLimits() {
  static Data::DescLimits limits;
  return limits;
}

const std::string& Settings::SphereFile() {
  static const std::string file =
      Client::DbRow::GetTableAbbr<Client::Tables::DbSphereMaster>() + std::string(TableCacheFileExtension);
  return file;
}

// Skips Reasons[0], so the text at position i belongs to Reasons[i + 1]: the four reasons give
// three texts.
const std::vector<std::string>& Settings::ReasonOptions() {
  static const std::vector<std::string> options = [] {
    std::vector<std::string> texts;
    for (std::size_t i = 1; i < Reasons.size(); ++i) texts.push_back(TovixTools::Utils::ToStringSpaced(Reasons[i]));
    return texts;
  }();
  return options;
}

// Builds one SQL expression that joins the name columns with spaces, so a search can match text
// running across two of them, such as first and last name.
const std::string& Settings::MemberNameColumns() {
  static const std::string text = [] {
    using Client::Tables::DbMemberRoleMaster;
    // Formats to " || ' ' || ", so two columns a and b become "a || ' ' || b".
    const std::string separator = Platform::Format("{0}' '{1}", " || ", " || ");
    std::string joined;
    for (const auto& column : {DbMemberRoleMaster::FirstNameColumn(), DbMemberRoleMaster::LastNameColumn(),
                               DbMemberRoleMaster::OrgNameColumn(), DbMemberRoleMaster::NicknameColumn(),
                               DbMemberRoleMaster::FormalNameColumn()}) {
      if (!joined.empty()) joined += separator;
      // In SQL a NULL operand makes the whole "||" chain NULL, so each column is coalesced to an
      // empty text first.
      joined += column.ToSqlCoalesceString("''");
    }
    return joined;
  }();
  return text;
}

// Nine columns of DbMemberRoleMaster come first, then two of DbMemberPhotos.
const std::vector<Client::ColumnInfo>& Settings::MemberSearchColumns() {
  using Client::Tables::DbMemberPhotos;
  using Client::Tables::DbMemberRoleMaster;
  static const std::vector<Client::ColumnInfo> columns{DbMemberRoleMaster::MemberRoleIDColumn(),
                                                       DbMemberRoleMaster::FirstNameColumn(),
                                                       DbMemberRoleMaster::LastNameColumn(),
                                                       DbMemberRoleMaster::OrgNameColumn(),
                                                       DbMemberRoleMaster::RoleNameColumn(),
                                                       DbMemberRoleMaster::TagLineColumn(),
                                                       DbMemberRoleMaster::EmailColumn(),
                                                       DbMemberRoleMaster::MemberPhotoIDColumn(),
                                                       DbMemberRoleMaster::PermissionsIDColumn(),
                                                       DbMemberPhotos::PhotoAlbumColumn(),
                                                       DbMemberPhotos::NumColumn()};
  return columns;
}

}  // namespace Kelvora::App
