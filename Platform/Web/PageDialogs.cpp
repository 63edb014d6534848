/*
 * Passes dialogs and gallery picks to the connected browser page, or answers them at once when
 * there is none.
 */
#include "Platform/Web/PageDialogs.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"

namespace Platform {

WebFrontEnd* PageDialogs::OpenPage() const {
  // The function is asked on each call, so a front end made later is picked up. An empty function,
  // a null result and an unconnected page all count as no page.
  auto* web = page_ ? page_() : nullptr;
  return web && web->Connected() ? web : nullptr;
}

Task<std::optional<std::string>> PageDialogs::ShowDialog(std::string title, std::string text,
                                                         std::vector<std::string> buttons) {
  if (auto* web = OpenPage())
    return web->Ask({{"kind", "dialog"}, {"title", title}, {"text", std::move(text)}, {"buttons", std::move(buttons)}});
  Log::Info(Format("Dialog \"{0}\" dismissed (no page is open)", title));
  // The task is already complete, so a caller awaiting it goes on without a page.
  return Task<std::optional<std::string>>::FromResult(std::nullopt);
}

Task<std::shared_ptr<Texture>> PageDialogs::PickGalleryImage() {
  if (auto* web = OpenPage()) return web->PickImage();
  Log::Info("Gallery pick cancelled (no page is open)");
  return Task<std::shared_ptr<Texture>>::FromResult(nullptr);
}

}  // namespace Platform
