// IDatabaseManager: what the shell, the screens, the widgets and the domain operations call of
// the database manager: the one client, the catalogue texts (screen and field rows, content
// ratings, relationship categories), hashtags, postal codes and copies of permission sets. The
// manager implements it and AppManager holds it in its slot; tests plug a fake into the slot.
// The managers' own cache loads are the manager's other role, IRowCacheLoader.
//
//   auto client = AppManager::Database()->Client();
//   auto field = co_await AppManager::Database()->GetField(ScreenName::LCHome, "First Name");
//   auto tag = co_await AppManager::Database()->GetHashtag("#Makers");   // found or made as "#makers"
//   auto copy = co_await AppManager::Database()->CopyPermissions(template->RowID());
//
// Thread rule: any thread, as each operation says; lookups continue on worker threads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Kelvora.App/Shell/ScreenName.h"
#include "Platform/Async/Task.h"

namespace Kelvora::Client {
class KelvoraClient;
}
namespace Kelvora::Client::Tables {
class DbESRBMaster;
class DbFeatureMaster;
class DbFieldMaster;
class DbHashtagMaster;
class DbPermissionsMaster;
class DbRelationReputationCategories;
class DbZipCodes;
}  // namespace Kelvora::Client::Tables

namespace Kelvora::App {

class IDatabaseManager {
 public:
  template <typename T>
  using RowTask = Platform::Task<std::shared_ptr<T>>;

  virtual ~IDatabaseManager() = default;

  // The app's one database client (null before the manager made it). Any thread.
  [[nodiscard]] virtual std::shared_ptr<::Kelvora::Client::KelvoraClient> Client() const = 0;
  // Called by start-up once every manager's first load succeeded (the database manager records
  // this start then). Main thread.
  virtual void StartCompleted() = 0;

  // --- catalogue texts ---
  // The active field row named fieldName among the fields of screen, or among the app-wide
  // fields. A screen or name the catalogue maps do not hold throws KeyNotFoundException at once
  // (nothing is started).
  [[nodiscard]] virtual RowTask<Client::Tables::DbFieldMaster> GetField(ScreenName screen,
                                                                        const std::string& fieldName) = 0;
  [[nodiscard]] virtual RowTask<Client::Tables::DbFieldMaster> GetAppField(const std::string& fieldName) = 0;
  // The active feature row of screen; an unknown screen throws KeyNotFoundException at once.
  [[nodiscard]] virtual RowTask<Client::Tables::DbFeatureMaster> GetFeature(ScreenName screen) = 0;
  // Content ratings by key; relationship categories in the cache's order.
  [[nodiscard]] virtual std::vector<std::shared_ptr<Client::Tables::DbESRBMaster>> Ratings() const = 0;
  [[nodiscard]] virtual std::vector<std::shared_ptr<Client::Tables::DbRelationReputationCategories>> RelRepCategories()
      const = 0;

  // --- hashtags ---
  // Not empty and beginning with "#".
  [[nodiscard]] static bool HashtagValid(std::string_view hashtag);
  // The row named as the lower-cased text: from the hashtag cache, else searched; null when none.
  [[nodiscard]] virtual RowTask<Client::Tables::DbHashtagMaster> GetHashtagOrDefault(std::string hashtag) = 0;
  [[nodiscard]] virtual Platform::Task<bool> HashtagExists(std::string hashtag) = 0;
  // The existing row, else a new active one named as the lower-cased text, inserted. An invalid
  // text throws ArgumentException "\"{0}\" is not a valid hashtag." ("hashtag"), nothing sent.
  [[nodiscard]] virtual RowTask<Client::Tables::DbHashtagMaster> GetHashtag(std::string hashtag) = 0;

  // --- lookups and copies ---
  // The first active postal-code row of exactly that code, or null.
  [[nodiscard]] virtual RowTask<Client::Tables::DbZipCodes> GetZip(std::string zip) = 0;
  // The active set of that key (the client's not-found failure otherwise), copied; or a deep
  // copy of the given set. The copy is inserted: it carries its own new key.
  [[nodiscard]] virtual RowTask<Client::Tables::DbPermissionsMaster> CopyPermissions(std::int64_t rowID) = 0;
  [[nodiscard]] virtual RowTask<Client::Tables::DbPermissionsMaster> CopyPermissions(
      std::shared_ptr<Client::Tables::DbPermissionsMaster> permissions) = 0;

 protected:
  IDatabaseManager() = default;
  IDatabaseManager(const IDatabaseManager&) = delete;
  IDatabaseManager& operator=(const IDatabaseManager&) = delete;
};

}  // namespace Kelvora::App
