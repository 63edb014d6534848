/*
 * Turns one form into a new account, its two roles and a connection request, held as four rows in
 * memory until the member confirms. OnScreenLoaded takes these rows back from the arguments or
 * creates them, binds the fields to them, and then sets up the membership drop-down. Changes of
 * type or spheres go through UpdateValidity, and CheckValidity adds this screen's conditions to
 * the base's. OnConfirm runs CreateOrganisation, undoes the account on failure, and signs in on
 * success. The loading steps test after an await whether the screen still exists, while the
 * confirm steps work on local copies of the row pointers.
 */
#include "Kelvora.App.Screens/LC/LCCreateOrgScreenScript.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <string>
#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/ReturnDataScript.h"
#include "Kelvora.Client/DbStatusMasterKeys.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/DbFieldMaster.h"
#include "Kelvora.Client/Tables/DbMemberConnections.h"
#include "Kelvora.Client/Tables/DbRelationReputationCategories.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/Object.h"
#include "TovixTools/Utils.h"

namespace Kelvora::App::Screens::LC {

using Client::DbStatusMasterKeys;
using Client::Tables::DbMembershipTypes;
using Client::Tables::DbRequestedConnectionsMaster;

namespace {

// Marks "no type chosen" in the account row; CheckValidity keeps the form unfinished while it
// stands there.
constexpr std::int32_t kNoType = -1;

// The membership type a catalogue text names, or null (with a warning) when it names none.
std::shared_ptr<DbMembershipTypes> OptionOf(const std::optional<std::string>& text) {
  // A missing text becomes an empty one, which from_chars reports as an error, so it is left out
  // like any other text that is no number.
  const std::string value = text.value_or("");
  std::int32_t key = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), key);
  // Both tests are needed: "12a" parses as 12 without an error, and only the end pointer, stopped
  // at the "a", shows the rest. A number too large for 32 bits sets the error instead.
  if (error != std::errc{} || end != value.data() + value.size()) {
    Platform::Log::Warning(Platform::Format("The membership option \"{0}\" is not a number; it is left out.", value));
    return nullptr;
  }
  // Only an unknown key is turned into a skipped option; any other exception leaves through
  // SetUpMembershipDropdown.
  try {
    return AppManager::Members()->GetMembership(key);
  } catch (const Platform::KeyNotFoundException&) {
    Platform::Log::Warning(Platform::Format("The membership option {0} names no membership type; it is left out.", key));
    return nullptr;
  }
}

// The spaced name of a membership key ("GovernmentAgency" gives "Government Agency"); a key
// without a name is written as its number.
std::string SpacedName(std::int32_t key) {
  return TovixTools::Utils::ToStringSpaced(static_cast<DbMembershipTypes::Keys>(key));
}

}  // namespace

