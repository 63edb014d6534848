// SearchInviteScript: the invitation panel beside a member search. After a search that added no
// tile, when the search text is one mail address that no member role has (not a result row,
// not the signed-in member's own, not any member's), it asks whether to invite the address,
// then asks for the invitee's first and last name and hands a DeviceContact of the three to the
// screen, which puts it into its selection with a temporary member-role id. The invitation goes
// out when the screen sends (the member manager makes the contact a pending member).
//
//   co_await invite->CheckInvite(anyResults, screen->Search(), rawRows);   // after each search
//   invite->ResetResults();                                               // before each search
//
// Leaving the screen forgets the temporary ids, unless the next screen is ViewProfileScreen
// (where the chosen contacts are still shown). SearchInviteScriptOf<T> binds the panel to its
// screen component T on the same object. An address holding CR, LF, "," or ";" is never offered.
// Thread rule: main thread only. Ownership: a component of the screen's root, beside the screen.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App/Data/Args.h"
#include "Kelvora.App/Data/DeviceContact.h"
#include "Kelvora.App/Data/MailAddress.h"
#include "Kelvora.App/Shell/IScreenCleanupHandler.h"
#include "Kelvora.App/Shell/IScreenLoadedHandler.h"
#include "Kelvora.App/Shell/ScreenName.h"
#include "Kelvora.App/UI/KVInputField.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.Client/DbRowColumns.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/Button.h"

namespace Kelvora::App::Screens {

class SearchInviteScript : public Platform::Component, public IScreenLoadedHandler, public IScreenCleanupHandler {
 public:
  using Rows = std::vector<Client::DbRowColumns>;

  static constexpr const char* QuestionFormat =
      "{0} is not a Kelvora member. Would you like to send an invitation to join and connect?";
  static constexpr const char* InvitingFormat = "Inviting: {0}";

  // Scene objects.
  std::shared_ptr<Platform::GameObject> inviteBox;  // with the yes button bound to OnYesInviteClicked
  std::shared_ptr<UI::KVText> inviteBoxText;
  std::shared_ptr<Platform::GameObject> inviteeInfoBox;
  std::shared_ptr<UI::KVText> inviteeInfoBoxText;
  std::shared_ptr<UI::KVInputField> inviteeFirstField;
  std::shared_ptr<UI::KVInputField> inviteeLastField;
  std::shared_ptr<Platform::Button> inviteeInfoBoxNextButton;

  [[nodiscard]] CleanupLayer Layer() const override { return CleanupLayer::Default; }

  // --- overridable steps ---
  // The screen to which the temporary ids must survive.
  [[nodiscard]] virtual ScreenName ViewProfileScreen() const = 0;
  // Wires the name fields and the next button; completes at once.
  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;
  // Forgets the temporary ids unless the move goes to ViewProfileScreen; never vetoes.
  [[nodiscard]] Platform::Task<bool> OnScreenCleanup(ScreenName nextScreen, bool onGoBack) override;
  // Whether the text may be invited: one address (stored as InviteAddress), in no raw result
  // row, among no active address of the signed-in member's roles, and of no member role at all.
  [[nodiscard]] virtual Platform::Task<bool> IsValidInviteEmail(std::string email, Rows rawResults);
  // true hides both panels; false does nothing here.
  virtual void ShowResults(bool show);
  // Puts the invited contact into the screen's selection.
  [[nodiscard]] virtual Platform::Task<> OnSelectContact(std::shared_ptr<Data::DeviceContact> contact) = 0;

  // After a search: offers the invitation when the search added no tile and the text qualifies.
  [[nodiscard]] Platform::Task<> CheckInvite(bool anyResults, std::string search, Rows rawResults);
  // Hides both panels (before each search).
  void ResetResults();
  void OnYesInviteClicked();
  // Shows the name panel, prefilled from the address's display name.
  void AskForInviteeInfo();
  // The next button follows the validity of both name fields (the argument is ignored).
  void ValidateInviteeInfo(bool valid);

  [[nodiscard]] const std::optional<Data::MailAddress>& InviteAddress() const noexcept { return inviteAddress_; }

 protected:
  void OnDestroy() override;
  [[nodiscard]] std::weak_ptr<SearchInviteScript> WeakSelf() {
    return std::static_pointer_cast<SearchInviteScript>(shared_from_this());
  }

  std::vector<Platform::Subscription> tokens_;

 private:
  static Platform::Task<> Confirm(std::weak_ptr<SearchInviteScript> self);
  // Whether an active address row of one of the signed-in member's roles is `address`.
  static Platform::Task<bool> IsOwnAddress(std::string address);

  std::optional<Data::MailAddress> inviteAddress_;
  bool confirmed_ = false;  // the shown names were confirmed: one contact per name panel
};

// The panel bound to its screen component T on the same object.
template <typename T>
class SearchInviteScriptOf : public SearchInviteScript {
 public:
  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override {
    searchScript_ = Owner()->GetComponent<T>();
    return SearchInviteScript::OnScreenLoaded(data);
  }
  [[nodiscard]] std::shared_ptr<T> SearchScript() const { return searchScript_.lock(); }

 private:
  std::weak_ptr<T> searchScript_;
};

}  // namespace Kelvora::App::Screens
