/*
 * Loads the project documents that a deliverable links to and passes them to the document row base
 * class. The template overload resolves the links through the parent project; the row overload
 * leaves the display to ShowDocument.
 */
#include "Kelvora.App/UI/LW/DeliverableDocumentItemScript.h"

#include <utility>

#include "Kelvora.App/UI/LW/Base/ListedRows.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Kelvora::App::UI::LW {

Platform::Task<> DeliverableDocumentItemScript::Initialize(ParentPtr deliverable, FieldPtr infoField,
                                                           RefreshAction refreshDisplay) {
  if (!deliverable) throw Platform::ArgumentNullException("deliverable");
  const auto project = deliverable->DbParent();
  if (!project) throw Platform::InvalidOperationException("The deliverable is not under a project.");
  // Holds a reference to this component across the wait, so that the Exists check after it does
  // not touch a freed object.
  const auto self = shared_from_this();
  // Named before the wait: g++ 12 releases temporaries of a co_await expression twice.
  auto docsList = project->ProjectDocsList();
  // The IDs and the owner label are read here because the deliverable pointer is moved into the
  // base call at the end.
  auto ids = deliverable->DocList()->Snapshot();
  auto owner = Platform::Format("deliverable {0}", deliverable->RowID());
  auto listed = UI::LW::Base::GetListedRows(std::move(docsList), std::move(ids), std::move(owner));
  auto docs = co_await std::move(listed);
  if (!self->Exists()) co_return;
  co_await DocumentItemScript::Initialize(std::move(deliverable), std::move(infoField), std::move(refreshDisplay),
                                          std::move(docs));
}

Platform::Task<> DeliverableDocumentItemScript::Initialize(ScriptPtr, RefreshAction) { return ShowDocument(); }

}  // namespace Kelvora::App::UI::LW
