// RoleDescPopupScript: the description popup of one catalogue role, with its qualifications in a
// field of their own.
//
//   auto popup = AppManager::Popups()->Show<RoleDescPopupScript>();
//   popup->Initialize(role);     // title: the role's name; "RoleID: {0}" in administrator mode
//
// The popup is editable only for a member in administrator mode: then the extra information shows
// the role's key, and every valid end of edit of a text (descriptions or qualifications) is written
// to the role, which sends it at once. Otherwise every field is read-only. As for every
// description popup, asking for a role whose popup is open brings that one to the front.
// Thread rule: main thread only. Ownership: a component; it shares the role row.
#pragma once

#include <memory>
#include <vector>

#include "Kelvora.App/UI/Popups/DescPopupScript.h"

namespace Kelvora::Client::Tables {
class DbRoleMaster;
}

namespace Kelvora::App::UI::Popups {

class RoleDescPopupScript final : public DescPopupScript {
 public:
  RoleDescPopupScript() = default;
  using DescPopupScript::DescPopupScript;
  RoleDescPopupScript(std::shared_ptr<KVText> titleText, std::shared_ptr<KVInputField> shortField,
                      std::shared_ptr<KVInputField> longField, std::shared_ptr<KVText> extraInfo,
                      std::shared_ptr<KVInputField> qualifications)
      : DescPopupScript(std::move(titleText), std::move(shortField), std::move(longField), std::move(extraInfo)),
        qualificationsField(std::move(qualifications)) {}
  RoleDescPopupScript(const RoleDescPopupScript& other)
      : DescPopupScript(other), qualificationsField(other.qualificationsField) {}

  std::shared_ptr<KVInputField> qualificationsField;

  // Shows the role (see the banner); answers whether the popup is editable.
  bool Initialize(const std::shared_ptr<Client::Tables::DbRoleMaster>& role);
  using DescPopupScript::Initialize;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return std::make_shared<RoleDescPopupScript>(*this);
  }

 protected:
  void RemapReferences(const Platform::ReferenceMap& map) override {
    DescPopupScript::RemapReferences(map);
    map.Remap(qualificationsField);
  }

 private:
  Platform::NotCopied<Platform::Subscription> qualificationsToken_;
};

}  // namespace Kelvora::App::UI::Popups
