/*
 * Loads a project's active need links, hands them to the permissioned base list and fills the
 * texts and tap of a row. The public Initialize takes the project; the protected one works on a
 * row, which finds its link through Item() and its project through Parent().
 */
#include "Kelvora.App/UI/LW/ProjectNeedItemScript.h"

#include <cstdint>
#include <utility>

#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "TovixTools/Utils.h"

namespace Kelvora::App::UI::LW {

Platform::Task<> ProjectNeedItemScript::Initialize(ParentPtr project, FieldPtr infoField,
                                                   RefreshAction refreshDisplay) {
  if (!project) throw Platform::ArgumentNullException("project");
  // Holds this component across the load, so that Exists() can still be asked when the links
  // arrive; if it was destroyed meanwhile, no rows are built.
  const auto self = shared_from_this();
  auto reading = project->ProjectNeedsList()->TypedGetActive();
  auto links = co_await std::move(reading);
  if (!self->Exists()) co_return;
  co_await PermissionedItemScript::Initialize(std::move(project), std::move(infoField), std::move(refreshDisplay),
                                              std::move(links));
}

Platform::Task<> ProjectNeedItemScript::Initialize(ScriptPtr, RefreshAction) {
  // A reference is enough here: this body never suspends, and the tap gets the number by value.
  const auto& link = Item();
  const std::int32_t num = link->Num();
  if (nameText) nameText->SetText(Platform::Format("Need {0}", num + 1));
  if (statusText) statusText->SetText(TovixTools::Utils::ToStringSpaced(link->Status()));
  AddLoadButton(ScreenName::LWProjectNeed, {Data::Arg(Parent()), Data::Arg(num)});
  co_return;
}

}  // namespace Kelvora::App::UI::LW
