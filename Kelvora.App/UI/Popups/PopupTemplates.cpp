#include "Kelvora.App/UI/Popups/PopupTemplates.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/Popups/ConfirmPopupScript.h"
#include "Kelvora.App/UI/Popups/DatePickerPopupScript.h"
#include "Kelvora.App/UI/Popups/DescPopupScript.h"
#include "Kelvora.App/UI/Popups/DocumentPopupScript.h"
#include "Kelvora.App/UI/Popups/ImageCropPopupScript.h"
#include "Kelvora.App/UI/Popups/LoadingPopupScript.h"
#include "Kelvora.App/UI/Popups/MenuPopupScript.h"
#include "Kelvora.App/UI/Popups/MessagePopupScript.h"
#include "Kelvora.App/UI/Popups/NotificationPopupScript.h"
#include "Kelvora.App/UI/Popups/PermissionsPopupScript.h"
#include "Kelvora.App/UI/Popups/PhotoViewPopupScript.h"
#include "Kelvora.App/UI/Popups/PickRolePopupScript.h"
#include "Kelvora.App/UI/Popups/RoleDescPopupScript.h"
#include "Kelvora.App/UI/Popups/TaskPopupScript.h"
#include "Kelvora.App/UI/Popups/UploadPopupScript.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Templates.h"
#include "Platform/Engine/UI/AspectRatioFitter.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Calendar.h"
#include "Platform/Engine/UI/Canvas.h"
#include "Platform/Engine/UI/CanvasGroup.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/RawImage.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "Platform/Engine/UI/ScrollRect.h"
#include "Platform/Engine/UI/Slider.h"

