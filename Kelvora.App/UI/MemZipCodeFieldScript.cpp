/*
 * Shows the postal code of a role's address, checks an edited code against the database and queues
 * the change to the address. The steps share zipCode: LookUp writes it when the validity test
 * runs, and StoreZipCode later reads it. DisplayZipCode takes its text from the address's own row
 * and leaves zipCode alone.
 */
#include "Kelvora.App/UI/MemZipCodeFieldScript.h"

#include <utility>

#include "Kelvora.App/Managers/IDatabaseManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"

namespace Kelvora::App::UI {
namespace {

using Client::Tables::DbZipCodes;

Platform::Task<bool> LookUp(Platform::ObjectHandle<MemZipCodeFieldScript> field, std::string text) {
  // Returning here leaves zipCode as it was, so a row from an earlier look-up can outlive its
  // text; StoreZipCode compares the two before using it.
  if (text.empty()) co_return false;
  const auto found = co_await AppManager::Database()->GetZip(text);
  // The field may be gone after the wait, so the handle is resolved here. An unknown code stores
  // null and so drops the row found before.
  if (const auto script = field.Get()) script->zipCode = found;
  co_return found != nullptr;
}

Platform::Task<> DisplayCode(Platform::ObjectHandle<MemZipCodeFieldScript> field,
                             std::shared_ptr<Client::Tables::DbMemberRoleMaster> role) {
  const auto address = co_await MemInfoFieldScript::FirstActive(role->MemberAddressesList());
  if (!address) {
    if (const auto shown = field.Get()) shown->SetText("");
    co_return;
  }
  const auto client = AppManager::Database()->Client();
  if (!client) throw Platform::InvalidOperationException("The database manager has no client.");
  const auto zip = co_await client->GetRow<DbZipCodes>(address->Zip());
  if (const auto shown = field.Get()) shown->SetText(zip->ZipCode().value_or(""));
}

}  // namespace

void MemZipCodeFieldScript::AddValidityTests() {
  const Platform::ObjectHandle<MemZipCodeFieldScript> self(
      std::static_pointer_cast<MemZipCodeFieldScript>(shared_from_this()));
  Field()->AddAlertedManualValidityTest(
      TovixTools::Widgets::AsyncValidityTest([self](const std::string& text) { return LookUp(self, text); }),
      KVInputField::DbKey::InvalidAlert);
}

void MemZipCodeFieldScript::DisplayZipCode() {
  SetDisplayTask(DisplayCode(std::static_pointer_cast<MemZipCodeFieldScript>(shared_from_this()), RequireRole()));
}

void MemZipCodeFieldScript::StoreZipCode() {
  (void)RequireRole();
  // Only a row looked up for exactly this text may fill the address.
  if (!zipCode || zipCode->ZipCode().value_or("") != Text()) {
    Platform::Log::Warning(Platform::Format(
        "The postal-code field {0} has no postal-code row for its text; the address is left unchanged.", Path()));
    return;
  }
  // The closure shares ownership of the row, so a later look-up that replaces zipCode cannot
  // change a store already queued.
  AddStoreTask(StoreAddress([zip = zipCode](Client::Tables::DbMemberAddresses& address) { address.SetZipCode(*zip); }));
}

}  // namespace Kelvora::App::UI
