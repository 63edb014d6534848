/*
 * Ties a text field to one of three address lines and chains it to the field of the next line. The
 * public display and store methods differ only in the line number, which Line and SetLine turn
 * into a column. Loads and stores become tasks handed to the base class, while text changes go
 * through FollowText to the fields below.
 */
#include "Kelvora.App/UI/MemAddressFieldScript.h"

#include <optional>
#include <string>
#include <utility>

#include "Platform/Async/Async.h"

namespace Kelvora::App::UI {
namespace {

using Client::Tables::DbMemberAddresses;
using Client::Tables::DbMemberRoleMaster;

// Any number other than 1 or 2 means the third line, here and in SetLine; the two must agree, or a
// line would be stored in one column and shown from another.
const std::optional<std::string>& Line(const DbMemberAddresses& address, int line) {
  return line == 1 ? address.Address1() : line == 2 ? address.Address2() : address.Address3();
}

void SetLine(DbMemberAddresses& address, int line, std::string text) {
  if (line == 1)
    address.SetAddress1(std::move(text));
  else if (line == 2)
    address.SetAddress2(std::move(text));
  else
    address.SetAddress3(std::move(text));
}

Platform::Task<> DisplayLineOf(Platform::ObjectHandle<MemAddressFieldScript> field,
                               std::shared_ptr<DbMemberRoleMaster> role, int line) {
  const auto address = co_await MemInfoFieldScript::FirstActive(role->MemberAddressesList());
  // A missing address and a null line both show as empty text, replacing what the field held.
  if (const auto shown = field.Get()) shown->SetText(address ? Line(*address, line).value_or("") : std::string());
}

Platform::Task<> StoreInto(std::shared_ptr<DbMemberRoleMaster> role, bool empty,
                           std::function<void(DbMemberAddresses&)> setProperty) {
  const auto list = role->MemberAddressesList();
  if (const auto address = co_await MemInfoFieldScript::FirstActive(list)) {
    // An existing address takes an empty text as well, so clearing a line is stored.
    setProperty(*address);
    co_return;
  }
  if (empty) co_return;  // an address row is made only for a line with text
  auto row = Client::DbRow::Create<DbMemberAddresses>(Client::DbStatusMasterKeys::Active);
  setProperty(*row);
  co_await list->Add(std::move(row));
}

}  // namespace

void MemAddressFieldScript::Awake() {
  MemInfoFieldScript::Awake();
  // childField must be set before this runs, because the subscription is made only here.
  if (!childField) return;
  const Platform::ObjectHandle<MemAddressFieldScript> self(
      std::static_pointer_cast<MemAddressFieldScript>(shared_from_this()));
  *changedToken_ = Field()->OnChangedPostVal().Subscribe([self](const std::string& text) {
    if (const auto field = self.Get()) field->FollowText(text);
  });
}

void MemAddressFieldScript::Start() {
  MemInfoFieldScript::Start();
  // The tests and the next line's visibility follow the text the field starts with.
  Field()->ValueChangedEvent().Raise(Field()->Text());
}

void MemAddressFieldScript::FollowText(const std::string& text) {
  if (!childField || !childField->Exists() || following_) return;
  following_ = true;  // a chain that leads back to this line ends here
  FollowTextOnce(text);
  following_ = false;
}

void MemAddressFieldScript::FollowTextOnce(const std::string& text) {
  const auto child = childField->Owner();
  if (text.empty()) {
    childField->SetText("");
    // An empty child raises no change of its own: its lines below are hidden from here.
    if (const auto next = std::dynamic_pointer_cast<MemAddressFieldScript>(childField)) next->FollowText("");
    child->SetActive(false);
  } else {
    // Shows the direct child only; the lines below it depend on that child's own text.
    child->SetActive(true);
  }
}

Platform::Task<> MemAddressFieldScript::StoreAddress(
    std::function<void(Client::Tables::DbMemberAddresses&)> setProperty) {
  // Role and emptiness are read at the call, so later changes to the field do not affect a store
  // still waiting its turn.
  const auto role = RequireRole();
  const bool empty = Text().empty();
  return Serialised(role->MemberAddressesList(), [role, empty, setProperty = std::move(setProperty)] {
    return StoreInto(role, empty, setProperty);
  });
}

void MemAddressFieldScript::DisplayLine(int line) {
  SetDisplayTask(
      DisplayLineOf(std::static_pointer_cast<MemAddressFieldScript>(shared_from_this()), RequireRole(), line));
}

void MemAddressFieldScript::StoreLine(int line) {
  // The text is copied now because the setter may run after the field has changed.
  AddStoreTask(StoreAddress([line, text = Text()](DbMemberAddresses& address) { SetLine(address, line, text); }));
}

// These take no argument so that they can be passed as member pointers when a field is set up.
void MemAddressFieldScript::DisplayAddress1() { DisplayLine(1); }
void MemAddressFieldScript::DisplayAddress2() { DisplayLine(2); }
void MemAddressFieldScript::DisplayAddress3() { DisplayLine(3); }
void MemAddressFieldScript::StoreAddress1() { StoreLine(1); }
void MemAddressFieldScript::StoreAddress2() { StoreLine(2); }
void MemAddressFieldScript::StoreAddress3() { StoreLine(3); }

}  // namespace Kelvora::App::UI
