// NativeDialogs: the device's own dialogs — a message with labelled buttons (the yes/no
// confirmation) and picking an image from the gallery.
//
//   std::optional<std::string> pressed = co_await dialogs->ShowDialog("Delete", "Are you sure?", {"Yes", "No"});
//   bool confirmed = pressed == "Yes";            // nothing when the dialog was dismissed
//   std::shared_ptr<Platform::Texture> picture = co_await dialogs->PickGalleryImage();   // null: cancelled
//
// The tasks complete on the main thread, where the plug-ins answer.
// Thread rule: call on the main thread. Ownership: held by the ServiceLocator.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Async/Task.h"
#include "Platform/Media/Texture.h"

namespace Platform {

class NativeDialogs {
 public:
  virtual ~NativeDialogs() = default;

  // Shows title and message with one button per label, in order. Completes with the label
  // pressed, or nothing when the user dismissed the dialog without pressing one.
  [[nodiscard]] virtual Task<std::optional<std::string>> ShowDialog(std::string title, std::string message,
                                                                    std::vector<std::string> actions) = 0;
  // Lets the user pick a picture from the gallery. Completes with the decoded picture, or
  // null when the pick was cancelled or failed.
  [[nodiscard]] virtual Task<std::shared_ptr<Texture>> PickGalleryImage() = 0;
};

}  // namespace Platform
