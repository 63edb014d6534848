// MemInfoFieldScript: binds the KVInputField on its object to one datum of a member (a name or
// the tag line of a role, its web link, the account's membership, the city, state or country of
// the role's first address). The template chooses the datum: displayAction and storeAction are
// each bound to one Display and one Store operation of this class or of a subclass.
//
//   auto name = AddMemInfoField<MemInfoFieldScript>(field, {.required = true},
//                                                   &MemInfoFieldScript::DisplayFirstName,
//                                                   &MemInfoFieldScript::StoreFirstName);
//   name->SetMember(account, role);
//   co_await name->Display();          // the role's first name in the field
//   co_await name->Store();            // the field's text into the role (also done at every valid end of edit)
//
// An editable field stores by itself at every end of edit whose manual tests pass. Asynchronous
// operations keep the role they were raised for, whatever Role holds when they continue. Stores
// that find or create a child row of a role (link, address, phone, e-mail) run one after another
// per role and child list, across all fields, so a second store sees the row the first one
// inserted instead of inserting another. A Display or Store operation without Role (or, for
// the membership, without Data) fails.
//
// Thread rule: main thread only; asynchronous operations continue on the main thread when started
// there. Ownership: a component of the field's object; Role and Data are shared with the form.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App/UI/KVInputField.h"
#include "Kelvora.Client/DbList.h"
#include "Kelvora.Client/Tables/DbMemberData.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Platform/Async/AsyncMutex.h"
#include "Platform/Async/Task.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/ReferenceMap.h"
#include "Platform/Engine/UI/ControlEvent.h"

namespace Kelvora::App::UI {

class MemInfoFieldScript : public Platform::Component {
 public:
  using RolePtr = std::shared_ptr<Client::Tables::DbMemberRoleMaster>;
  using DataPtr = std::shared_ptr<Client::Tables::DbMemberData>;

  MemInfoFieldScript() = default;
  MemInfoFieldScript(const MemInfoFieldScript& other);

  // Template settings.
  bool required = false;         // the class's own validity tests are added at creation
  bool autoDisplay = false;      // shows the signed-in member's datum when started
  bool storeToAllRoles = false;  // Store writes into every role of the member
  Platform::ControlEvent<> displayAction;
  Platform::ControlEvent<> storeAction;

  // Role and Data as given; nothing is shown yet.
  void SetMember(DataPtr data, RolePtr role);
  // Raises displayAction when the object is active in the scene; answers DisplayTask (the
  // previous one when nothing was raised).
  [[nodiscard]] Platform::Task<> Display();
  // Raises storeAction for Role (or for each role of the member with storeToAllRoles, Role
  // restored afterwards), then awaits every store not yet finished; fails when one failed.
  [[nodiscard]] Platform::Task<> Store();

  [[nodiscard]] const std::shared_ptr<KVInputField>& Field() const noexcept { return field_; }
  [[nodiscard]] std::string Text() const;
  void SetText(const std::string& value);
  [[nodiscard]] const RolePtr& Role() const noexcept { return role_; }
  void SetRole(RolePtr value) { role_ = std::move(value); }
  [[nodiscard]] const DataPtr& Data() const noexcept { return data_; }
  void SetData(DataPtr value) { data_ = std::move(value); }
  [[nodiscard]] const Platform::Task<>& DisplayTask() const noexcept { return displayTask_; }
  [[nodiscard]] const std::vector<Platform::Task<>>& StoreTasks() const noexcept { return storeTasks_; }

  // Display and Store operations, bound in templates.
  void DisplayRoleName();
  void StoreRoleName();
  void DisplayFirstName();
  void StoreFirstName();
  void DisplayMiddleName();
  void StoreMiddleName();
  void DisplayLastName();
  void StoreLastName();
  void DisplayNickname();
  void StoreNickname();
  void DisplayFormalName();
  void StoreFormalName();
  void DisplayOrgName();
  void StoreOrgName();
  void DisplayGender();
  void StoreGender();
  void DisplayTagLine();
  void StoreTagLine();
  // The URL of the role's first active link; the store writes that row, or inserts a new active
  // personal link when the role has none.
  void DisplayUrl();
  void StoreUrl();
  void DisplayMembership();
  // City, state name and country name of the role's first active address; empty without one.
  void DisplayCity();
  void DisplayState();
  void DisplayCountry();

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<MemInfoFieldScript>(*this);
  }

  // The first active row of a child list (loaded when needed), or null.
  template <typename T>
  static Platform::Task<std::shared_ptr<T>> FirstActive(std::shared_ptr<Client::DbList<T>> list) {
    const auto rows = co_await list->TypedGetActive();
    co_return rows.empty() ? nullptr : rows.front();
  }

 protected:
  void Awake() override;
  void Start() override;
  void RemapReferences(const Platform::ReferenceMap& map) override;
  // The class's validity tests; run at creation when required is set.
  virtual void AddValidityTests() {}
  // What a valid end of edit does: Store().
  virtual Platform::Task<> StoreAfterValidEdit();

  // Role, or InvalidOperationException naming the field.
  [[nodiscard]] RolePtr RequireRole() const;
  [[nodiscard]] DataPtr RequireData() const;
  // The field's text becomes value (empty for none); DisplayTask becomes a completed task.
  void ShowNow(const std::optional<std::string>& value);
  // Sets the text while this component still exists.
  void ShowIfAlive(const std::optional<std::string>& value);
  void SetDisplayTask(Platform::Task<> task) { displayTask_ = std::move(task); }
  void AddStoreTask(Platform::Task<> task) { storeTasks_.push_back(std::move(task)); }

  // The lock that serialises the find-or-create stores of one child list (one per list object).
  [[nodiscard]] static std::shared_ptr<Platform::AsyncMutex> ChildStoreMutex(const std::shared_ptr<void>& list);
  // Runs step once every earlier serialised store of that list has finished.
  static Platform::Task<> Serialised(std::shared_ptr<void> list, std::function<Platform::Task<>()> step);

 private:
  Platform::Task<> StartSequence();
  Platform::Task<> EndEdit();
  Platform::Task<> DisplayUrlFor(RolePtr role);
  Platform::Task<> DisplayAddressColumn(RolePtr role, int column);

  std::shared_ptr<KVInputField> field_;
  RolePtr role_;
  DataPtr data_;
  Platform::Task<> displayTask_ = Platform::Task<>::CompletedTask();
  std::vector<Platform::Task<>> storeTasks_{Platform::Task<>::CompletedTask()};
  Platform::NotCopied<Platform::Subscription> endEditToken_;
};

struct MemInfoFieldOptions {
  bool required = false;
  bool autoDisplay = false;
  bool storeToAllRoles = false;
};

// Adds a T to the field's object as a template does: the settings, whatever configure sets
// (childField, baseField), and display and store bound as persistent listeners (either may be
// null), all before the component wakes.
template <typename T>
std::shared_ptr<T> AddMemInfoField(const std::shared_ptr<KVInputField>& field, MemInfoFieldOptions options,
                                   void (T::*display)(), void (T::*store)(),
                                   const std::function<void(T&)>& configure = {}) {
  const auto owner = field->Owner();
  const bool active = owner->ActiveSelf();
  owner->SetActive(false);
  auto script = owner->AddComponent<T>();
  script->required = options.required;
  script->autoDisplay = options.autoDisplay;
  script->storeToAllRoles = options.storeToAllRoles;
  if (configure) configure(*script);
  if (display) script->displayAction.AddListener(script, display);
  if (store) script->storeAction.AddListener(script, store);
  owner->SetActive(active);
  return script;
}

}  // namespace Kelvora::App::UI
