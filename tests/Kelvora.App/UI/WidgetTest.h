// WidgetTest: the shell's fakes in the slots, the field templates registered, a screen canvas
// and field rows of the current screen (CloseApplication) by name. Unhandled failures are
// recorded as their texts.
//
//   class Field : public WidgetTest {};
//   TEST_F(Field, ...) { Row("Name", {{"minCharacters", 3}}); auto name = Field("Name"); ... }
#pragma once

#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Kelvora.App/UI/FieldTemplates.h"
#include "Kelvora.App/UI/InputFieldMessageScript.h"
#include "Kelvora.App/UI/KVInputField.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Async/UnhandledFailures.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/Canvas.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "tests/Kelvora.App/ShellTest.h"

namespace Kelvora::App::Testing {

class WidgetTest : public ShellTest {
 protected:
  using FieldTask = Platform::Task<std::shared_ptr<Client::Tables::DbFieldMaster>>;

  WidgetTest() {
    UI::RegisterFieldTemplates();
    canvas = Platform::GameObject::Create("Canvas");
    canvas->AddComponent<Platform::RectTransform>()->SetSizeDelta({480, 800});
    canvas->AddComponent<Platform::Canvas>();
  }

  // The row named name on the current screen, answered at once; rowID, name and a maximum of
  // 40 unless columns say otherwise.
  void Row(const std::string& name, nlohmann::json columns = nlohmann::json::object()) {
    database->PutField("CloseApplication", name, std::move(columns));
  }
  // A field on the canvas, in the row of slot (0 at the top, 10 rows of 80).
  std::shared_ptr<UI::KVInputField> Field(const std::string& name, int slot = 0, UI::InputFieldOptions options = {}) {
    const float top = 1 - 0.1f * static_cast<float>(slot);
    return UI::BuildInputField(name, canvas, {0, top - 0.1f}, {1, top}, options);
  }
  [[nodiscard]] std::vector<std::string> Failures() const {
    std::lock_guard lock(mutex_);
    return failures_;
  }
  // What the bubble shows: "" when hidden or faded, "(info)" for the icon, else its text.
  static std::string Shown(const UI::KVInputField& field) {
    const auto& bubble = field.message;
    if (!bubble || bubble->TargetAlpha() == 0) return "";
    if (bubble->infoImage->ActiveSelf()) return "(info)";
    return bubble->text->GetText();
  }

  std::shared_ptr<Platform::GameObject> canvas;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> failures_;
  Platform::Subscription failureToken_ = Platform::UnhandledFailures::Subscribe([this](std::exception_ptr failure) {
    std::lock_guard lock(mutex_);
    failures_.push_back(Platform::DescribeException(failure));
  });
};

}  // namespace Kelvora::App::Testing
