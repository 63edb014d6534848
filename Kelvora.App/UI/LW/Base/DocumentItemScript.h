// DocumentItemScript<TParent, TScript>: the family of project document rows: the name, and
// buttons to open the link in the browser, copy it, and edit the document in place.
//
//   co_await DocumentItemScript::Initialize(task, infoField, refresh, docs);
//
// Only http and https links are opened; any other scheme (javascript:, file:) is refused with a
// notification, as a link a member typed must not run code or reach the device's files. The
// edit button is interactable exactly with Edit on the document.
// Thread rule: main thread only. Ownership: as PermissionedItemScript.
#pragma once

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/UI/IPermissionedUI.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/LW/Base/PermissionedItemScript.h"
#include "Kelvora.App/UI/Popups/DocumentPopupScript.h"
#include "Kelvora.App/UI/Popups/NotificationPopupScript.h"
#include "Kelvora.Client/PermissionsFlags.h"
#include "Kelvora.Client/Tables/DbProjectDocs.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/Object.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Services/ServiceLocator.h"

namespace Kelvora::App::UI::LW::Base {

// Whether a link names an http or https address (the scheme's case does not matter).
inline bool IsWebLink(const std::string& url) {
  std::string lower;
  for (const char c : url.substr(0, 8)) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return lower.starts_with("http://") || lower.starts_with("https://");
}

template <typename TParent, typename TScript>
class DocumentItemScript
    : public PermissionedItemScript<TParent, std::shared_ptr<Client::Tables::DbProjectDocs>, TScript>,
      public IPermissionedUI {
  using Base = PermissionedItemScript<TParent, std::shared_ptr<Client::Tables::DbProjectDocs>, TScript>;

 public:
  using DocPtr = std::shared_ptr<Client::Tables::DbProjectDocs>;
  using typename Base::ScriptPtr;
  using typename Base::RefreshAction;
  using Base::Initialize;

  std::shared_ptr<KVText> nameText;
  std::shared_ptr<Platform::Button> openButton;
  std::shared_ptr<Platform::Button> copyButton;
  std::shared_ptr<Platform::Button> editButton;

  // The edit button follows Edit.
  void SetPermissions(Client::PermissionsFlags flags) override {
    if (editButton) editButton->SetInteractable(Client::HasFlag(flags, Client::PermissionsFlags::Edit));
  }

 protected:
  DocumentItemScript() = default;
  DocumentItemScript(const DocumentItemScript&) = default;

  void RemapReferences(const Platform::ReferenceMap& map) override {
    Base::RemapReferences(map);
    map.Remap(nameText, openButton, copyButton, editButton);
  }

  // The family's row: name, open, copy and edit, then the viewer's rights on the document.
  // (Not a coroutine: the handlers are wired before anything is awaited.)
  [[nodiscard]] Platform::Task<> ShowDocument() {
    const auto self = std::static_pointer_cast<DocumentItemScript>(this->shared_from_this());
    const auto doc = this->Item();
    if (nameText) nameText->SetText(doc->Name().value_or(""));
    const Platform::ObjectHandle<DocumentItemScript> row = self;
    const auto open = [row] {
      if (const auto alive = row.Get()) alive->Open();
    };
    if (const auto own = this->template GetComponent<Platform::Button>()) tokens_->push_back(own->OnClick().Subscribe(open));
    if (openButton) tokens_->push_back(openButton->OnClick().Subscribe(open));
    if (copyButton)
      tokens_->push_back(copyButton->OnClick().Subscribe([doc] {
        Platform::ServiceLocator::GetClipboard()->SetText(doc->URL().value_or(""));
        Notify("URL Copied");
      }));
    if (editButton)
      tokens_->push_back(editButton->OnClick().Subscribe([row] {
        if (const auto alive = row.Get()) alive->Edit();
      }));
    return SetUIPermissions(doc, self);
  }

  static void Notify(const std::string& text) {
    AppManager::Popups()->Show<Popups::NotificationPopupScript>()->Initialize(text);
  }

 private:
  static Platform::Task<> SetUIPermissions(DocPtr doc, std::shared_ptr<IPermissionedUI> row) {
    std::vector<std::shared_ptr<IPermissionedUI>> rows{std::move(row)};
    co_await Extensions::SetUIPermissions(std::move(doc), std::move(rows));
  }
  void Open() {
    const auto url = this->Item()->URL().value_or("");
    if (!IsWebLink(url)) {
      Notify("Only web links can be opened");
      return;
    }
    Notify("Opening document in browser");
    Platform::ServiceLocator::GetAppEnvironment()->OpenURL(url);
  }
  void Edit() {
    auto popup = AppManager::Popups()->Show<Popups::DocumentPopupScript>();
    popup->Initialize("Edit Document", this->Item(), false);
    const Platform::ObjectHandle<DocumentItemScript> row =
        std::static_pointer_cast<DocumentItemScript>(this->shared_from_this());
    // The popup has written the edits into the document already; the row shows them.
    *editToken_ = popup->OnClose().Subscribe([row](bool) {
      if (const auto alive = row.Get(); alive && alive->nameText)
        alive->nameText->SetText(alive->Item()->Name().value_or(""));
    });
  }

  Platform::NotCopied<std::vector<Platform::Subscription>> tokens_;
  Platform::NotCopied<Platform::Subscription> editToken_;
};

}  // namespace Kelvora::App::UI::LW::Base
