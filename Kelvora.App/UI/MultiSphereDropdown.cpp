/*
 * Builds a caption from asynchronous sphere look-ups and applies it if it is still current.
 * RefreshDisplay turns the ticked options into rows, numbers the refresh through refreshes_ and
 * starts RefreshCaption without waiting for it. After its look-ups RefreshCaption compares its
 * number with the counter.
 */
#include "Kelvora.App/UI/MultiSphereDropdown.h"

#include <string>
#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Platform/Async/Async.h"

namespace Kelvora::App::UI {

using Client::Tables::DbSphereMaster;

void MultiSphereDropdown::RefreshDisplay(const std::vector<std::shared_ptr<Option>>& selected) {
  // The rows are taken now: the options may change while the look-ups run.
  std::vector<std::shared_ptr<DbSphereMaster>> spheres;
  for (const auto& option : selected)
    if (auto row = RowNamed(option->Text())) spheres.push_back(std::move(row));
  const auto refresh = ++refreshes_;
  std::weak_ptr<MultiSphereDropdown> self = std::static_pointer_cast<MultiSphereDropdown>(shared_from_this());
  Platform::Forget(RefreshCaption(std::move(self), std::move(spheres), refresh));
}

Platform::Task<> MultiSphereDropdown::RefreshCaption(std::weak_ptr<MultiSphereDropdown> self,
                                                     std::vector<std::shared_ptr<DbSphereMaster>> spheres,
                                                     std::uint64_t refresh) {
  std::string caption;
  // Awaiting one look-up at a time keeps the caption in the order of the selection.
  for (auto& sphere : spheres) {
    auto lookup = Extensions::GetHashtagOrName(std::move(sphere));
    caption += co_await std::move(lookup);
    caption += ' ';
  }
  if (!caption.empty()) caption.pop_back();
  const auto dropdown = self.lock();
  // If refresh 1 finishes after refresh 2 has started, the counter reads 2 and the older caption
  // is dropped.
  if (!dropdown || dropdown->refreshes_ != refresh) co_return;
  const auto owner = dropdown->Owner();
  // The component can still be locked while its object is already marked for destruction, so this
  // needs its own test.
  if (!owner || owner->IsDestroyRequested()) co_return;
  // Everything unticked meanwhile: the default caption stands.
  bool ticked = false;
  for (const auto& option : dropdown->Options()) ticked = ticked || option->Selected();
  if (!ticked) co_return;
  const auto& text = dropdown->CaptionText();
  if (text && text->Owner()) text->SetText(std::move(caption));
}

}  // namespace Kelvora::App::UI
