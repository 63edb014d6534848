// DescPopupScript: the titled popup that shows, and where allowed edits, the short and long
// description of a described row. For now Initialize records what it was opened with and
// answers false (not editable); the description fields come with the widget toolkit.
//
//   auto popup = AppManager::Popups()->Show<DescPopupScript>();
//   popup->Initialize("Help", "FeatureID: 3 (Main), HelpID: 7", helpRow, EditRights::Admin);
//
// Thread rule: main thread only. Ownership: a component; it shares the described row.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Kelvora.App/UI/Popups/PopupScript.h"
#include "Kelvora.Client/IDescribed.h"
#include "Platform/Core/EnumNames.h"

namespace Kelvora::App::UI::Popups {

// Who may edit the descriptions: nobody, a member in administrator mode, everybody.
enum class EditRights : std::int32_t { None = 0, Admin = 1, All = 2 };
PLATFORM_ENUM_NAMES(EditRights, None, Admin, All)

class DescPopupScript : public PopupScript {
 public:
  DescPopupScript() = default;
  DescPopupScript(const DescPopupScript& other) : PopupScript(other) {}

  bool Initialize(const std::string& title, const std::string& extraInfo, std::shared_ptr<Client::IDescribed> described,
                  EditRights edit) {
    title_ = title;
    extraInfo_ = extraInfo;
    described_ = std::move(described);
    edit_ = edit;
    return false;
  }

  [[nodiscard]] const std::string& ShownTitle() const noexcept { return title_; }
  [[nodiscard]] const std::string& ExtraInfo() const noexcept { return extraInfo_; }
  [[nodiscard]] const std::shared_ptr<Client::IDescribed>& Described() const noexcept { return described_; }
  [[nodiscard]] EditRights Edit() const noexcept { return edit_; }

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return std::make_shared<DescPopupScript>(*this);
  }

 private:
  std::string title_;
  std::string extraInfo_;
  std::shared_ptr<Client::IDescribed> described_;
  EditRights edit_ = EditRights::None;
};

}  // namespace Kelvora::App::UI::Popups
