/*
 * Shows and stores a role's phone number, which its phone row keeps in three parts. The display
 * joins the parts into one text; the store parses the text back and then queues the write on the
 * lock of the role's phone list. Parsing comes before queueing, so a text that cannot be parsed
 * never reaches a row.
 */
#include "Kelvora.App/UI/MemPhoneFieldScript.h"

#include <optional>
#include <string>
#include <utility>

#include "Kelvora.App/Data/PhoneNum.h"
#include "Kelvora.Client/Tables/DbMemberPhones.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"

namespace Kelvora::App::UI {
namespace {

using Client::Tables::DbMemberPhones;
using Client::Tables::DbMemberRoleMaster;

Platform::Task<> DisplayNumber(Platform::ObjectHandle<MemPhoneFieldScript> field,
                               std::shared_ptr<DbMemberRoleMaster> role) {
  const auto phone = co_await MemInfoFieldScript::FirstActive(role->MemberPhonesList());
  const auto shown = field.Get();
  // The field may be destroyed during the load, as the handle does not keep it alive.
  if (!shown) co_return;
  // Parts 1, 555 and 0100 give +15550100; a part without a value adds nothing.
  shown->SetText(phone ? Platform::Format("+{0}{1}{2}", phone->PhonePrefixCode().value_or(""),
                                          phone->AreaCode().value_or(""), phone->PhoneNumber().value_or(""))
                       : std::string());
}

Platform::Task<> StoreNumber(std::shared_ptr<DbMemberRoleMaster> role, Data::PhoneNum number) {
  const auto list = role->MemberPhonesList();
  // Must run under the list's lock, as StorePhone arranges: otherwise two stores could both find
  // no row and both insert one.
  if (const auto phone = co_await MemInfoFieldScript::FirstActive(list)) {
    number.Store(*phone);
    co_return;
  }
  co_await list->Add(number.CreateDbData());
}

}  // namespace

void MemPhoneFieldScript::AddValidityTests() {
  Field()->AddAlertedValidityTest([](const std::string& text) { return Data::PhoneNum::CanParse(text); },
                                  KVInputField::DbKey::InvalidAlert);
}

void MemPhoneFieldScript::DisplayPhone() {
  SetDisplayTask(DisplayNumber(std::static_pointer_cast<MemPhoneFieldScript>(shared_from_this()), RequireRole()));
}

void MemPhoneFieldScript::StorePhone() {
  const auto role = RequireRole();
  const std::string text = Text();
  if (!required && !Data::PhoneNum::CanParse(text)) {
    Platform::Log::Warning(
        Platform::Format("The phone field {0} holds no phone number; the phone row is left unchanged.", Path()));
    return;
  }
  // A required field reaches here with such a text only when a form stores it directly: Parse fails.
  auto number = Data::PhoneNum::Parse(text);
  AddStoreTask(Serialised(role->MemberPhonesList(), [role, number] { return StoreNumber(role, number); }));
}

}  // namespace Kelvora::App::UI
