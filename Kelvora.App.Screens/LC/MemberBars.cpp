/*
 * Builds labelled, openable bars and fills one with member tiles when it is first opened.
 * FillOnFirstOpen only subscribes; the opening starts Fill, which searches the ids, filters the
 * result and copies a tile for each remaining card into the bar's ViewWindow. The bar and template
 * are held weakly until the search is done, so a running search does not keep them alive. The
 * layout helpers start no search.
 */
#include "Kelvora.App.Screens/LC/MemberBars.h"

#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/CloneTemplate.h"
#include "Kelvora.App/UI/SphereBarTemplates.h"
#include "Platform/Engine/UI/LayoutGroup.h"
#include "Platform/Async/Async.h"

namespace Kelvora::App::Screens::LC {

namespace {

// The parameters are taken by value so that they live in the coroutine frame: the task is
// detached, and the awaits outlast the handler call that started it.
Platform::Task<> Fill(std::weak_ptr<UI::OpenableBarScript> weakBar, std::weak_ptr<UI::PersonIcons::MemberIconScript> weakTemplate,
                      std::vector<std::int64_t> ids, std::function<void(const MemberTile&)> route) {
  auto searching = AppManager::Members()->SearchMembers(std::move(ids));
  auto cards = co_await std::move(searching);
  auto filtering = Extensions::Filter(std::move(cards));
  const auto results = co_await std::move(filtering);
  // Either object may have gone during the two awaits; the results are then dropped without making
  // a tile.
  const auto bar = weakBar.lock();
  const auto tileTemplate = weakTemplate.lock();
  if (!bar || !tileTemplate || !bar->Owner() || !bar->ViewWindow()) co_return;
  const auto content = bar->ViewWindow()->Owner();
  auto addTile = [content, tileTemplate, route = std::move(route)](const std::shared_ptr<Data::ResultWithConnection>& result) {
    auto tile = UI::CloneTemplate(tileTemplate, content);
    tile->Initialize(tileTemplate, result);
    if (route) route(tile);
  };
  auto walking = Extensions::DelayedForEach(results, bar->Owner(), std::move(addTile));
  co_await std::move(walking);
}

}  // namespace

Platform::Subscription FillOnFirstOpen(const std::shared_ptr<UI::OpenableBarScript>& bar, const MemberTile& tileTemplate,
                                       std::vector<std::int64_t> ids, std::function<void(const MemberTile&)> route) {
  const std::weak_ptr<UI::OpenableBarScript> weakBar = bar;
  const std::weak_ptr<UI::PersonIcons::MemberIconScript> weakTemplate = tileTemplate;
  return bar->OnFirstOpen().Subscribe(
      [weakBar, weakTemplate, ids = std::move(ids), route = std::move(route)](const UI::OpenableBarScript::BarPtr&) {
        Platform::Forget(Fill(weakBar, weakTemplate, ids, route));
      });
}

std::shared_ptr<Platform::GameObject> BuildBarColumn(const std::string& name,
                                                     const std::shared_ptr<Platform::GameObject>& parent,
                                                     Platform::Vector2 anchorMin, Platform::Vector2 anchorMax) {
  const auto object = UI::AnchoredChild(name, parent, anchorMin, anchorMax);
  const auto column = object->AddComponent<Platform::VerticalLayoutGroup>();
  column->SetChildControlHeight(true);
  column->SetChildControlWidth(true);
  // Without forced expansion, spare height in the column is not shared out among the bars.
  column->SetChildForceExpandHeight(false);
  return object;
}

CountedBar BuildCountedBar(const std::string& name, const std::shared_ptr<Platform::GameObject>& column,
                           const std::string& label, const std::string& countName) {
  CountedBar built;
  built.bar = UI::BuildOpenableBar(name, column, label);
  // The count is a child of the bar and moves with it, spanning 72% to 90% of its width. Filling
  // the bar does not touch it, so the caller has to set the number.
  built.count = UI::AnchoredChild(countName, built.bar->Owner(), {0.72F, 0}, {0.9F, 1})->AddComponent<UI::KVText>();
  built.count->SetFontSize(24);
  built.count->SetText("0");
  return built;
}

}  // namespace Kelvora::App::Screens::LC
