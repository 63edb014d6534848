/*
 * Builds the profile's object tree in code and wires each built part into the public template
 * members of the scripts that use it. BuildProfileInfoView works from top to bottom, and its
 * helpers return the object or script they made, so that calls nest and the result can be stored
 * at once. No member data is read here: the display and store functions are only handed over, and
 * the tree stays unfilled until the view's Initialize runs. The order of creation matters, since
 * rows and bars stack in it and the view's bars list is filled in it.
 */
#include "Kelvora.App/UI/ProfileInfo/ProfileInfoTemplates.h"

#include <string>

#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/FieldTemplates.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/Palette.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/InputField.h"
#include "Platform/Engine/UI/LayoutElement.h"
#include "Platform/Engine/UI/LayoutGroup.h"
#include "Platform/Engine/UI/RectTransform.h"

namespace Kelvora::App::UI::ProfileInfo {

namespace {

// Preferred height of a row; the columns do not stretch their children beyond it.
constexpr float kRowHeight = 56;

// Adds the layout to an object that already exists and returns that same object, so it can wrap a
// creation call. Without forced expansion, spare height stays empty below the rows instead of
// being shared out among them.
std::shared_ptr<Platform::GameObject> Column(const std::shared_ptr<Platform::GameObject>& object) {
  const auto column = object->AddComponent<Platform::VerticalLayoutGroup>();
  column->SetChildControlHeight(true);
  column->SetChildControlWidth(true);
  column->SetChildForceExpandHeight(false);
  return object;
}

std::shared_ptr<Platform::GameObject> Row(const std::string& name, const std::shared_ptr<Platform::GameObject>& parent) {
  const auto row = Platform::GameObject::Create(name, parent);
  row->AddComponent<Platform::RectTransform>();
  row->AddComponent<Platform::LayoutElement>()->SetPreferredHeight(kRowHeight);
  return row;
}

// The two member pointers decide which datum the field shows and stores. A null store is accepted:
// the city row has one.
std::shared_ptr<MemInfoFieldScript> Field(const std::string& name, const std::shared_ptr<Platform::GameObject>& parent,
                                          void (MemInfoFieldScript::*display)(), void (MemInfoFieldScript::*store)()) {
  // The anchors (0,0) to (1,1) stretch the field over its whole row, so the row alone sets its
  // size.
  const auto field = BuildInputField(name, parent, {0, 0}, {1, 1});
  return AddMemInfoField<MemInfoFieldScript>(field, {}, display, store);
}

// The date field's tree: its text (typing is turned off by the field) and its pick button.
std::shared_ptr<DateFieldScript> DateField(const std::shared_ptr<Platform::GameObject>& row) {
  const auto object = AnchoredChild("Birthdate", row, {0, 0}, {1, 1});
  // Kept inactive while its parts are added and switched on at the end, so the date field does not
  // come alive over a half-built tree.
  object->SetActive(false);
  // The text takes the left 85% and the button starts at 87%. In a row 500 wide that is 0 to 425
  // for the text and 435 to 500 for the button, with a gap of 10.
  const auto textObject = AnchoredChild("Text", object, {0, 0}, {0.85f, 1});
  const auto input = textObject->AddComponent<Platform::InputField>();
  const auto shown = textObject->AddComponent<KVText>();
  shown->SetFontSize(28);
  shown->SetColor(Palette::Ink);
  // The drawn text must not catch pointer hits itself.
  shown->SetRaycastTarget(false);
  input->SetTextComponent(shown);
  const auto pick = AnchoredChild("Pick", object, {0.87f, 0.1f}, {1, 0.9f});
  const auto image = pick->AddComponent<Platform::Image>();
  image->SetColor(Palette::Accent);
  pick->AddComponent<Platform::Button>()->SetTargetGraphic(image);
  // Added last, when the text and the button it works with exist.
  const auto field = object->AddComponent<DateFieldScript>();
  object->SetActive(true);
  return field;
}

}  // namespace

ProfileInfoTree BuildProfileInfoView(const std::shared_ptr<Platform::GameObject>& parent) {
  ProfileInfoTree tree;
  const auto root = Column(Platform::GameObject::Create("ProfileInfoView", parent));
  root->AddComponent<Platform::RectTransform>();
  tree.view = root->AddComponent<ProfileInfoViewScript>();
  // Built before the sections because the spheres section takes its main bar template from here at
  // the end.
  tree.sphereTemplates = BuildSphereBarTemplates(root);

  const auto tagRow = Row("TagLineRow", root);
  tree.view->taglineField = Field("TagLine", tagRow, &MemInfoFieldScript::DisplayTagLine, &MemInfoFieldScript::StoreTagLine);

  const auto bioBar = BuildOpenableBar("BioBar", root, "Bio");
  tree.view->bars.push_back(bioBar);
  // The section script goes on the bar's own object, not on its content: the view looks for
  // IProfileInfoBar on the owner of the opened bar.
  tree.bio = bioBar->Owner()->AddComponent<BioBarScript>();
  const auto bioContent = Column(bioBar->ViewWindow()->Owner());
  tree.bio->bioField = Field("Bio", Row("BioRow", bioContent), &MemInfoFieldScript::DisplayTagLine,
                             &MemInfoFieldScript::StoreTagLine);

  const auto contactBar = BuildOpenableBar("ContactBar", root, "Contact");
  tree.view->bars.push_back(contactBar);
  tree.contact = contactBar->Owner()->AddComponent<ContactInfoBarScript>();
  const auto contacts = Column(contactBar->ViewWindow()->Owner());
  // Makes the row and its field and registers the field with the contact section. The row is
  // returned so that the caller can also list it among those removed for some kinds of member.
  const auto addRow = [&](const std::string& name, void (MemInfoFieldScript::*display)(),
                          void (MemInfoFieldScript::*store)()) {
    const auto row = Row(name + "Row", contacts);
    tree.contact->fields.push_back(Field(name, row, display, store));
    return row;
  };
  addRow("FirstName", &MemInfoFieldScript::DisplayFirstName, &MemInfoFieldScript::StoreFirstName);
  addRow("LastName", &MemInfoFieldScript::DisplayLastName, &MemInfoFieldScript::StoreLastName);
  // The row object is listed, not the field, so that taking it away also frees its height.
  tree.contact->nonOrgFields.push_back(
      addRow("Nickname", &MemInfoFieldScript::DisplayNickname, &MemInfoFieldScript::StoreNickname));
  tree.contact->orgOnlyFields.push_back(
      addRow("OrgName", &MemInfoFieldScript::DisplayOrgName, &MemInfoFieldScript::StoreOrgName));
  addRow("Url", &MemInfoFieldScript::DisplayUrl, &MemInfoFieldScript::StoreUrl);
  // No store function: the city is only displayed through this field.
  addRow("City", &MemInfoFieldScript::DisplayCity, nullptr);
  // Not part of the fields list: the date field is another type and has its own reference.
  tree.contact->birthdateField = DateField(Row("BirthdateRow", contacts));

  const auto spheresBar = BuildOpenableBar("SpheresBar", root, "Spheres");
  tree.view->bars.push_back(spheresBar);
  tree.spheres = spheresBar->Owner()->AddComponent<SpheresAndConnectionsBarScript>();
  const auto spheresContent = spheresBar->ViewWindow()->Owner();
  // The message covers the top 30% of the content and the list the 70% below, so they do not
  // overlap.
  const auto none = AnchoredChild("NoSpheres", spheresContent, {0, 0.7f}, {1, 1});
  const auto noneText = none->AddComponent<KVText>();
  noneText->SetFontSize(24);
  noneText->SetColor(Palette::Ink);
  noneText->SetText("No spheres yet");
  tree.spheres->noneMessage = none;
  const auto list = Column(AnchoredChild("Spheres", spheresContent, {0, 0}, {1, 0.7f}));
  tree.spheres->contentTransform = list->GetComponent<Platform::RectTransform>();
  tree.spheres->sphereBarTemplate = tree.sphereTemplates.mainBar;
  return tree;
}

}  // namespace Kelvora::App::UI::ProfileInfo
