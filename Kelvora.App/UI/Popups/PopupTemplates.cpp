#include "Kelvora.App/UI/Popups/PopupTemplates.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/AppFieldScript.h"
#include "Kelvora.App/UI/FieldTemplates.h"
#include "Kelvora.App/UI/Palette.h"
#include "Kelvora.App/UI/PermissionToggleScript.h"
#include "Kelvora.App/UI/TableWidgetTemplates.h"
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
#include "Kelvora.App/UI/Popups/PickNewRoleScript.h"
#include "Kelvora.App/UI/Popups/PickRolePopupScript.h"
#include "Kelvora.App/UI/Popups/PopupDeliverableItemScript.h"
#include "Kelvora.App/UI/Popups/PopupTaskItemScript.h"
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
#include "Platform/Engine/UI/GraphicRaycaster.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/LayoutElement.h"
#include "Platform/Engine/UI/LayoutGroup.h"
#include "Platform/Engine/UI/RawImage.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "Platform/Engine/UI/ScrollRect.h"
#include "Platform/Engine/UI/Slider.h"
#include "Platform/Engine/UI/Toggle.h"

namespace Kelvora::App::UI::Popups {

using Platform::GameObject;
using Platform::RectTransform;
using Platform::Vector2;

namespace {

constexpr float kFadeDelaySeconds = 2;
constexpr float kFadeSeconds = 1;
constexpr float kSpinDegreesPerSecond = -180;
constexpr float kTextSize = 40;
constexpr float kTitleSize = 48;
constexpr float kSmallTextSize = 28;

// Where a titled popup's card lies on the screen (anchors of the root).
constexpr Vector2 kPanelMin{0.05f, 0.2f};
constexpr Vector2 kPanelMax{0.95f, 0.8f};

// Anchors inside the card, as anchors of the root: the card's content stays a child of the root,
// so the template's paths ("MessagePopup/Close") name the controls directly.
Vector2 InPanel(Vector2 anchor) {
  return {kPanelMin.X + anchor.X * (kPanelMax.X - kPanelMin.X), kPanelMin.Y + anchor.Y * (kPanelMax.Y - kPanelMin.Y)};
}

std::shared_ptr<Platform::Image> ImageChild(const std::string& name, const std::shared_ptr<GameObject>& parent,
                                            Vector2 anchorMin, Vector2 anchorMax, Platform::Color color) {
  auto image = AnchoredChild(name, parent, anchorMin, anchorMax)->AddComponent<Platform::Image>();
  image->SetColor(color);
  return image;
}

// A scene root filling the screen, with the canvas that stacks it and the raycaster that lets
// it take taps. With a backdrop, its first child is a full-screen dimmed image that takes every
// tap the popup's own controls do not, so nothing beneath the popup gets it.
std::shared_ptr<GameObject> Root(const std::string& name, bool backdrop = true) {
  auto root = AnchoredChild(name, nullptr, {0, 0}, {1, 1});
  root->AddComponent<Platform::Canvas>();
  root->AddComponent<Platform::GraphicRaycaster>();
  if (backdrop) ImageChild("Backdrop", root, {0, 0}, {1, 1}, Palette::Backdrop);
  return root;
}

std::shared_ptr<KVText> TextChild(const std::string& name, const std::shared_ptr<GameObject>& parent, Vector2 anchorMin,
                                  Vector2 anchorMax, float size = kTextSize) {
  auto text = AnchoredChild(name, parent, anchorMin, anchorMax)->AddComponent<KVText>();
  text->SetColor(Palette::Ink);
  text->SetFontSize(size);
  return text;
}

// A button drawn as a coloured box with its label; the box takes the tap (the label lets it
// through to it).
std::shared_ptr<Platform::Button> ButtonChild(const std::string& name, const std::shared_ptr<GameObject>& parent,
                                              Vector2 anchorMin, Vector2 anchorMax, const std::string& label) {
  auto box = ImageChild(name, parent, anchorMin, anchorMax, Palette::Accent);
  auto text = TextChild("Label", box->Owner(), {0, 0}, {1, 1});
  text->SetText(label);
  text->SetRaycastTarget(false);
  return box->Owner()->AddComponent<Platform::Button>();
}

// The frame every PopupScript template shares: over the backdrop the card, then the close
// button first, the title, the feedback button.
struct Frame {
  std::shared_ptr<GameObject> root;
  std::shared_ptr<KVText> title;
  std::shared_ptr<Platform::Button> feedback;
};

Frame TitledFrame(const std::string& name) {
  Frame frame;
  frame.root = Root(name);
  ImageChild("Panel", frame.root, kPanelMin, kPanelMax, Palette::Paper);
  ButtonChild("Close", frame.root, InPanel({0.8f, 0.88f}), InPanel({1, 1}), "Close");
  frame.title = TextChild("Title", frame.root, InPanel({0.22f, 0.88f}), InPanel({0.78f, 1}), kTitleSize);
  frame.feedback = ButtonChild("Feedback", frame.root, InPanel({0, 0.88f}), InPanel({0.2f, 1}), "Feedback");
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
  auto message = TextChild("Message", frame.root, InPanel({0.04f, 0.04f}), InPanel({0.96f, 0.86f}));
  AddScript<MessagePopupScript>(frame, message);
  return frame.root;
}

// A notice that lets taps through (its canvas group blocks no raycasts) and fades by itself:
// a dark strip with light text near the bottom, without a backdrop.
std::shared_ptr<GameObject> BuildNotificationPopup() {
  auto root = Root("NotificationPopup", false);
  root->AddComponent<Platform::CanvasGroup>()->SetBlocksRaycasts(false);
  ImageChild("Panel", root, {0.05f, 0.04f}, {0.95f, 0.16f}, Palette::Ink);
  auto message = TextChild("Message", root, {0.08f, 0.05f}, {0.92f, 0.15f});
  message->SetColor(Palette::Paper);
  root->AddComponent<NotificationPopupScript>(message, kFadeDelaySeconds, kFadeSeconds);
  return root;
}

std::shared_ptr<GameObject> BuildLoadingPopup() {
  auto root = Root("LoadingPopup");
  auto spinner = ImageChild("Spinner", root, {0.4f, 0.45f}, {0.6f, 0.55f}, Palette::Paper);
  root->AddComponent<LoadingPopupScript>(spinner->GetComponent<RectTransform>(), kSpinDegreesPerSecond);
  return root;
}

std::shared_ptr<GameObject> BuildConfirmPopup() {
  auto frame = TitledFrame("ConfirmPopup");
  auto message = TextChild("Message", frame.root, InPanel({0.04f, 0.22f}), InPanel({0.96f, 0.86f}));
  auto confirm = ButtonChild("Confirm", frame.root, InPanel({0.3f, 0.03f}), InPanel({0.7f, 0.18f}), "Confirm");
  confirm->OnClick().AddListener(AddScript<ConfirmPopupScript>(frame, message), &ConfirmPopupScript::OnConfirmClicked);
  return frame.root;
}

std::shared_ptr<GameObject> BuildDatePickerPopup() {
  auto frame = TitledFrame("DatePickerPopup");
  auto calendar = AnchoredChild("Calendar", frame.root, InPanel({0, 0.2f}), InPanel({1, 0.86f}))
                      ->AddComponent<Platform::Calendar>();
  auto select = ButtonChild("Select", frame.root, InPanel({0.3f, 0.03f}), InPanel({0.7f, 0.18f}), "Select");
  select->OnClick().AddListener(AddScript<DatePickerPopupScript>(frame, calendar),
                                &DatePickerPopupScript::OnSelectClicked);
  return frame.root;
}

std::shared_ptr<GameObject> BuildImageCropPopup() {
  auto frame = TitledFrame("ImageCropPopup");
  auto area = AnchoredChild("CropArea", frame.root, InPanel({0, 0.3f}), InPanel({1, 0.86f}));
  auto view = area->AddComponent<Platform::ScrollRect>();
  auto content = AnchoredChild("Content", area, {0, 0}, {1, 1});
  content->AddComponent<Platform::RawImage>();
  content->AddComponent<Platform::AspectRatioFitter>()->SetAspectMode(Platform::AspectMode::EnvelopeParent);
  view->SetContent(content->GetComponent<RectTransform>());
  view->SetViewport(area->GetComponent<RectTransform>());
  auto zoomBar = ImageChild("Zoom", frame.root, InPanel({0.1f, 0.2f}), InPanel({0.9f, 0.28f}), Palette::Accent);
  auto zoom = zoomBar->Owner()->AddComponent<Platform::Slider>();
  zoom->SetMinValue(1);
  zoom->SetMaxValue(3);
  zoom->SetValueWithoutNotify(1);
  auto crop = ButtonChild("Crop", frame.root, InPanel({0.3f, 0.03f}), InPanel({0.7f, 0.17f}), "Crop");
  auto script = AddScript<ImageCropPopupScript>(frame, view);
  zoom->OnValueChanged().AddListener(script, &ImageCropPopupScript::OnScaleChanged);
  crop->OnClick().AddListener(script, &ImageCropPopupScript::OnCropClicked);
  return frame.root;
}

std::shared_ptr<GameObject> BuildUploadPopup() {
  auto frame = TitledFrame("UploadPopup");
  auto image =
      AnchoredChild("Image", frame.root, InPanel({0, 0.2f}), InPanel({1, 0.86f}))->AddComponent<Platform::Image>();
  image->SetPreserveAspect(true);
  auto confirm = ButtonChild("Confirm", frame.root, InPanel({0.3f, 0.03f}), InPanel({0.7f, 0.18f}), "Upload");
  confirm->OnClick().AddListener(AddScript<UploadPopupScript>(frame, image), &UploadPopupScript::OnConfirmClicked);
  return frame.root;
}

// The description popup: the short description on one line, the long one below it, and the
// extra information (internal numbers) in small print at the bottom. The fields' rows are the
// app-wide "Short Desc" and "Long Desc".
template <typename T>
std::shared_ptr<GameObject> BuildDescPopup(const char* name) {
  auto frame = TitledFrame(name);
  InputFieldOptions shortOptions;
  shortOptions.appField = true;
  auto shortField = BuildInputField("ShortDesc", frame.root, InPanel({0.04f, 0.7f}), InPanel({0.96f, 0.84f}), shortOptions);
  InputFieldOptions longOptions;
  longOptions.appField = true;
  longOptions.lineType = Platform::LineType::MultiLineNewline;
  auto longField = BuildInputField("LongDesc", frame.root, InPanel({0.04f, 0.16f}), InPanel({0.96f, 0.66f}), longOptions);
  auto extraInfo = TextChild("ExtraInfo", frame.root, InPanel({0.04f, 0.02f}), InPanel({0.96f, 0.13f}), kSmallTextSize);
  AddScript<T>(frame, shortField, longField, extraInfo);
  return frame.root;
}

// The role description: the description popup's fields with the role's qualifications (app-wide
// row "Qualifications") between the short and the long description.
std::shared_ptr<GameObject> BuildRoleDescPopup() {
  auto frame = TitledFrame("RoleDescPopup");
  InputFieldOptions options;
  options.appField = true;
  auto shortField = BuildInputField("ShortDesc", frame.root, InPanel({0.04f, 0.72f}), InPanel({0.96f, 0.84f}), options);
  auto qualifications =
      BuildInputField("Qualifications", frame.root, InPanel({0.04f, 0.56f}), InPanel({0.96f, 0.68f}), options);
  InputFieldOptions longOptions = options;
  longOptions.lineType = Platform::LineType::MultiLineNewline;
  auto longField = BuildInputField("LongDesc", frame.root, InPanel({0.04f, 0.16f}), InPanel({0.96f, 0.52f}), longOptions);
  auto extraInfo = TextChild("ExtraInfo", frame.root, InPanel({0.04f, 0.02f}), InPanel({0.96f, 0.13f}), kSmallTextSize);
  AddScript<RoleDescPopupScript>(frame, shortField, longField, extraInfo, qualifications);
  return frame.root;
}

// The role picker: "PickRoleWindow" carries the app-wide row "Pick Role Window" (Value1 and Value2 are the
// two views' titles). "ExistingRoles" holds "Content", a column of copies of "RoleEntry" (a
// button with its "Name" and the "Info" button); "NewRoleFields" is the new-role form (app-wide
// rows "New Role Name", "Qualifications", "Short Desc", "Long Desc"; the drop-downs "Categories"
// and "Spheres"; the "AddRole" button). Below them "NewRole" and "Back" switch the views.
std::shared_ptr<GameObject> BuildPickRolePopup() {
  auto frame = TitledFrame("PickRolePopup");
  auto window = AnchoredChild("PickRoleWindow", frame.root, InPanel({0, 0.88f}), InPanel({0, 0.88f}));
  auto windowField = window->AddComponent<AppFieldScript>();

  auto existing = AnchoredChild("ExistingRoles", frame.root, InPanel({0.04f, 0.2f}), InPanel({0.96f, 0.86f}));
  auto content = AnchoredChild("Content", existing, {0, 0}, {1, 1});
  auto column = content->AddComponent<Platform::VerticalLayoutGroup>();
  column->SetSpacing(4);
  column->SetChildControlHeight(true);
  column->SetChildControlWidth(true);
  column->SetChildForceExpandHeight(false);
  auto entry = ImageChild("RoleEntry", content, {0, 0}, {1, 1}, Palette::Accent)->Owner();
  entry->AddComponent<Platform::LayoutElement>()->SetPreferredHeight(64);
  entry->AddComponent<Platform::Button>();
  TextChild("Name", entry, {0.02f, 0}, {0.8f, 1})->SetRaycastTarget(false);
  ButtonChild("Info", entry, {0.82f, 0.1f}, {0.98f, 0.9f}, "Info");

  auto form = AnchoredChild("NewRoleFields", frame.root, InPanel({0.04f, 0.2f}), InPanel({0.96f, 0.86f}));
  InputFieldOptions options;
  options.appField = true;
  auto newRole = form->AddComponent<PickNewRoleScript>();
  newRole->nameField = BuildInputField("NewRoleName", form, {0, 0.86f}, {1, 1}, options);
  newRole->qualificationsField = BuildInputField("Qualifications", form, {0, 0.71f}, {1, 0.84f}, options);
  newRole->shortDescField = BuildInputField("ShortDesc", form, {0, 0.56f}, {1, 0.69f}, options);
  InputFieldOptions longOptions = options;
  longOptions.lineType = Platform::LineType::MultiLineNewline;
  newRole->longDescField = BuildInputField("LongDesc", form, {0, 0.32f}, {1, 0.54f}, longOptions);
  newRole->categoryDropdown = BuildMultiRowDropdown<MultiRelRepCatDropdown>("Categories", form, {0, 0.2f}, {1, 0.3f}, true);
  newRole->sphereDropdown = BuildMultiRowDropdown<MultiSphereDropdown>("Spheres", form, {0, 0.08f}, {1, 0.18f});
  newRole->addButton = ButtonChild("AddRole", form, {0.3f, -0.02f}, {0.7f, 0.06f}, "Add Role");

  auto newRoleButton = ButtonChild("NewRole", frame.root, InPanel({0.3f, 0.03f}), InPanel({0.7f, 0.17f}), "New Role");
  auto back = ButtonChild("Back", frame.root, InPanel({0.04f, 0.03f}), InPanel({0.28f, 0.17f}), "Back");
  auto script = AddScript<PickRolePopupScript>(frame);
  script->windowFieldScript = windowField;
  script->existingRoleFields = existing;
  script->existingRoleTemplate = entry;
  script->existingRoleContent = content;
  script->newRoleFields = newRole;
  script->newRoleButton = newRoleButton;
  script->backButton = back;
  return frame.root;
}

// The permissions popup: one box per flag in a column ("View", "ViewPermissions", "Add", "Edit",
// "Delete", "EditPermissions"), each a toggle with "Box" / "Checkmark" and its "Label" from the
// app-wide row named as the box (spaced: "View Permissions").
std::shared_ptr<GameObject> BuildPermissionsPopup() {
  using Client::PermissionsFlags;
  auto frame = TitledFrame("PermissionsPopup");
  const std::pair<const char*, PermissionsFlags> flags[] = {
      {"View", PermissionsFlags::View},     {"ViewPermissions", PermissionsFlags::ViewPermissions},
      {"Add", PermissionsFlags::Add},       {"Edit", PermissionsFlags::Edit},
      {"Delete", PermissionsFlags::Delete}, {"EditPermissions", PermissionsFlags::EditPermissions}};
  std::vector<std::shared_ptr<PermissionToggleScript>> boxes;
  float top = 0.84f;
  for (const auto& [name, flag] : flags) {
    auto object = AnchoredChild(name, frame.root, InPanel({0.06f, top - 0.11f}), InPanel({0.94f, top}));
    auto box = ImageChild("Box", object, {0, 0.1f}, {0.12f, 0.9f}, Palette::Paper);
    box->SetColor({0.8f, 0.8f, 0.8f, 1});
    auto check = ImageChild("Checkmark", box->Owner(), {0.2f, 0.2f}, {0.8f, 0.8f}, Palette::Accent);
    auto toggle = object->AddComponent<Platform::Toggle>();
    toggle->SetTargetGraphic(box);
    toggle->SetCheckGraphic(check);
    TextChild("Label", object, {0.16f, 0}, {1, 1})->SetRaycastTarget(false);
    object->AddComponent<AppFieldScript>();
    boxes.push_back(object->AddComponent<PermissionToggleScript>(flag));
    top -= 0.13f;
  }
  AddScript<PermissionsPopupScript>(frame, std::move(boxes));
  return frame.root;
}

// The document popup: name and link fields (app-wide rows "Document Name" and "Document Link")
// and the button row with the confirm button.
std::shared_ptr<GameObject> BuildDocumentPopup() {
  auto frame = TitledFrame("DocumentPopup");
  InputFieldOptions options;
  options.appField = true;
  auto name = BuildInputField("DocumentName", frame.root, InPanel({0.04f, 0.64f}), InPanel({0.96f, 0.8f}), options);
  auto link = BuildInputField("DocumentLink", frame.root, InPanel({0.04f, 0.4f}), InPanel({0.96f, 0.56f}), options);
  auto buttons = AnchoredChild("Buttons", frame.root, InPanel({0, 0.03f}), InPanel({1, 0.18f}));
  auto confirm = ButtonChild("Confirm", buttons, {0.3f, 0}, {0.7f, 1}, "Confirm");
  confirm->OnClick().AddListener(AddScript<DocumentPopupScript>(frame, name, link, confirm),
                                 &DocumentPopupScript::OnConfirmClicked);
  return frame.root;
}

// The photo viewer: the owner's picture beside the title line, the photo, and the paging buttons.
std::shared_ptr<GameObject> BuildPhotoViewPopup() {
  auto frame = TitledFrame("PhotoViewPopup");
  auto profile = ImageChild("Profile", frame.root, InPanel({0.02f, 0.72f}), InPanel({0.16f, 0.86f}), Palette::Accent);
  profile->SetPreserveAspect(true);
  auto photo = ImageChild("Photo", frame.root, InPanel({0.04f, 0.2f}), InPanel({0.96f, 0.7f}), Palette::Paper);
  photo->SetPreserveAspect(true);
  auto previous = ButtonChild("Previous", frame.root, InPanel({0.04f, 0.03f}), InPanel({0.34f, 0.17f}), "Previous");
  auto next = ButtonChild("Next", frame.root, InPanel({0.66f, 0.03f}), InPanel({0.96f, 0.17f}), "Next");
  auto script = AddScript<PhotoViewPopupScript>(frame, photo, profile, previous, next);
  previous->OnClick().AddListener(script, &PhotoViewPopupScript::OnPreviousClicked);
  next->OnClick().AddListener(script, &PhotoViewPopupScript::OnNextClicked);
  return frame.root;
}

// The main menu: a card of entries without title or feedback, the close button first. The about
// entry carries the app-wide field row "About" with the about box's texts.
std::shared_ptr<GameObject> BuildMenuPopup() {
  auto root = Root("MenuPopup");
  ImageChild("Panel", root, {0.15f, 0.1f}, {0.85f, 0.9f}, Palette::Paper);
  const char* const entries[][2] = {{"Close", "Close"},        {"Update", "Update Available"},
                                    {"Exit", "Exit"},          {"LC", "Connections"},
                                    {"LW", "Projects"},        {"AdminSpheres", "Spheres"},
                                    {"Profile", "My Profile"}, {"SignOut", "Sign Out"},
                                    {"About", "About"}};
  std::map<std::string, std::shared_ptr<Platform::Button>> buttons;
  float top = 0.88f;
  for (const auto& [name, label] : entries) {
    buttons[name] = ButtonChild(name, root, {0.2f, top - 0.07f}, {0.8f, top}, label);
    top -= 0.085f;
  }
  auto about = buttons["About"]->Owner()->AddComponent<AppFieldScript>();
  auto script = root->AddComponent<MenuPopupScript>(buttons["Update"], buttons["Exit"], about);
  buttons["LC"]->OnClick().AddListener(script, &MenuPopupScript::OnLCClicked);
  buttons["LW"]->OnClick().AddListener(script, &MenuPopupScript::OnLWClicked);
  buttons["AdminSpheres"]->OnClick().AddListener(script, &MenuPopupScript::OnAdminSpheresClicked);
  buttons["Profile"]->OnClick().AddListener(script, &MenuPopupScript::OnProfileClicked);
  buttons["SignOut"]->OnClick().AddListener(script, &MenuPopupScript::OnSignOutClicked);
  buttons["About"]->OnClick().AddListener(script, [](MenuPopupScript& menu) { menu.OnAboutClicked(menu.aboutField); });
  return root;
}

// A column that sizes its children to their preferred heights and stretches them across.
std::shared_ptr<GameObject> Column(const std::string& name, const std::shared_ptr<GameObject>& parent, float spacing) {
  auto column = GameObject::Create(name, parent);
  column->AddComponent<RectTransform>();
  auto group = column->AddComponent<Platform::VerticalLayoutGroup>();
  group->SetSpacing(spacing);
  group->SetChildControlHeight(true);
  group->SetChildControlWidth(true);
  group->SetChildForceExpandHeight(false);
  return column;
}

// The task picker: under the title, the "Deliverables" column with its template row
// "PopupDeliverableItem" (a "Header" line with "nameText", "targetStartText", "statusText", and
// the "Tasks" column holding the task template "PopupTaskItem": a button row with the
// "assignedObj" marker, "nameText", "targetStartText", "statusText" and "criticalText").
std::shared_ptr<GameObject> BuildTaskPopup() {
  constexpr float kRowHeight = 44;
  auto frame = TitledFrame("TaskPopup");
  auto list = AnchoredChild("Deliverables", frame.root, InPanel({0.02f, 0.02f}), InPanel({0.98f, 0.86f}));
  auto group = list->AddComponent<Platform::VerticalLayoutGroup>();
  group->SetSpacing(6);
  group->SetChildControlHeight(true);
  group->SetChildControlWidth(true);
  group->SetChildForceExpandHeight(false);

  auto deliverableRow = Column("PopupDeliverableItem", list, 2);
  auto header = GameObject::Create("Header", deliverableRow);
  header->AddComponent<RectTransform>();
  header->AddComponent<Platform::LayoutElement>()->SetPreferredHeight(kRowHeight);
  auto deliverable = deliverableRow->AddComponent<PopupDeliverableItemScript>();
  deliverable->nameText = TextChild("nameText", header, {0, 0}, {0.6f, 1}, kSmallTextSize);
  deliverable->targetStartText = TextChild("targetStartText", header, {0.6f, 0}, {0.8f, 1}, kSmallTextSize);
  deliverable->statusText = TextChild("statusText", header, {0.8f, 0}, {1, 1}, kSmallTextSize);

  auto tasks = Column("Tasks", deliverableRow, 2);
  auto taskRow = ImageChild("PopupTaskItem", tasks, {0, 0}, {1, 1}, Platform::Color{0.94f, 0.94f, 0.94f, 1});
  const auto taskObject = taskRow->Owner();
  taskObject->AddComponent<Platform::LayoutElement>()->SetPreferredHeight(kRowHeight);
  taskObject->AddComponent<Platform::Button>();
  auto task = taskObject->AddComponent<PopupTaskItemScript>();
  task->assignedObj = ImageChild("assignedObj", taskObject, {0, 0.2f}, {0.03f, 0.8f}, Palette::Accent)->Owner();
  task->nameText = TextChild("nameText", taskObject, {0.05f, 0}, {0.6f, 1}, kSmallTextSize);
  task->targetStartText = TextChild("targetStartText", taskObject, {0.6f, 0}, {0.78f, 1}, kSmallTextSize);
  task->statusText = TextChild("statusText", taskObject, {0.78f, 0}, {0.95f, 1}, kSmallTextSize);
  task->criticalText = TextChild("criticalText", taskObject, {0.95f, 0}, {1, 1}, kSmallTextSize);
  deliverable->tasksDisplay = task;

  AddScript<TaskPopupScript>(frame, deliverable);
  return frame.root;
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
  // The content popups need the field templates (the alert bubble) for their fields.
  RegisterFieldTemplates();
  RegisterMissing("DescPopup", [] { return BuildDescPopup<DescPopupScript>("DescPopup"); });
  RegisterMissing("RoleDescPopup", &BuildRoleDescPopup);
  const std::pair<const char*, std::shared_ptr<GameObject> (*)()> content[] = {
      {"DocumentPopup", &BuildDocumentPopup},
      {"MenuPopup", &BuildMenuPopup},
      {"PermissionsPopup", &BuildPermissionsPopup},
      {"PhotoViewPopup", &BuildPhotoViewPopup},
      {"PickRolePopup", &BuildPickRolePopup},
      {"TaskPopup", &BuildTaskPopup},
  };
  for (const auto& [name, build] : content) RegisterMissing(name, build);
}

void RegisterPopupTemplates() {
  RegisterGeneralPopupTemplates();
  RegisterContentPopupTemplates();
}

}  // namespace Kelvora::App::UI::Popups