namespace Kelvora::App::UI::Popups {

using Platform::GameObject;
using Platform::RectTransform;
using Platform::Vector2;

namespace {

constexpr float kFadeDelaySeconds = 2;
constexpr float kFadeSeconds = 1;
constexpr float kSpinDegreesPerSecond = -180;

// A scene root filling the screen, with the canvas that stacks it.
std::shared_ptr<GameObject> Root(const std::string& name) {
  auto root = AnchoredChild(name, nullptr, {0, 0}, {1, 1});
  root->AddComponent<Platform::Canvas>();
  return root;
}

std::shared_ptr<Platform::Button> ButtonChild(const std::string& name, const std::shared_ptr<GameObject>& parent,
                                              Vector2 anchorMin, Vector2 anchorMax) {
  return AnchoredChild(name, parent, anchorMin, anchorMax)->AddComponent<Platform::Button>();
}

std::shared_ptr<KVText> TextChild(const std::string& name, const std::shared_ptr<GameObject>& parent, Vector2 anchorMin,
                                  Vector2 anchorMax) {
  return AnchoredChild(name, parent, anchorMin, anchorMax)->AddComponent<KVText>();
}

// The frame every PopupScript template shares: the close button first, the title, the
// feedback button.
struct Frame {
  std::shared_ptr<GameObject> root;
  std::shared_ptr<KVText> title;
  std::shared_ptr<Platform::Button> feedback;
};

Frame TitledFrame(const std::string& name) {
  Frame frame;
  frame.root = Root(name);
  ButtonChild("Close", frame.root, {0.85f, 0.9f}, {1, 1});
  frame.title = TextChild("Title", frame.root, {0.15f, 0.9f}, {0.85f, 1});
  frame.feedback = ButtonChild("Feedback", frame.root, {0, 0.9f}, {0.15f, 1});
  return frame;
}

// Adds the script and binds the feedback button to it.
template <typename T, typename... Args>
std::shared_ptr<T> AddScript(const Frame& frame, Args&&... args) {
  auto script = frame.root->AddComponent<T>(frame.title, std::forward<Args>(args)...);
  frame.feedback->OnClick().AddListener(script, &T::OnSendFeedbackClicked);
  return script;
}

std::shared_ptr<GameObject> BuildMessagePopup() {
  auto frame = TitledFrame("MessagePopup");
  auto message = TextChild("Message", frame.root, {0, 0.1f}, {1, 0.9f});
  AddScript<MessagePopupScript>(frame, message);
  return frame.root;
}

std::shared_ptr<GameObject> BuildNotificationPopup() {
  auto root = Root("NotificationPopup");
  root->AddComponent<Platform::CanvasGroup>()->SetBlocksRaycasts(false);
  auto message = TextChild("Message", root, {0.1f, 0.05f}, {0.9f, 0.15f});
  root->AddComponent<NotificationPopupScript>(message, kFadeDelaySeconds, kFadeSeconds);
  return root;
}

std::shared_ptr<GameObject> BuildLoadingPopup() {
  auto root = Root("LoadingPopup");
  auto spinner = AnchoredChild("Spinner", root, {0.4f, 0.4f}, {0.6f, 0.6f});
  spinner->AddComponent<Platform::Image>();
  root->AddComponent<LoadingPopupScript>(spinner->GetComponent<RectTransform>(), kSpinDegreesPerSecond);
  return root;
}

std::shared_ptr<GameObject> BuildConfirmPopup() {
  auto frame = TitledFrame("ConfirmPopup");
  auto message = TextChild("Message", frame.root, {0, 0.2f}, {1, 0.9f});
  auto confirm = ButtonChild("Confirm", frame.root, {0.3f, 0}, {0.7f, 0.2f});
  confirm->OnClick().AddListener(AddScript<ConfirmPopupScript>(frame, message), &ConfirmPopupScript::OnConfirmClicked);
  return frame.root;
}

std::shared_ptr<GameObject> BuildDatePickerPopup() {
  auto frame = TitledFrame("DatePickerPopup");
  auto calendar = AnchoredChild("Calendar", frame.root, {0, 0.2f}, {1, 0.9f})->AddComponent<Platform::Calendar>();
  auto select = ButtonChild("Select", frame.root, {0.3f, 0}, {0.7f, 0.2f});
  select->OnClick().AddListener(AddScript<DatePickerPopupScript>(frame, calendar),
                                &DatePickerPopupScript::OnSelectClicked);
  return frame.root;
}

std::shared_ptr<GameObject> BuildImageCropPopup() {
  auto frame = TitledFrame("ImageCropPopup");
  auto area = AnchoredChild("CropArea", frame.root, {0, 0.25f}, {1, 0.9f});
  auto view = area->AddComponent<Platform::ScrollRect>();
  auto content = AnchoredChild("Content", area, {0, 0}, {1, 1});
  content->AddComponent<Platform::RawImage>();
  content->AddComponent<Platform::AspectRatioFitter>()->SetAspectMode(Platform::AspectMode::EnvelopeParent);
  view->SetContent(content->GetComponent<RectTransform>());
  view->SetViewport(area->GetComponent<RectTransform>());
  auto zoom = AnchoredChild("Zoom", frame.root, {0.1f, 0.15f}, {0.9f, 0.25f})->AddComponent<Platform::Slider>();
  zoom->SetMinValue(1);
  zoom->SetMaxValue(3);
  zoom->SetValueWithoutNotify(1);
  auto crop = ButtonChild("Crop", frame.root, {0.3f, 0}, {0.7f, 0.15f});
  auto script = AddScript<ImageCropPopupScript>(frame, view);
  zoom->OnValueChanged().AddListener(script, &ImageCropPopupScript::OnScaleChanged);
  crop->OnClick().AddListener(script, &ImageCropPopupScript::OnCropClicked);
  return frame.root;
}

std::shared_ptr<GameObject> BuildUploadPopup() {
  auto frame = TitledFrame("UploadPopup");
  auto image = AnchoredChild("Image", frame.root, {0, 0.2f}, {1, 0.9f})->AddComponent<Platform::Image>();
  image->SetPreserveAspect(true);
  auto confirm = ButtonChild("Confirm", frame.root, {0.3f, 0}, {0.7f, 0.2f});
  confirm->OnClick().AddListener(AddScript<UploadPopupScript>(frame, image), &UploadPopupScript::OnConfirmClicked);
  return frame.root;
}

// The one-object template of a popup whose content its own subsystem adds: the root and the script.
template <typename T>
std::shared_ptr<GameObject> BuildBarePopup(const char* name) {
  auto root = Root(name);
  root->AddComponent<T>();
  return root;
}

void RegisterMissing(const std::string& name, Platform::Templates::Builder build) {
  const std::string path = "Popups/" + name;
  if (!Platform::Templates::Contains(path)) Platform::Templates::Register(path, std::move(build));
}

}  // namespace

void RegisterGeneralPopupTemplates() {
  const std::pair<const char*, std::shared_ptr<GameObject> (*)()> templates[] = {
      {"MessagePopup", &BuildMessagePopup},       {"NotificationPopup", &BuildNotificationPopup},
      {"LoadingPopup", &BuildLoadingPopup},       {"ConfirmPopup", &BuildConfirmPopup},
      {"DatePickerPopup", &BuildDatePickerPopup}, {"ImageCropPopup", &BuildImageCropPopup},
      {"UploadPopup", &BuildUploadPopup},
  };
  for (const auto& [name, build] : templates) RegisterMissing(name, build);
}

void RegisterContentPopupTemplates() {
  const std::pair<const char*, std::shared_ptr<GameObject> (*)(const char*)> templates[] = {
      {"DescPopup", &BuildBarePopup<DescPopupScript>},
      {"DocumentPopup", &BuildBarePopup<DocumentPopupScript>},
      {"MenuPopup", &BuildBarePopup<MenuPopupScript>},
      {"PermissionsPopup", &BuildBarePopup<PermissionsPopupScript>},
      {"PhotoViewPopup", &BuildBarePopup<PhotoViewPopupScript>},
      {"PickRolePopup", &BuildBarePopup<PickRolePopupScript>},
      {"RoleDescPopup", &BuildBarePopup<RoleDescPopupScript>},
      {"TaskPopup", &BuildBarePopup<TaskPopupScript>},
  };
  for (const auto& [name, build] : templates) RegisterMissing(name, [name, build] { return build(name); });
}

void RegisterPopupTemplates() {
  RegisterGeneralPopupTemplates();
  RegisterContentPopupTemplates();
}

}  // namespace Kelvora::App::UI::Popups
