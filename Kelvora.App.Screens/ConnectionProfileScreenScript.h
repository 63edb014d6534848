// ConnectionProfileScreenScript<T>: the profile step of one pending connection: one member (a
// search result) with the connection of kind T being prepared for it, a spheres picker for that
// connection, the member's photo and name; both go to the back stack, so Back rebuilds the step
// with the same result and the same connection object.
//
//   Arguments: 0: ResultWithConnection, 1: T (both required; Extensions::Extract's failures).
//   Return data: the result and the connection (derived screens may add more).
//
//   auto loading = ConnectionProfileScreenScript::OnScreenLoaded(data);   // in a derived screen
//   co_await std::move(loading);
//   DisplayRole(role);                                                    // title and name
//
// Thread rule: main thread only. Ownership: a component of the scene's root.
#pragma once

#include <memory>
#include <vector>

#include "Kelvora.App/Data/Args.h"
#include "Kelvora.App/Data/ResultWithConnection.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/IScreenLoadedHandler.h"
#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/ReturnDataScript.h"
#include "Kelvora.App/UI/SpheresPickerScript.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Platform/Async/Task.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/UI/Image.h"

namespace Kelvora::App::Screens {

template <typename T>
class ConnectionProfileScreenScript : public Platform::Component, public IScreenLoadedHandler {
 public:
  // Scene objects.
  std::shared_ptr<UI::FieldScript> sendDisplayInfoField;  // its row's JSON value: the SendDisplayInfo
  std::shared_ptr<UI::SpheresPickerScript> options;
  std::shared_ptr<Platform::Image> profileImage;
  std::shared_ptr<UI::KVText> nameText;

  // Reads the result and the connection, hands the return data to the back stack and loads the
  // photo in the background; completes at once.
  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override {
    memberResult_ = Extensions::Extract<std::shared_ptr<Data::ResultWithConnection>>(data, 0);
    connection_ = Extensions::Extract<std::shared_ptr<T>>(data, 1);
    const std::weak_ptr<ConnectionProfileScreenScript> self =
        std::static_pointer_cast<ConnectionProfileScreenScript>(shared_from_this());
    Owner()->template AddComponent<UI::ReturnDataScript>()->SetReturnData([self]() -> std::vector<Data::Arg> {
      const auto screen = self.lock();
      return screen ? screen->GetReturnData() : std::vector<Data::Arg>{};
    });
    if (profileImage && memberResult_) memberResult_->GetPhoto(profileImage);
    return Platform::Task<>::CompletedTask();
  }
  [[nodiscard]] virtual std::vector<Data::Arg> GetReturnData() { return {memberResult_, connection_}; }

  // The header's title with the role's short name, and the name text with its name and role.
  void DisplayRole(const Client::Tables::DbMemberRoleMaster& role) {
    AppManager::Screens()->SetScreenTitle(Extensions::GetShortName(role), true);
    if (nameText) nameText->SetText(Extensions::GetNameAndRole(role));
  }

  [[nodiscard]] const std::shared_ptr<T>& Connection() const noexcept { return connection_; }
  [[nodiscard]] const std::shared_ptr<Data::ResultWithConnection>& MemberResult() const noexcept {
    return memberResult_;
  }
  [[nodiscard]] const std::shared_ptr<UI::FieldScript>& SendDisplayInfoField() const noexcept {
    return sendDisplayInfoField;
  }
  [[nodiscard]] const std::shared_ptr<UI::SpheresPickerScript>& Options() const noexcept { return options; }

 protected:
  void OnDestroy() override {
    memberResult_.reset();
    connection_.reset();
    Platform::Component::OnDestroy();
  }

 private:
  std::shared_ptr<Data::ResultWithConnection> memberResult_;
  std::shared_ptr<T> connection_;
};

}  // namespace Kelvora::App::Screens
