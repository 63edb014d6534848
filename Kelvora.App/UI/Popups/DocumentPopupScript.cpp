/*
 * Binds a document row to two input fields and reports on destruction whether the edit was
 * confirmed. Initialize keeps the row, subscribes to both fields and adds the link test, and only
 * then fills in the stored texts. A validity change leads to UpdateValidity, which reads both
 * fields afresh to switch the confirm button. OnConfirmClicked just sets a flag and closes;
 * OnDestroy hands that flag to the listeners.
 */
#include "Kelvora.App/UI/Popups/DocumentPopupScript.h"

#include <cctype>
#include <utility>

#include "Platform/Engine/GameObject.h"

namespace Kelvora::App::UI::Popups {
namespace {

// The cast matters where char is signed: isxdigit is undefined for negative values other than EOF.
bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// The characters a URI holds unescaped (unreserved, reserved, and "%" for an escape); bytes of
// UTF-8 sequences pass as international characters.
bool IsUriCharacter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x80) return true;
  if (std::isalnum(byte)) return true;
  return std::string_view("-._~:/?#[]@!$&'()*+,;=%").find(c) != std::string_view::npos;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

bool DocumentPopupScript::IsWellFormedLink(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!IsUriCharacter(text[i])) return false;
    // The length test comes first so both look-aheads stay inside the text: in "a%4" the "%" is at
    // 1, 1 + 2 reaches the size 3, and the link fails.
    if (text[i] == '%' && (i + 2 >= text.size() || !IsHex(text[i + 1]) || !IsHex(text[i + 2]))) return false;
  }
  // The first segment ends at "/", "?" or "#"; a ":" in it starts a scheme.
  const auto segmentEnd = text.find_first_of("/?#");
  const auto colon = text.find(':');
  // A colon behind the first delimiter is plain data: "docs/a:b" has its slash at 4 and its colon
  // at 6, so it passes as relative. Empty text passes here too.
  if (colon == std::string_view::npos || (segmentEnd != std::string_view::npos && colon > segmentEnd)) return true;

  const auto scheme = text.substr(0, colon);
  if (!EqualsIgnoringCase(scheme, "http") && !EqualsIgnoringCase(scheme, "https")) return false;
  const auto rest = text.substr(colon + 1);
  if (!rest.starts_with("//")) return false;
  // With no further delimiter the search gives npos, and npos - 2 still exceeds what remains, so
  // substr takes everything after the slashes.
  const auto authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
  const auto at = authority.rfind('@');
  const auto host = at == std::string_view::npos ? authority : authority.substr(at + 1);
  return !host.empty() && host.front() != ':';
}

void DocumentPopupScript::Initialize(const std::string& title, std::shared_ptr<Client::Tables::DbProjectDocs> document,
                                     bool showButtons) {
  PopupScript::Initialize(title);
  doc_ = std::move(document);
  if (confirmButton)
    if (const auto owner = confirmButton->Owner())
      if (const auto row = owner->Parent()) row->SetActive(showButtons);
  // Without buttons nobody can confirm, so the outcome starts as true.
  confirmed_ = !showButtons;

  // The handlers hold weak references, so a subscription keeps neither the popup nor the row
  // alive.
  std::weak_ptr<DocumentPopupScript> self = std::static_pointer_cast<DocumentPopupScript>(shared_from_this());
  std::weak_ptr<Client::Tables::DbProjectDocs> row = doc_;
  const auto wire = [&](const std::shared_ptr<KVInputField>& field, auto write) {
    if (!field) return;
    tokens_->push_back(field->OnEndValidEdit().Subscribe([row, write](const std::string& text) {
      if (const auto docRow = row.lock()) write(*docRow, text);
    }));
    tokens_->push_back(field->OnValidityChanged().Subscribe([self](bool valid) {
      if (const auto popup = self.lock()) popup->UpdateValidity(valid);
    }));
  };
  wire(nameField, [](Client::Tables::DbProjectDocs& docRow, const std::string& text) { docRow.SetName(text); });
  wire(linkField, [](Client::Tables::DbProjectDocs& docRow, const std::string& text) { docRow.SetURL(text); });
  if (linkField) linkField->AddAlertedValidityTest(&IsWellFormedLink, KVInputField::DbKey::InvalidAlert);
  if (doc_) {
    if (nameField) nameField->SetText(doc_->Name().value_or(""));
    if (linkField) linkField->SetText(doc_->URL().value_or(""));
  }
  // Sets the button once directly, so its first state does not depend on the fields having raised
  // a validity change.
  UpdateValidity(true);
}

void DocumentPopupScript::UpdateValidity(bool) {
  if (!confirmButton) return;
  // A missing field counts as valid.
  confirmButton->SetInteractable((!nameField || nameField->IsValid()) && (!linkField || linkField->IsValid()));
}

void DocumentPopupScript::OnConfirmClicked() {
  confirmed_ = true;
  Close();
}

void DocumentPopupScript::OnDestroy() {
  PopupScript::OnDestroy();
  onCloseConfirmed_->Raise(confirmed_);
}

}  // namespace Kelvora::App::UI::Popups
