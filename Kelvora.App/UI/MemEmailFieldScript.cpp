/*
 * Checks, shows and stores the e-mail address of a role. The format test looks at the text alone,
 * while the test for an address in use asks the member manager and so runs as an asynchronous
 * manual test when an edit ends. A store joins the queue of the role's e-mail list, which keeps
 * two stores from each adding a row.
 */
#include "Kelvora.App/UI/MemEmailFieldScript.h"

#include <string>
#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IEmailManager.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.Client/Tables/DbMemberEmails.h"

namespace Kelvora::App::UI {
namespace {

// The role's own address, or one no member uses.
Platform::Task<bool> IsFree(Platform::ObjectHandle<MemEmailFieldScript> field, std::string text) {
  const auto script = field.Get();
  if (!script) co_return false;
  // Accepted before the lookup, which could otherwise find this very member and reject an
  // unchanged address.
  if (const auto& role = script->Role(); role && role->Email() && *role->Email() == text) co_return true;
  const bool exists = co_await AppManager::Members()->CheckMemberExists(text);
  co_return !exists;
}

}  // namespace

void MemEmailFieldScript::AddValidityTests() {
  Field()->AddAlertedValidityTest([](const std::string& text) { return AppManager::Emails()->IsValidAddress(text); },
                                  KVInputField::DbKey::InvalidAlert);
  // A handle, so that the test kept by the input field does not keep this component alive.
  const Platform::ObjectHandle<MemEmailFieldScript> self(
      std::static_pointer_cast<MemEmailFieldScript>(shared_from_this()));
  Field()->AddAlertedManualValidityTest(
      TovixTools::Widgets::AsyncValidityTest([self](const std::string& text) { return IsFree(self, text); }),
      KVInputField::DbKey::ExistsAlert);
}

void MemEmailFieldScript::DisplayEmail() { ShowNow(RequireRole()->Email()); }

void MemEmailFieldScript::StoreEmail() {
  const auto role = RequireRole();
  // The text is read here, before the wait for the lock, so later typing does not change what this
  // store writes.
  AddStoreTask(
      Serialised(role->MemberEmailsList(), [role, text = Text()] { return Extensions::SetEmail(role, text); }));
}

}  // namespace Kelvora::App::UI