Platform::Task<> LCCreateOrgScreenScript::OnScreenLoaded(const Data::Args& data) {
  const Platform::ObjectHandle<LCCreateOrgScreenScript> self(
      std::static_pointer_cast<LCCreateOrgScreenScript>(shared_from_this()));
  const auto members = AppManager::Members();
  sphereData = Owner()->GetComponent<UI::SpheresPickerScript>();
  // The new roles are not on the server: a field marked for every role would write into the
  // new account's other role (or the signed-in member's) as well.
  for (const auto& field : fields) field->storeToAllRoles = false;

  DataPtr handedBack;
  // Argument 0 alone picks the branch. If it is missing or null, new rows are made; otherwise
  // arguments 1 to 3 are expected to be there as well.
  if (Extensions::TryExtract(data, handedBack, 0) && handedBack) {
    newData = std::move(handedBack);
    newAdminRole = Extensions::Extract<RolePtr>(data, 1);
    newOrgRole = Extensions::Extract<RolePtr>(data, 2);
    connection = Extensions::Extract<std::shared_ptr<DbRequestedConnectionsMaster>>(data, 3);
    sphereData->Initialize(connection);
    // The handed-back rows are themselves the source here, so nothing is copied from the signed-in
    // member and TakeOver is not run.
    auto admin = MemInfoBaseScript::PopulateFields(adminFields, newData, newAdminRole);
    co_await std::move(admin);
    if (!self) co_return;
    auto group = MemInfoBaseScript::PopulateFields(groupFields, newData, newOrgRole);
    co_await std::move(group);
    if (!self) co_return;
  } else {
    // newAdminRole has to be set when this call returns, as its name is written just below.
    newData = members->CreateTempData(newAdminRole, DbStatusMasterKeys::Active);
    newOrgRole = members->CreateTempRole(DbStatusMasterKeys::Active);
    newAdminRole->SetRoleName(std::string(AdminRoleName));
    connection = Client::DbRow::Create<DbRequestedConnectionsMaster>(DbStatusMasterKeys::Active);
    connection->SetWhyConnect(std::string(ParentChildWhy));
    // Only the requester is known now. The requestee is filled in by CreateOrganisation, after the
    // new organisation role has been inserted.
    connection->SetRequesterMRID(members->Current()->MemberRoleID());
    connection->SetReason(static_cast<std::int32_t>(Client::Tables::DbRelationReputationCategories::Keys::Personal));
    sphereData->Initialize(connection);

    // Copying takes two steps: these fields are first filled from the signed-in member's rows,
    // then TakeOver binds them to the new rows and stores what they show.
    FieldList copied;
    for (const auto& field : fields) {
      if (std::find(dontCopyFields.begin(), dontCopyFields.end(), field) == dontCopyFields.end()) copied.push_back(field);
    }
    auto populating = MemInfoBaseScript::PopulateFields(copied, members->CurrentData(), members->Current());
    co_await std::move(populating);
    if (!self) co_return;
    auto arrived = FieldRowsArrived();
    co_await std::move(arrived);
    if (!self) co_return;
    // Rebinding has to wait until the signed-in member's values are in the fields, or there would
    // be nothing of theirs to store in the new rows.
    auto admin = TakeOver(adminFields, newAdminRole);
    co_await std::move(admin);
    if (!self) co_return;
    auto group = TakeOver(groupFields, newOrgRole);
    co_await std::move(group);
    if (!self) co_return;
  }
  // Fields not taken over (hidden now) are bound to the new rows too, so nothing they do later
  // reaches the signed-in member's.
  for (const auto& field : adminFields) {
    // Fields already bound to the role are passed over, so only the remaining ones are bound
    // again.
    if (field->Role() != newAdminRole) field->SetMember(newData, newAdminRole);
  }
  for (const auto& field : groupFields) {
    if (field->Role() != newOrgRole) field->SetMember(newData, newOrgRole);
  }

  sphereData->UpdateFieldsFromData();
  // The tuple copies the four pointers, not the rows. The data returned later therefore shows the
  // edits made in the meantime, and the callback needs nothing from the screen.
  const auto rows = std::make_tuple(newData, newAdminRole, newOrgRole, connection);
  Owner()->AddComponent<UI::ReturnDataScript>()->SetReturnData([rows]() -> std::vector<Data::Arg> {
    return {std::get<0>(rows), std::get<1>(rows), std::get<2>(rows), std::get<3>(rows)};
  });
  Initialize();
  tokens_.push_back(sphereData->OnChanged().Subscribe([self](bool) {
    if (const auto screen = self.Get()) screen->UpdateValidity(true);
  }));

  auto dropdown = SetUpMembershipDropdown();
  co_await std::move(dropdown);
}

// Works through the list one field at a time: bind, validate, store. The list is a reference to
// one of the screen's own members, so the loop must end as soon as the screen is gone, before it
// looks at the next field; the role is passed by value and stays alive in the coroutine.
Platform::Task<> LCCreateOrgScreenScript::TakeOver(const FieldList& list, RolePtr role) {
  const Platform::ObjectHandle<LCCreateOrgScreenScript> self(
      std::static_pointer_cast<LCCreateOrgScreenScript>(shared_from_this()));
  for (const auto& field : list) {
    // Hidden fields are not stored; OnScreenLoaded binds them afterwards.
    if (!field->Owner()->ActiveInHierarchy()) continue;
    // Comes before Store, so that the value goes to the new role and not to the member the field
    // was filled from.
    field->SetMember(newData, role);
    auto validating = field->Field()->UpdateValidity();
    const bool valid = co_await std::move(validating);
    if (!self) co_return;
    if (!valid) continue;  // shown, not stored: the form stays unfinished until it is mended
    auto storing = field->Store();
    co_await std::move(storing);
    if (!self) co_return;
  }
}

// Offers the scene's own entries followed by the catalogue's types, then selects the type the
// account row already holds. Positions in membershipOptions are drop-down indexes less one, which
// holds only while the scene supplies exactly one entry.
Platform::Task<> LCCreateOrgScreenScript::SetUpMembershipDropdown() {
  if (!memberTypeDropdown) co_return;
  const Platform::ObjectHandle<LCCreateOrgScreenScript> self(
      std::static_pointer_cast<LCCreateOrgScreenScript>(shared_from_this()));
  auto reading = memberTypeDropdown->Owner()->GetComponent<UI::FieldScript>()->GetField();
  const auto field = co_await std::move(reading);
  if (!self) co_return;
  membershipOptions.clear();
  std::vector<std::string> names;
  if (const auto& list = field->OtherValueList()) {
    for (const auto& text : list->Snapshot()) {
      // Name and type are added as a pair, so a skipped text leaves no gap between the two lists.
      // The name is read first because the pointer is moved away on the next line.
      if (auto membership = OptionOf(text)) {
        names.push_back(membership->Name().value_or(""));
        membershipOptions.push_back(std::move(membership));
      }
    }
  }
  // A second load of the same scene starts again from the scene's own entries.
  if (!dropdownReady_) {
    // Saved before ClearOptions removes them, and only on the first load, since later the list
    // would already contain the types.
    for (const auto& option : memberTypeDropdown->Options()) sceneOptions_.push_back(option.Text);
  }
  std::vector<std::string> options = sceneOptions_;
  options.insert(options.end(), names.begin(), names.end());
  memberTypeDropdown->ClearOptions();
  memberTypeDropdown->AddOptions(options);
  if (!dropdownReady_) {
    dropdownReady_ = true;
    // Registered once, or a second load would handle every change twice, and before SetValue, so
    // that a restored choice can reach OnMembershipChanged.
    memberTypeDropdown->InvalidateOnDefault([self](int index) {
      if (const auto screen = self.Get()) screen->OnMembershipChanged(index);
    });
  }
  const auto chosen = std::find_if(membershipOptions.begin(), membershipOptions.end(), [this](const auto& option) {
    return option->RowID() == newData->MembershipType();
  });
  // With types at positions 0 and 1, a stored type found at position 1 gives index 2. A type that
  // is not in the list gives 0, the "no choice" entry.
  const int index = chosen == membershipOptions.end() ? 0 : 1 + static_cast<int>(chosen - membershipOptions.begin());
  memberTypeDropdown->SetValue(index);
  memberTypeDropdown->SetIsValid(index != 0);
  if (index == 0) OnMembershipChanged(0);  // the drop-down raises nothing for the value it stands at
  memberTypeDropdown->RefreshShownValue();
}

