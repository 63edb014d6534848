// PageDialogs: the device's dialogs and gallery picks asked in the browser page that draws the
// app (WebFrontEnd::Ask and PickImage). While no page is open (or there is no front end, as
// with a headless run) each dialog is answered as by a user who dismisses it and each pick is
// cancelled, both logged.
//
//   std::unique_ptr<WebFrontEnd> web;          // made later, or never
//   ServiceLocator::SetNativeDialogs(std::make_shared<PageDialogs>([&web] { return web.get(); }));
//
// Thread rule: main thread only (as the front end's questions). Ownership: the page function
// must stay valid while the dialogs are set.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Services/NativeDialogs.h"
#include "Platform/Web/WebFrontEnd.h"

namespace Platform {

class PageDialogs final : public NativeDialogs {
 public:
  // page answers the front end to ask (null: none).
  explicit PageDialogs(std::function<WebFrontEnd*()> page) : page_(std::move(page)) {}

  [[nodiscard]] Task<std::optional<std::string>> ShowDialog(std::string title, std::string text,
                                                            std::vector<std::string> buttons) override;
  [[nodiscard]] Task<std::shared_ptr<Texture>> PickGalleryImage() override;

 private:
  WebFrontEnd* OpenPage() const;

  std::function<WebFrontEnd*()> page_;
};

}  // namespace Platform
