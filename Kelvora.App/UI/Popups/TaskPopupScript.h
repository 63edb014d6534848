// TaskPopupScript: the titled popup that lists a project's deliverables with their tasks and answers the task tapped.
// Its content and operations come with the widgets that open it; for now the popup manager knows its type and its
// one-object template. Thread rule: main thread only. Ownership: a component.
#pragma once

#include <memory>

#include "Kelvora.App/UI/Popups/PopupScript.h"

namespace Kelvora::App::UI::Popups {

class TaskPopupScript final : public PopupScript {
 public:
  TaskPopupScript() = default;
  TaskPopupScript(const TaskPopupScript& other) : PopupScript(other) {}

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return std::make_shared<TaskPopupScript>(*this);
  }
};

}  // namespace Kelvora::App::UI::Popups
