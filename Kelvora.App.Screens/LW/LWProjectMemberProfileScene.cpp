/*
 * Builds the objects of the project member profile screen and stores the ones the screen script
 * works with in its fields; texts that depend on the member or project start empty. Anchors are
 * fractions of the parent's area, with y growing upwards, so the canvas is filled from the project
 * button at 0.86 down to the lists at 0.02. Some steps build on a field set just before, so their
 * order matters.
 */
#include "Kelvora.App.Screens/LW/LWProjectMemberProfileScreenScript.h"
#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App.Screens/ScreenScenes.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/FieldTemplates.h"
#include "Kelvora.App/UI/LW/AddRowTemplates.h"
#include "Kelvora.App/UI/LW/MyTasksTemplates.h"
#include "Kelvora.App/UI/RolesDisplayTemplates.h"
#include "Kelvora.App/UI/TableWidgetTemplates.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Image.h"

namespace Kelvora::App::Screens {

// LWProjectMemberProfile
//   Canvas
//     Header
//     projectButton/projectNameText   the project's name; the button opens the project
//     profileImage                    the photo; its button opens the member's profile
//     memberNameText, taglineField, connectionDetailsBox
//     Dates/                          captions with invitedText, joinedText, completedText,
//                                     statusText
//     notesField
//     Table/                          the count cells tasksCell, rolesCell, activityCell
//     Lists/                          one panel shown at a time: MemberTaskDeliverables (with
//                                     the AddTaskRow below its rows), Roles, MemberActivity
void BuildLWProjectMemberProfileScene(Platform::Scene&) {
  using LW::LWProjectMemberProfileScreenScript;
  auto screen = BuildScreenRoot(ScreenName::LWProjectMemberProfile);
  auto script = screen.root->AddComponent<LWProjectMemberProfileScreenScript>();
  const auto& canvas = screen.canvas;

  script->projectButton = BuildButton("projectButton", canvas, {0.02F, 0.81F}, {0.98F, 0.86F}, "");
  // The name is shown by the button's own label, so the button must be built before this lookup.
  script->projectNameText = script->projectButton->Owner()->GetComponentInChildren<UI::KVText>(true);
  script->projectNameText->Owner()->SetName("projectNameText");

  const auto photo = UI::AnchoredChild("profileImage", canvas, {0.02F, 0.66F}, {0.24F, 0.80F});
  script->profileImage = photo->AddComponent<Platform::Image>();
  script->profileButton = photo->AddComponent<Platform::Button>();
  // The button shares its object with the photo and uses that image as its graphic, so the photo
  // needs no separate label or child object to be tapped.
  script->profileButton->SetTargetGraphic(script->profileImage);
  script->memberNameText = BuildLabel("memberNameText", canvas, {0.26F, 0.72F}, {0.98F, 0.80F}, "");
  UI::InputFieldOptions shown;
  shown.readOnly = true;
  script->taglineField = UI::BuildInputField("taglineField", canvas, {0.26F, 0.66F}, {0.98F, 0.71F}, shown);
  script->connectionDetailsBox = UI::BuildConnectionDetailsBox(canvas, {0.02F, 0.60F}, {0.98F, 0.65F});

  const auto dates = UI::AnchoredChild("Dates", canvas, {0.02F, 0.50F}, {0.98F, 0.59F});
  // Places a caption and its value side by side in half the height of Dates and returns only the
  // value's label. For joinedText, left 0.51 and top 1.0 put the caption at x 0.51 to 0.71 and the
  // value at 0.71 to 1.0, both at y 0.5 to 1.0. A left of 0.0 ends at 0.49, which leaves a gap of
  // 0.02 between the columns.
  const auto dated = [&](const char* caption, const char* name, float left, float top) {
    BuildLabel(std::string(name) + "Caption", dates, {left, top - 0.5F}, {left + 0.2F, top}, caption, 26);
    return BuildLabel(name, dates, {left + 0.2F, top - 0.5F}, {left + 0.49F, top}, "", 26);
  };
  script->invitedText = dated("Invited", "invitedText", 0.0F, 1.0F);
  script->joinedText = dated("Joined", "joinedText", 0.51F, 1.0F);
  script->completedText = dated("Completed", "completedText", 0.0F, 0.5F);
  script->statusText = dated("Status", "statusText", 0.51F, 0.5F);

  UI::InputFieldOptions lines;
  lines.lineType = Platform::LineType::MultiLineNewline;
  script->notesField = UI::BuildInputField("notesField", canvas, {0.02F, 0.42F}, {0.98F, 0.49F}, lines);

  const auto table = UI::AnchoredChild("Table", canvas, {0.02F, 0.35F}, {0.98F, 0.41F});
  // The three cells take the table's full height and are 0.32 wide, with gaps of 0.02 between
  // them.
  script->tasksCell = UI::BuildCellButton<UI::CellButtonScript>("tasksCell", table, {0, 0}, {0.32F, 1});
  script->rolesCell = UI::BuildCellButton<UI::CellButtonScript>("rolesCell", table, {0.34F, 0}, {0.66F, 1});
  script->activityCell = UI::BuildCellButton<UI::CellButtonScript>("activityCell", table, {0.68F, 0}, {1, 1});

  const auto lists = UI::AnchoredChild("Lists", canvas, {0.02F, 0.02F}, {0.98F, 0.34F});
  script->tasksDisplay = UI::LW::BuildMemberTaskDeliverableList(lists);
  // The row goes into the parent of the task list's object, beside the list and not inside it, so
  // tasksDisplay has to exist first.
  script->taskAddRow = UI::LW::BuildAddTaskRow(script->tasksDisplay->Owner()->Parent());
  // Roles covers the whole of Lists, the same parent the task and activity lists are built in, so
  // it would overlap them if shown together.
  script->rolesDisplay = UI::BuildRolesDisplay<UI::LW::ProjectMemberRolesDisplayScript>("Roles", lists, {0, 0}, {1, 1});
  script->activityDisplay = UI::LW::BuildMemberActivityList(lists);
}

}  // namespace Kelvora::App::Screens
