// PopupScript: a popup with a title, a close button, a close event and a feedback link.
//
//   popup->Initialize("Crop Image");        // registers it, sets the title, wires the close button
//   auto token = popup->OnClose().Subscribe([] { ... });   // raised once, when its object goes
//   popup->OnSendFeedbackClicked();         // opens the feedback mail about this popup
//
// The close button is the first Button on the popup's object or below it (hierarchy order), so
// templates put it first; a popup without one fails Initialize with InvalidOperationException
// "The popup {0} has no button to close it." (its path) and registers nothing.
// OnClose is raised by the destruction step, after the popup left the open list, whether it was
// closed by its button, Close(), Back or the unloading of its scene.
//
// Feedback mail: "mailto:" and Settings::FeedbackAddress, then "?subject=" with "Feedback: " and
// the title, and "&body=" with GetFeedbackBody(), subject and body each percent-encoded as one
// URI component, so no title or body text can add or cut a header of the link. The body is the
// app information of Utilities::GetAppInfo() after two line breaks, "Item: {title}", and the
// member line ("Member: {full name} ({e-mail})", "Member: Not signed in", or, when reading the
// member fails, "Member: Couldn't access data" with the warning "Error during current member
// access: {0}"), every "&" written "and".
// Thread rule: main thread only. Ownership: a component; titleText refers into its tree.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/Popups/PopupBaseScript.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/ReferenceMap.h"

namespace Kelvora::App::UI::Popups {

class PopupScript : public PopupBaseScript {
 public:
  PopupScript() = default;
  explicit PopupScript(std::shared_ptr<KVText> titleText) : titleText_(std::move(titleText)) {}

  void Initialize(const std::string& title);
  void SetTitle(const std::string& title);
  // The title shown (empty without a title control).
  [[nodiscard]] std::string Title() const;
  [[nodiscard]] Platform::Event<>& OnClose() noexcept { return *onClose_; }

  // The body of the feedback mail (see the banner); derived popups append their own lines
  // through ForMailBody.
  [[nodiscard]] virtual std::string GetFeedbackBody() const;
  // Opens the feedback mail through the app environment.
  void OnSendFeedbackClicked() const;
  // The feedback mail's link.
  [[nodiscard]] std::string FeedbackUrl() const;

  // Text as it may stand in the feedback body: every "&" written "and".
  [[nodiscard]] static std::string ForMailBody(std::string_view text);

 protected:
  PopupScript(const PopupScript& other) : PopupBaseScript(other), titleText_(other.titleText_) {}

  // The base's destruction step, then OnClose.
  void OnDestroy() override;
  void RemapReferences(const Platform::ReferenceMap& map) override {
    PopupBaseScript::RemapReferences(map);
    map.Remap(titleText_);
  }

 private:
  std::shared_ptr<KVText> titleText_;
  Platform::NotCopied<Platform::Event<>> onClose_;
  Platform::NotCopied<Platform::Subscription> closeToken_;
};

}  // namespace Kelvora::App::UI::Popups
