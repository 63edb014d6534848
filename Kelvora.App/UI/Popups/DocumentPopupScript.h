// DocumentPopupScript: the titled popup that shows and edits a project document's name and link,
// optionally with a confirm button (for a new document).
//
//   auto popup = AppManager::Popups()->Show<DocumentPopupScript>();
//   popup->Initialize("New Document", doc, /*showButtons=*/true);
//   Subscription s = popup->OnClose().Subscribe([](bool confirmed) { if (confirmed) Add(doc); });
//
// Each valid end of edit writes Name or URL of the document at once, before any confirmation.
// The confirm button is interactable exactly while both fields are valid. The link must be a
// relative reference or an absolute http or https address (IsWellFormedLink); anything else,
// "javascript:" and "file:" among them, fails with the field row's InvalidAlert, so no link a
// member typed can run code or reach the device's files when opened.
// OnClose(confirmed) is raised once, when the popup is destroyed: true after confirm, false
// for the close button, Back or the end of the screen; a popup without buttons reports true.
// PopupScript::OnClose() is raised as well, before it.
// Thread rule: main thread only. Ownership: a component; it shares the document row.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Kelvora.App/UI/KVInputField.h"
#include "Kelvora.App/UI/Popups/PopupScript.h"
#include "Kelvora.Client/Tables/DbProjectDocs.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/UI/Button.h"

namespace Kelvora::App::UI::Popups {

class DocumentPopupScript final : public PopupScript {
 public:
  DocumentPopupScript() = default;
  DocumentPopupScript(std::shared_ptr<KVText> titleText, std::shared_ptr<KVInputField> name,
                      std::shared_ptr<KVInputField> link, std::shared_ptr<Platform::Button> confirm)
      : PopupScript(std::move(titleText)),
        nameField(std::move(name)),
        linkField(std::move(link)),
        confirmButton(std::move(confirm)) {}
  DocumentPopupScript(const DocumentPopupScript& other)
      : PopupScript(other),
        nameField(other.nameField),
        linkField(other.linkField),
        confirmButton(other.confirmButton) {}

  std::shared_ptr<KVInputField> nameField;
  std::shared_ptr<KVInputField> linkField;
  // Its parent object is the button row.
  std::shared_ptr<Platform::Button> confirmButton;

  void Initialize(const std::string& title, std::shared_ptr<Client::Tables::DbProjectDocs> document, bool showButtons);
  // The confirm button follows both fields' validity (the argument is not used).
  void UpdateValidity(bool valid);
  void OnConfirmClicked();

  // Hides the base's OnClose(), which is still raised: this one carries the outcome.
  [[nodiscard]] Platform::Event<bool>& OnClose() noexcept { return *onCloseConfirmed_; }
  [[nodiscard]] bool Confirmed() const noexcept { return confirmed_; }
  [[nodiscard]] const std::shared_ptr<Client::Tables::DbProjectDocs>& Document() const noexcept { return doc_; }

  // A relative reference, or an absolute http/https address with a host; only characters a URI
  // may hold, each "%" followed by two hex digits.
  [[nodiscard]] static bool IsWellFormedLink(std::string_view text);

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return std::make_shared<DocumentPopupScript>(*this);
  }

 protected:
  void OnDestroy() override;
  void RemapReferences(const Platform::ReferenceMap& map) override {
    PopupScript::RemapReferences(map);
    map.Remap(nameField, linkField, confirmButton);
  }

 private:
  std::shared_ptr<Client::Tables::DbProjectDocs> doc_;
  bool confirmed_ = false;
  Platform::NotCopied<Platform::Event<bool>> onCloseConfirmed_;
  Platform::NotCopied<std::vector<Platform::Subscription>> tokens_;
};

}  // namespace Kelvora::App::UI::Popups
