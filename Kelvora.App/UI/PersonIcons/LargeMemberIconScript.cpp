/*
 * Adds a quoted tagline to the member tile, with the base class doing its part first in both
 * methods. The base SetMember throws on a null result, so the code after that call can use
 * memberResult without its own check.
 */
#include "Kelvora.App/UI/PersonIcons/LargeMemberIconScript.h"

#include <optional>
#include <string>
#include <utility>

#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"

namespace Kelvora::App::UI::PersonIcons {

void LargeMemberIconScript::SetMember(ResultPtr memberResult) {
  MemberIconScript::SetMember(memberResult);
  if (!taglineText) return;
  const auto column = Client::Tables::DbMemberRoleMaster::TagLineColumn();
  std::string tagline;
  if (memberResult->Results()[column] != nullptr)
    tagline = memberResult->Results().Get<std::optional<std::string>>(column).value_or("");
  taglineText->SetText(tagline.empty() ? "" : "- \"" + KVText::Literal(tagline) + "\"");
}

void LargeMemberIconScript::ClearMember() {
  MemberIconScript::ClearMember();
  if (taglineText) taglineText->SetText("");
}

}  // namespace Kelvora::App::UI::PersonIcons
