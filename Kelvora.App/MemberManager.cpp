/*
 * Holds the non-template half of the member manager: the client it loads through, the signed-in
 * role and the loader that GetPending starts for each active index row. LoadMaster turns a missing
 * or inactive master into a warning and null, which GetPending drops from its result, while other
 * failures travel up to the caller.
 */
#include "Kelvora.App/MemberManager.h"

#include <exception>
#include <utility>

#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"

namespace Kelvora::App {

AppManager::MemberManager::MemberManager(std::shared_ptr<Client::KelvoraClient> client) : client_(std::move(client)) {
  if (!client_) throw Platform::ArgumentNullException("client");
}

AppManager::MemberManager::~MemberManager() = default;

bool AppManager::MemberManager::SignedIn() const { return current_ != nullptr; }

std::shared_ptr<Client::Tables::DbMemberRoleMaster> AppManager::MemberManager::Current() const {
  if (!current_) {
    throw Platform::InvalidOperationException("Attempted to access signed-in member when no member is signed in.");
  }
  return current_;
}

// Builds the exception without throwing it; GetRow throws it when a load ends in a null row.
Platform::KeyNotFoundException AppManager::MemberManager::NotFound(std::int64_t pKey) {
  return Platform::KeyNotFoundException(Platform::Format("Member data with ID {0} not found.", pKey));
}

// Static, with the client taken by value, so a running load keeps the client alive in its own
// frame. masterType is only referenced and must outlive the task.
Platform::Task<std::shared_ptr<Client::DbRow>> AppManager::MemberManager::LoadMaster(
    std::shared_ptr<Client::KelvoraClient> client, const Client::RowType& masterType, std::int64_t indexID,
    std::int64_t pendID) {
  std::shared_ptr<Client::DbRow> master;
  bool missing = false;
  try {
    master = co_await Client::Utilities::ReleaseContext(client->GetRow(masterType, pendID, true));
  } catch (const Platform::KeyNotFoundException&) {
    // Only noted here, so that missing, null and inactive rows share the one warning below.
    missing = true;
  }
  // A cached master row answers whatever its status.
  if (missing || !master || !master->IsActive()) {
    Platform::Log::Warning(Platform::Format("Skipped pending index row {0}: its {1} {2} is missing or inactive.",
                                            indexID, masterType.Name(), pendID));
    co_return nullptr;
  }
  co_return master;
}

}  // namespace Kelvora::App
