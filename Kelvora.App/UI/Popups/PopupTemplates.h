// The templates of the general popups, registered as "Popups/<Name>" builders:
//
//   MessagePopup        MessagePopupScript        Close, Title, Feedback, Message
//   NotificationPopup   NotificationPopupScript   Message (and a CanvasGroup on the root)
//   LoadingPopup        LoadingPopupScript        Spinner
//   ConfirmPopup        ConfirmPopupScript        Close, Title, Feedback, Message, Confirm
//   DatePickerPopup     DatePickerPopupScript     Close, Title, Feedback, Calendar, Select
//   ImageCropPopup      ImageCropPopupScript      Close, Title, Feedback, CropArea/Content, Zoom, Crop
//   UploadPopup         UploadPopupScript         Close, Title, Feedback, Image, Confirm
//
// the content popups
//
//   DescPopup           DescPopupScript           Close, Title, Feedback, ShortDesc, LongDesc, ExtraInfo
//   RoleDescPopup       RoleDescPopupScript       as DescPopup, with Qualifications
//   PickRolePopup       PickRolePopupScript       Close, Title, Feedback, PickRoleWindow, ExistingRoles/Content
//                                                 (RoleEntry: Name, Info), NewRoleFields (NewRoleName,
//                                                 Qualifications, ShortDesc, LongDesc, Categories,
//                                                 Spheres, AddRole), NewRole, Back
//   PermissionsPopup    PermissionsPopupScript    Close, Title, Feedback, View, ViewPermissions, Add,
//                                                 Edit, Delete, EditPermissions (each Box/Checkmark, Label)
//   DocumentPopup       DocumentPopupScript       Close, Title, Feedback, DocumentName, DocumentLink,
//                                                 Buttons/Confirm
//   PhotoViewPopup      PhotoViewPopupScript      Close, Title, Feedback, Profile, Photo, Previous, Next
//   MenuPopup           MenuPopupScript           Close, Update, Exit, LC, LW, AdminSpheres, Profile,
//                                                 SignOut, About (with the app-wide field row "About")
//   TaskPopup           TaskPopupScript           Close, Title, Feedback, Deliverables/
//                                                 PopupDeliverableItem/{Header, Tasks/PopupTaskItem}
//
// (their fields are validated text fields over the app-wide rows named after them: "Short Desc",
// "Long Desc", "Document Name", "Document Link", "Qualifications", "New Role Name"; the picker's
// titles are "Pick Role Window", each permission box's label is its row).
//
// Each root carries a RectTransform filling the screen, a Canvas, a GraphicRaycaster (so taps
// reach it) and its script. Every popup but the notification first draws "Backdrop", a dimmed
// image over the whole screen that takes each tap its controls do not, so the screen beneath
// never gets one; the titled ones then draw "Panel", an opaque card that holds their controls
// (which stay children of the root, so the paths above hold). Texts are dark on the card, the
// notification's light on its dark strip; buttons are coloured boxes with a "Label" text. The
// notification lets taps through. The buttons' clicks and the zoom slider are bound to the
// script as persistent listeners (the close button is wired by PopupScript::Initialize). The
// zoom runs from 1 to 3.
//
//   RegisterGeneralPopupTemplates();
//   auto message = Templates::Instantiate("Popups/MessagePopup")->GetComponent<MessagePopupScript>();
//
// Thread rule: main thread only.
#pragma once

namespace Kelvora::App::UI::Popups {

// Registers every general popup's template not yet registered.
void RegisterGeneralPopupTemplates();
// Registers every one-object template not yet registered.
void RegisterContentPopupTemplates();
// Both: the templates of all fifteen popups.
void RegisterPopupTemplates();

}  // namespace Kelvora::App::UI::Popups