// Writes the choice into the account row and names the organisation role after it. Going back to
// option 0 resets only the type; the role keeps its last name until another type is chosen.
void LCCreateOrgScreenScript::OnMembershipChanged(int index) {
  if (index <= 0 || index > static_cast<int>(membershipOptions.size())) {
    newData->SetMembershipType(kNoType);
  } else {
    // Index 2 reads membershipOptions[1]; the range test above keeps the subtraction within the
    // list.
    const auto key = static_cast<std::int32_t>(membershipOptions[static_cast<std::size_t>(index - 1)]->RowID());
    newData->SetMembershipType(key);
    newOrgRole->SetRoleName(SpacedName(key));
  }
  UpdateValidity(true);
}

bool LCCreateOrgScreenScript::CheckValidity(bool fieldValue) {
  // A scene without the drop-down has no type to demand. The newData test covers a check made
  // before the rows exist.
  const bool typeChosen = !memberTypeDropdown || (memberTypeDropdown->IsValid() && newData &&
                                                  newData->MembershipType() != kNoType);
  // The base is asked only when the type and the spheres are complete.
  return typeChosen && sphereData && sphereData->GetIsComplete() && MemCreateScript::CheckValidity(fieldValue);
}

Platform::Task<> LCCreateOrgScreenScript::OnConfirm() {
  const auto members = AppManager::Members();
  // Local copies keep the rows alive for the clean-up and the sign-in, even if the screen goes
  // during an await.
  const auto account = newData;
  const auto org = newOrgRole;
  auto creating = CreateOrganisation();
  // The failure is carried out of the handler because C++ allows no co_await inside a catch block,
  // and the clean-up has to await.
  std::exception_ptr failure;
  try {
    co_await std::move(creating);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // Without a key the account was never inserted, so there is nothing to deactivate.
    if (account->PKeySet()) {
      // The account is on the server but not connected to anybody: take it out again.
      auto deactivating = members->Deactivate(account);
      // A failed deactivation is only logged, so the caller still gets the failure that came
      // first.
      try {
        co_await std::move(deactivating);
      } catch (const std::exception& error) {
        Platform::Log::Warning(Platform::Format("The new organisation {0} could not be deactivated: {1}",
                                                account->RowID(), error.what()));
      }
    }
    std::rethrow_exception(failure);
  }
  // Stands outside the try block: a failed sign-in must not deactivate an organisation that is
  // already complete and connected.
  auto signingIn = members->SignIn(account, org, true);
  co_await std::move(signingIn);
}

// The order is fixed: inserting gives the organisation role the ID that the request needs as its
// requestee, and a request must be sent before it can be accepted.
Platform::Task<> LCCreateOrgScreenScript::CreateOrganisation() {
  const auto members = AppManager::Members();
  const auto request = connection;
  const auto org = newOrgRole;
  const auto creator = members->Current()->MemberRoleID();
  auto inserting = members->InsertTempMember();
  co_await std::move(inserting);
  request->SetRequesteeMRID(org->MemberRoleID());
  auto sending = members->Send(request);
  (void)co_await std::move(sending);
  auto accepting = Extensions::Accept(request);
  const auto rows = co_await std::move(accepting);
  // With creator 10 and organisation 20, the row whose parent is 10 is marked as leading to a
  // child and the row whose parent is 20 is not.
  for (const auto& row : rows) row->SetIsToChild(row->ParentID() == creator);
}

void LCCreateOrgScreenScript::OnDestroy() {
  // Dropped before the base is torn down, so no change of spheres reaches a half-destroyed screen.
  tokens_.clear();
  MemCreateScript::OnDestroy();
}

}  // namespace Kelvora::App::Screens::LC
