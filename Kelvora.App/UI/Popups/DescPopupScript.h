// DescPopupScript: the titled popup that shows, and where allowed edits, the short and long
// description of a described row (help texts, spheres, roles, features, connection reasons).
//
//   auto popup = AppManager::Popups()->Show<DescPopupScript>();
//   bool editable = popup->Initialize("Help", "FieldID: 12, HelpID: 7", helpRow, EditRights::Admin);
//
// At most one description popup per row object is open: asking for a row whose popup is open
// brings that one to the front, closes the new one and answers false. Without the right to edit
// (None, or Admin outside administrator mode) both fields are read-only and the answer is false;
// otherwise the row's limits (an IDescribedValidated row's Limits) go onto the fields after the
// fields' own row limits, and every valid end of edit writes ShortDesc or LongDesc of the row,
// which a registered row sends at once. An invalid edit writes nothing. The extra information
// is shown only in an editable popup.
// Thread rule: main thread only. Ownership: a component; it shares the described row.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/UI/KVInputField.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/Popups/PopupScript.h"
#include "Kelvora.Client/IDescribed.h"
#include "Platform/Core/EnumNames.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/NotCopied.h"

namespace Kelvora::App::UI::Popups {

// Who may edit the descriptions: nobody, a member in administrator mode, everybody.
enum class EditRights : std::int32_t { None = 0, Admin = 1, All = 2 };
PLATFORM_ENUM_NAMES(EditRights, None, Admin, All)

class DescPopupScript : public PopupScript {
 public:
  DescPopupScript() = default;
  DescPopupScript(std::shared_ptr<KVText> titleText, std::shared_ptr<KVInputField> shortField,
                  std::shared_ptr<KVInputField> longField, std::shared_ptr<KVText> extraInfo)
      : PopupScript(std::move(titleText)),
        shortDescField(std::move(shortField)),
        longDescField(std::move(longField)),
        extraInfoText(std::move(extraInfo)) {}
  DescPopupScript(const DescPopupScript& other)
      : PopupScript(other),
        shortDescField(other.shortDescField),
        longDescField(other.longDescField),
        extraInfoText(other.extraInfoText) {}

  std::shared_ptr<KVInputField> shortDescField;
  std::shared_ptr<KVInputField> longDescField;
  std::shared_ptr<KVText> extraInfoText;

  // The three-argument form; when it answers true, extraInfoText shows extraInfo.
  bool Initialize(const std::string& title, const std::string& extraInfo, std::shared_ptr<Client::IDescribed> descObj,
                  EditRights edit);
  // True exactly when the popup was opened editable (see the banner).
  bool Initialize(const std::string& title, std::shared_ptr<Client::IDescribed> descObj, EditRights edit);

  // What the popup shows: its title, the extra information ("" unless editable), the row.
  [[nodiscard]] std::string ShownTitle() const { return Title(); }
  [[nodiscard]] std::string ExtraInfo() const { return extraInfoText ? extraInfoText->GetText() : std::string(); }
  [[nodiscard]] const std::shared_ptr<Client::IDescribed>& Described() const noexcept { return shownObject_; }
  [[nodiscard]] EditRights Edit() const noexcept { return edit_; }

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return std::make_shared<DescPopupScript>(*this);
  }

 protected:
  void RemapReferences(const Platform::ReferenceMap& map) override {
    PopupScript::RemapReferences(map);
    map.Remap(shortDescField, longDescField, extraInfoText);
  }

 private:
  std::shared_ptr<Client::IDescribed> shownObject_;
  EditRights edit_ = EditRights::None;
  Platform::NotCopied<std::vector<Platform::Subscription>> tokens_;
};

}  // namespace Kelvora::App::UI::Popups
