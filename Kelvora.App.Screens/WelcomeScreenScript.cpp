/*
 * Greets the new member, opens the agreement and completes the sign-up. OnScreenLoaded has to run
 * first, since it stores the member data and role that Accept works on. A tap on accept passes
 * through OnAcceptClicked, which lets one attempt run at a time.
 */
#include "Kelvora.App.Screens/WelcomeScreenScript.h"

#include <cstdint>
#include <string>
#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.Client/DbStatusMasterKeys.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Object.h"
#include "Platform/Services/ServiceLocator.h"

namespace Kelvora::App::Screens {

using Client::Tables::DbMemberData;
using Client::Tables::DbMemberRoleMaster;

Platform::Task<> WelcomeScreenScript::OnScreenLoaded(const Data::Args& data) {
  newData = Extensions::Extract<std::shared_ptr<DbMemberData>>(data, 0);
  newRole = Extensions::Extract<std::shared_ptr<DbMemberRoleMaster>>(data, 1);
  headerText->SetText(Platform::Format(Greeting, UI::KVText::Literal(Extensions::GetShortName(*newRole))));
  if (eulaButton) {
    tokens_.push_back(eulaButton->OnClick().Subscribe([this] { Platform::Forget(OpenAgreement()); }));
  }
  co_return;
}

Platform::Task<> WelcomeScreenScript::OpenAgreement() {
  const auto field = eulaButton->Owner()->GetComponent<UI::FieldScript>();
  if (!field) co_return;
  auto loading = field->GetField();
  const auto row = co_await std::move(loading);
  // A missing row and an unset Value1 both end as an empty address, and the tap then opens
  // nothing.
  const std::string address = row ? row->Value1().value_or("") : "";
  if (address.empty()) co_return;
  Platform::ServiceLocator::GetAppEnvironment()->OpenURL(address);
}

void WelcomeScreenScript::OnAcceptClicked() {
  if (accepting_) return;  // a second tap while the first is on its way
  accepting_ = true;
  Platform::Forget(Accept());
}

Platform::Task<> WelcomeScreenScript::Accept() {
  // The handle lets the failure path test whether the screen still exists after an await. Data,
  // role and members are held as locals, so the steps after an await do not read the screen's
  // fields.
  const Platform::ObjectHandle<WelcomeScreenScript> self(
      std::static_pointer_cast<WelcomeScreenScript>(shared_from_this()));
  const auto data = newData;
  const auto role = newRole;
  const auto members = AppManager::Members();
  try {
    // Status 0 is made Active, inserted and then signed in; status 1 skips the insert and goes
    // straight to SignIn.
    if (static_cast<std::int32_t>(data->Status()) <= 0) {
      data->SetStatus(Client::DbStatusMasterKeys::Active);
      // The indicator stays up for the screen that the sign-in opens.
      auto inserting = AppManager::Popups()->ShowLoading(members->InsertTempMember(), false);
      try {
        co_await std::move(inserting);
      } catch (...) {
        // Not stored: a second accept must insert again rather than sign in a missing account.
        data->SetStatus(Client::DbStatusMasterKeys::Inactive);
        throw;
      }
    }
    auto signingIn = members->SignIn(data, role, false);
    co_await std::move(signingIn);
  } catch (...) {
    // Only a failure clears the flag, so accept can be tapped again; after a successful sign-in it
    // stays set and later taps do nothing.
    if (self) accepting_ = false;
    throw;
  }
}

}  // namespace Kelvora::App::Screens
