// LWDisplayBaseScreenScript: the base of the project-work screens that show one project. It keeps
// the project of the screen's first argument, shows one list panel at a time and builds a list
// the first time its panel is opened (again after the list was reset), under the loading popup.
//
//   co_await LWDisplayBaseScreenScript::OnScreenLoaded(data);      // Project set from item 0
//   Platform::Forget(OnClickCountCell(Project, deliverablesCell, deliverablesList));
//   Platform::Forget(OnClickCountCell(docsList, [this](auto& list) { return BuildDocs(list); }));
//
// A list counts as built while its template row is hidden by its own flag (a build hides it at
// its end, ResetDisplay shows it again). A failed build leaves the template shown, so the next
// click builds again; the panel stays shown either way.
// Thread rule: main thread only. Ownership: a component of the screen's root; CurrentDisplay is
// a reference into its scene (a destroyed panel is simply replaced).
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/IScreenLoadedHandler.h"
#include "Kelvora.App/UI/CellButtonScript.h"
#include "Kelvora.App/UI/LW/Base/ProjectItemScript.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Platform/Async/Task.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/GameObject.h"

namespace Kelvora::App::Screens::LW {

class LWDisplayBaseScreenScript : public Platform::Component, public IScreenLoadedHandler {
 public:
  // Sets Project from item 0 (the argument failures of Extensions::Extract).
  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;

  [[nodiscard]] const std::shared_ptr<Client::Tables::DbProjectMaster>& Project() const noexcept { return project_; }
  // The list panel shown now (null until the first SetDisplay, or once it was destroyed).
  [[nodiscard]] std::shared_ptr<Platform::GameObject> CurrentDisplay() const { return currentDisplay_.lock(); }

 protected:
  // Hides the panel shown before (when it still exists) and shows newDisplay.
  void SetDisplay(const std::shared_ptr<Platform::GameObject>& newDisplay);

  // Shows the list's panel and, while its template still shows, builds it with initializeAction
  // under the loading popup.
  template <typename TParent, typename TItem, typename TScript>
  [[nodiscard]] Platform::Task<> OnClickCountCell(
      std::shared_ptr<UI::LW::Base::ProjectItemScript<TParent, TItem, TScript>> display,
      std::function<Platform::Task<>(UI::LW::Base::ProjectItemScript<TParent, TItem, TScript>&)> initializeAction) {
    if (!display) throw Platform::ArgumentNullException("display");
    const auto row = display->Owner();
    if (!row) co_return;
    SetDisplay(row->Parent());
    if (!row->ActiveSelf()) co_return;
    auto building = initializeAction(*display);
    auto loading = AppManager::Popups()->ShowLoading(std::move(building), true);
    co_await std::move(loading);
  }

  // The same, built from the parent row with the cell's field as the list's info field.
  template <typename TParent, typename TItem, typename TScript>
  [[nodiscard]] Platform::Task<> OnClickCountCell(
      std::shared_ptr<TParent> parent, std::shared_ptr<UI::CellButtonScript> cell,
      std::shared_ptr<UI::LW::Base::ProjectItemScript<TParent, TItem, TScript>> display) {
    if (!cell) throw Platform::ArgumentNullException("cell");
    auto field = cell->FieldScript();
    using List = UI::LW::Base::ProjectItemScript<TParent, TItem, TScript>;
    std::function<Platform::Task<>(List&)> build = [parent = std::move(parent), field = std::move(field)](List& list) {
      return list.Initialize(parent, field, nullptr);
    };
    auto opening = OnClickCountCell<TParent, TItem, TScript>(std::move(display), std::move(build));
    co_await std::move(opening);
  }

 private:
  std::shared_ptr<Client::Tables::DbProjectMaster> project_;
  std::weak_ptr<Platform::GameObject> currentDisplay_;
};

}  // namespace Kelvora::App::Screens::LW
