/*
 * Gives a popup its title, close button, close event and feedback mail. Initialize registers the
 * popup with the base and subscribes the button to Close(); the destruction that follows runs
 * OnDestroy, which raises the close event. The feedback link is put together from the app
 * information, the title and the signed-in member.
 */
#include "Kelvora.App/UI/Popups/PopupScript.h"

#include <exception>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/Shell/Utilities.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Services/ServiceLocator.h"

namespace Kelvora::App::UI::Popups {
namespace {

// The throw for a missing role lands in the catch below, so a failed lookup still yields a line
// and the mail can be written.
std::string MemberLine() {
  try {
    auto members = AppManager::Members();
    if (!members->SignedIn()) return "Member: Not signed in";
    auto role = members->Current();
    if (!role) throw Platform::InvalidOperationException("The signed-in member role is missing.");
    return Platform::Format("Member: {0} ({1})", Extensions::GetFullName(*role), role->Email().value_or(""));
  } catch (const std::exception& error) {
    Platform::Log::Warning(Platform::Format("Error during current member access: {0}", error.what()));
    return "Member: Couldn't access data";
  }
}

}  // namespace

void PopupScript::Initialize(const std::string& title) {
  auto owner = Owner();
  // Looked up before the base registers the popup, so a missing button leaves the open list and
  // the back flag untouched.
  auto closeButton = owner ? owner->GetComponentInChildren<Platform::Button>(true) : nullptr;
  if (!closeButton)
    throw Platform::InvalidOperationException(Platform::Format("The popup {0} has no button to close it.", Path()));
  PopupBaseScript::Initialize(true);
  SetTitle(title);
  // Held weakly, so the click subscription does not keep the popup alive.
  std::weak_ptr<PopupScript> self = std::static_pointer_cast<PopupScript>(shared_from_this());
  closeToken_ = closeButton->OnClick().Subscribe([self] {
    if (auto popup = self.lock()) popup->Close();
  });
}

void PopupScript::SetTitle(const std::string& title) {
  if (titleText_) titleText_->SetText(title);
}

std::string PopupScript::Title() const { return titleText_ ? titleText_->GetText() : std::string(); }

std::string PopupScript::ForMailBody(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (const char c : text) {
    if (c == '&') {
      result += "and";
    } else {
      result.push_back(c);
    }
  }
  return result;
}

std::string PopupScript::GetFeedbackBody() const {
  std::string body = "\n\n" + Utilities::GetAppInfo();
  body += Platform::Format("Item: {0}\n", Title());
  body += MemberLine() + "\n";
  // Runs over the finished body, so the title "Q&A" reads "Item: QandA" here, while the subject
  // keeps its "&" as %26.
  return ForMailBody(body);
}

std::string PopupScript::FeedbackUrl() const {
  return Platform::Format("{0}{1}?subject={2}&body={3}", Settings::EmailLinkPrefix, Settings::FeedbackAddress(),
                          Utilities::EncodeUriComponent("Feedback: " + Title()), Utilities::EncodeUriComponent(GetFeedbackBody()));
}

void PopupScript::OnSendFeedbackClicked() const {
  Platform::ServiceLocator::GetAppEnvironment()->OpenURL(FeedbackUrl());
}

void PopupScript::OnDestroy() {
  // Unregisters first, so a close handler that reads CurrentPopups() no longer finds this popup.
  PopupBaseScript::OnDestroy();
  closeToken_->Reset();
  onClose_->Raise();
}

}  // namespace Kelvora::App::UI::Popups
