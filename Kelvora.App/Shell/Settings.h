// Settings: the app's configuration. A few values come from the remote-settings service and
// are re-read on every delivery; the deployment values come from the deployment file; the rest
// are constants.
//
//   if (Settings::UpdateNeed() == UpdateNeed::Required) { ... }
//   auto url = Settings::BaseApiUrl();            // chosen by the running app version
//   FileUtils::Serialize(Settings::LastHomeScreenFile, ScreenName::LCHome);
//   Settings::Update();                           // forced refresh; values arrive with the next delivery
//
// Remote values: the first read of one (or SetValues, Update) initialises the class: it stamps
// LastUpdated, applies the service's current values once and subscribes to every later
// delivery. Keys are "MaintenanceActive"; "LatestVersion", "MinVersion", "UpdateLink" + "-" +
// platform name (the first key for the running platform wins); "BaseApiUrl", "S3IdentityPoolId",
// "S3PhotoBucket", "SystemImagesMember" + "-" + app version (the highest version not above the
// running one, else the lowest). A malformed key or value is skipped with a warning; a delivery
// never fails. MaintenanceActive keeps its last value when the key goes away.
//
// Thread rule: every getter from any thread (the remote values are one immutable snapshot,
// replaced whole under a lock); SetValues runs where the service raises its event (the main
// thread). Ownership: process-wide; Reset forgets the state (tests, between cases).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Kelvora.App/Data/DescLimits.h"
#include "Kelvora.App/Shell/ScreenName.h"
#include "Kelvora.App/Shell/Version.h"
#include "Kelvora.Client/ColumnInfo.h"
#include "Kelvora.Client/Tables/DbRelationReputationCategories.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/TimeSpan.h"
#include "Platform/Engine/UI/Color.h"

namespace Kelvora::App {

enum class UpdateNeed { None = 0, Available = 1, Required = 2 };
PLATFORM_ENUM_NAMES(UpdateNeed, None, Available, Required)

class Settings final {
 public:
  Settings() = delete;

  // --- remote values ---
  [[nodiscard]] static bool MaintenanceActive();
  // The newest version for the running platform; the running version when the service names none.
  [[nodiscard]] static Version LatestVersion();
  // The store address the update screen opens; nothing when the service names none.
  [[nodiscard]] static std::optional<std::string> UpdateLink();
  [[nodiscard]] static App::UpdateNeed UpdateNeed();
  [[nodiscard]] static std::string BaseApiUrl();
  [[nodiscard]] static std::string S3IdentityPoolId();
  [[nodiscard]] static std::string S3PhotoBucket();
  [[nodiscard]] static std::int32_t SystemImagesMember();
  // Local time of the last forced refresh (Update), or of the initialisation.
  [[nodiscard]] static Platform::DateTime LastUpdated();

  // Applies the remote-settings service's current values.
  static void SetValues();
  // Asks the service for a forced refresh and stamps LastUpdated; the values arrive later.
  static void Update();
  // When `platformText` names the running platform, hands the key's text value to `store`;
  // a text that names no platform logs "Key \"{0}\" runtime platform could not be parsed!".
  static void GetVersion(const std::string& key, std::string_view platformText,
                         const std::function<void(const std::string&)>& store);
  // Forgets the remote values and the subscription (and the clock); the next use initialises again.
  static void Reset();
  // The clock of LastUpdated (default DateTime::Now; null restores it). For tests.
  static void SetClock(std::function<Platform::DateTime()> clock);

  // --- deployment values (empty until loaded, and when the file does not name them) ---
  // Reads the JSON object of the deployment file: "BotEmailSuffix", "FeedbackAddress",
  // "SupportAddress", "IntroVideoPath", "S3Endpoint", "S3IdentityEndpoint" (texts). A missing
  // file leaves all empty; an unreadable one logs a warning and leaves all empty. An address of
  // the two endpoints that is neither https nor plain http to this machine is skipped with a
  // warning (it stays empty). Answers whether the file was read.
  static bool LoadDeployment(const std::filesystem::path& file);
  [[nodiscard]] static std::string BotEmailSuffix();
  [[nodiscard]] static std::string FeedbackAddress();
  [[nodiscard]] static std::string SupportAddress();
  [[nodiscard]] static std::string IntroVideoPath();
  // The photo store's address for path-style requests ("http://127.0.0.1:4568", a local store);
  // empty: the storage service's own address of the bucket in AwsRegion.
  [[nodiscard]] static std::string S3Endpoint();
  // The identity service that hands out the photo store's credentials for S3IdentityPoolId
  // ("http://127.0.0.1:4569/"); empty: the storage service's own one in AwsRegion.
  [[nodiscard]] static std::string S3IdentityEndpoint();

  // --- files (relative to the data folder) ---
  static constexpr std::string_view LastOpenedVersionFile = "lopnv.data";
  static constexpr std::string_view LastOpenedTimeFile = "lopnt.data";
  static constexpr std::string_view LastHomeScreenFile = "lhm.data";
  // A record of the protected storage, not a file of the data folder.
  static constexpr std::string_view CredentialsFile = "security\\crd.data";
  static constexpr std::string_view TableCacheFileExtension = ".cache";
  static constexpr std::string_view PhotoCacheFolder = "photos";
  // The sphere table's abbreviation and ".cache".
  [[nodiscard]] static const std::string& SphereFile();

  // --- screens and navigation ---
  static constexpr std::array<ScreenName, 3> HomeScreens{ScreenName::MyProfile, ScreenName::LCHome, ScreenName::LWHome};
  static constexpr std::array<ScreenName, 3> NoFooterScreens{ScreenName::UpdateAvailable, ScreenName::ResetPassword,
                                                             ScreenName::SetProfileInfo};
  static constexpr std::string_view PopupsFolder = "Popups/";
  static constexpr int PopupBaseSortingOrder = 2000;
  static constexpr int PopupSortSpacing = 20;

  // --- texts, limits and rules ---
  static constexpr int DefaultCharLimit = 4000;
  static constexpr int SearchCharMin = 3;
  static constexpr char HashtagSymbol = '#';
  static constexpr std::string_view KeepInputAliveTag = "KeepInputAlive";
  static constexpr std::string_view VisibilityToggleTemplate = "VisibilityToggle";
  static constexpr std::string_view FieldEditButtonTemplate = "FieldEditButton";
  static constexpr std::string_view InputFieldMessageTemplate = "InputFieldMessage";
  static constexpr std::string_view RichTextControlsTemplate = "RichTextControls";
  static constexpr float MessageShowSecs = 6.0F;
  static constexpr float MessageFadeSecs = 0.2F;
  static constexpr float MessageFadeDelaySecs = 1.0F;
  static constexpr Platform::TimeSpan CacheExpireTime{1, 0, 0, 0};
  // The limits of the pending-connection texts, all unset at first: the connection form stores
  // its field limits here and the description popup reads them (main thread).
  [[nodiscard]] static Data::DescLimits& PendConnectionLimits();

  // --- colours ---
  static constexpr Platform::Color DefaultColor{0.24F, 0.71F, 0.89F, 1.0F};
  static constexpr Platform::Color InvalidColor{1.0F, 0.44F, 0.44F, 1.0F};
  static constexpr Platform::Color GoldColor{0.97F, 0.71F, 0.19F, 1.0F};
  static constexpr float SphereBarColorMult = 0.6F;

  // --- connections and test accounts ---
  using ReasonKey = Client::Tables::DbRelationReputationCategories::Keys;
  // None, Business, Personal, Community: a reason dropdown's index is an index into this list.
  static constexpr std::array<ReasonKey, 4> Reasons{ReasonKey::None, ReasonKey::Business, ReasonKey::Personal,
                                                    ReasonKey::Community};
  // The option texts of a reason dropdown: Reasons from the second on, spaced ("Business", ...).
  [[nodiscard]] static const std::vector<std::string>& ReasonOptions();
  static constexpr double BotRefuseChance = 0.2;
  static constexpr std::array<std::int64_t, 1> BotRefuseSpheres{197};

  // --- links, photos and video ---
  static constexpr std::string_view EmailLinkPrefix = "mailto:";
  static constexpr std::string_view SmsLinkPrefix = "sms:";
  static constexpr std::string_view PhoneLinkPrefix = "tel:";
  static constexpr std::string_view AwsRegion = "us-east-2";
  static constexpr std::string_view SpherePhotosAlbum = "Spheres";
  static constexpr int DefaultPhotoSizePct = 600;
  static constexpr int PhotoCacheMax = 20;
  static constexpr int MaxPhotoSize = 512;
  static constexpr int VideoX = 640;
  static constexpr int VideoY = 360;

  // --- query fragments of member searches ---
  // The five name columns of a role, each "COALESCE(mrm.<name>, '')", joined by " || ' ' || ".
  [[nodiscard]] static const std::string& MemberNameColumns();
  // The eleven columns a member search fetches, in order.
  [[nodiscard]] static const std::vector<Client::ColumnInfo>& MemberSearchColumns();
};

}  // namespace Kelvora::App
