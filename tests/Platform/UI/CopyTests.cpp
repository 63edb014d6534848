/*
 * Copies object trees with GameObject::Instantiate and checks where the copy's references,
 * listeners and state point afterwards. The engine tests use small components whose Clone
 * duplicates members as they are; RemapReferences then moves references to objects inside the
 * copied tree over to their counterparts, while references to things outside stay. The UI tests
 * apply the same rule to buttons, toggles, scroll views and event triggers, and check that
 * pointer, focus and keyboard state is left behind. References must be set before Instantiate
 * runs, since it copies what it finds.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/ReferenceMap.h"
#include "Platform/Engine/Scene.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/EventSystem.h"
#include "Platform/Engine/UI/EventTrigger.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/InputField.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "Platform/Engine/UI/ScrollRect.h"
#include "Platform/Engine/UI/Text.h"
#include "Platform/Engine/UI/Toggle.h"
#include "Platform/Testing/EngineTest.h"

namespace UITests {
namespace {

using namespace Platform;
using ::testing::ElementsAre;

class EngineCopy : public Testing::EngineTest {};
class UICopy : public Testing::EngineTest {};

// A component on every object of the copy fixtures, so component references have a target.
class Marker final : public Component {
 public:
  std::shared_ptr<Component> Clone() const override { return std::make_shared<Marker>(*this); }
};

// An empty path stands for a null reference, which lets the table below expect "" for the
// destroyed target. The component overload is compared with the same expected string, since a
// component's path is that of its object.
std::string PathOf(const std::shared_ptr<GameObject>& object) { return object ? object->Path() : ""; }
std::string PathOf(const std::shared_ptr<Component>& component) { return component ? component->Path() : ""; }

// Holds one reference of each kind to the same object, and notes in Awake where they point.
class Holder final : public Component {
 public:
  std::shared_ptr<GameObject> object;
  std::weak_ptr<Marker> weak;
  ObjectHandle<Marker> handle;
  std::vector<std::shared_ptr<Marker>> list;
  bool awake = false;
  // The value of object at the moment Awake runs. If Awake came before the remapping, this would
  // still hold the original's target and differ from object afterwards.
  std::shared_ptr<GameObject> seenInAwake;

  void PointAt(const std::shared_ptr<GameObject>& target) {
    object = target;
    weak = target->GetComponent<Marker>();
    handle = target->GetComponent<Marker>();
    list = {target->GetComponent<Marker>()};
  }
  // The copy constructor takes over the references unchanged, so until RemapReferences runs the
  // clone still points at the original's targets. The awake flag is cleared because the original
  // may have woken already, and the inactive case needs false to mean that the clone itself has
  // not.
  std::shared_ptr<Component> Clone() const override {
    auto copy = std::make_shared<Holder>(*this);
    copy->awake = false;
    return copy;
  }

 protected:
  void Awake() override {
    awake = true;
    seenInAwake = object;
  }
  // A member has to be named here to be re-pointed; one left out would go on referring to the
  // original tree.
  void RemapReferences(const ReferenceMap& map) override {
    Component::RemapReferences(map);
    map.Remap(object, weak, handle, list);
  }
};

// Template (Marker)
//   Body (Marker, Holder)
//     Label (Marker)
// Screen (Marker), Gone (Marker, destroyed before the copy)
TEST_F(EngineCopy, ReferencesPointIntoTheCopyOnlyWhereTheirTargetWasCopied) {
  struct Case {
    const char* name;
    const char* target;  // what the original's holder refers to
    const char* copied;  // the object copied
    const char* parent;  // where the copy goes (null: a root)
    bool inactive;       // the template is inactive
    bool copyOfCopy;     // the copy is copied again and the second copy checked
    const char* expected;
  };
  // Copying a subtree draws the line at the copied object. With Template/Body copied and renamed
  // Copy, a reference to Label becomes Copy/Label, while one to Template lies above the copied
  // part and stays Template.
  const Case cases[] = {
      {"inside the tree", "Template/Body/Label", "Template", nullptr, false, false, "Copy/Body/Label"},
      {"outside the tree", "Screen", "Template", nullptr, false, false, "Screen"},
      {"the copied root", "Template", "Template", nullptr, false, false, "Copy"},
      {"the holder's own object", "Template/Body", "Template", nullptr, false, false, "Copy/Body"},
      {"a destroyed object", "Gone", "Template", nullptr, false, false, ""},
      {"a subtree: its ancestor stays", "Template", "Template/Body", nullptr, false, false, "Template"},
      {"a subtree: inside it", "Template/Body/Label", "Template/Body", nullptr, false, false, "Copy/Label"},
      {"under another parent", "Template/Body/Label", "Template", "Screen", false, false, "Screen/Copy/Body/Label"},
      {"an inactive template", "Template/Body/Label", "Template", nullptr, true, false, "Copy/Body/Label"},
      {"a copy of a copy", "Template/Body/Label", "Template", nullptr, false, true, "Again/Body/Label"},
      {"a copy of a copy, outside", "Screen", "Template", nullptr, false, true, "Screen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto templ = GameObject::Create("Template");
    auto body = GameObject::Create("Body", templ);
    auto label = GameObject::Create("Label", body);
    auto screen = GameObject::Create("Screen");
    auto gone = GameObject::Create("Gone");
    for (const auto& o : {templ, body, label, screen, gone}) o->AddComponent<Marker>();
    auto holder = body->AddComponent<Holder>();
    holder->PointAt(driver.Get(c.target));
    Destroy(gone);
    driver.Step();
    templ->SetActive(!c.inactive);

    auto copy = GameObject::Instantiate(*driver.Get(c.copied), c.parent ? driver.Get(c.parent) : nullptr);
    copy->SetName("Copy");
    if (c.copyOfCopy) {
      // The first copy stays in the scene under the name Copy, and the second is built from its
      // references. One that had not been re-pointed in the first round would show here as a
      // Template path.
      copy = GameObject::Instantiate(*copy);
      copy->SetName("Again");
    }
    auto copied = copy->GetComponentInChildren<Holder>(true);
    ASSERT_NE(copied, nullptr);
    ASSERT_NE(copied, holder);
    // In the Gone case the original's shared pointer keeps the destroyed object reachable, and it
    // still reports its path, while the copy's references come out empty.
    EXPECT_EQ(PathOf(copied->object), c.expected);
    EXPECT_EQ(PathOf(copied->weak.lock()), c.expected);
    EXPECT_EQ(PathOf(copied->handle.Get()), c.expected);
    ASSERT_EQ(copied->list.size(), 1u);
    EXPECT_EQ(PathOf(copied->list[0]), c.expected);
    // The original is untouched.
    EXPECT_EQ(PathOf(holder->object), c.target);
    // An inactive copy has not woken yet, so its references are checked first and activation then
    // triggers Awake. In the other cases Awake has run by the time Instantiate returns.
    if (c.inactive) {
      EXPECT_FALSE(copied->awake);
      copy->SetActive(true);
    }
    EXPECT_TRUE(copied->awake);
    EXPECT_EQ(copied->seenInAwake, copied->object) << "Awake ran before the references were re-pointed";

    // The cases reuse the same object names and find them by path, so the scene is emptied, first
    // copies included, before the next case builds its tree.
    for (const auto& root : SceneManager::ActiveScene()->RootObjects()) {
      // A holder refers to its own object or an ancestor: break those rings before the objects go.
      for (const auto& each : root->GetComponentsInChildren<Holder>(true)) {
        // The members reset here own their targets through shared pointers, which is what closes a
        // ring; the weak member owns nothing and can stay.
        each->object.reset();
        each->list.clear();
        each->seenInAwake.reset();
      }
      Destroy(root);
    }
    driver.Step();
  }
}

TEST_F(EngineCopy, CopyingUnderItsOwnObjectCopiesWhatWasThere) {
  auto templ = GameObject::Create("Template");
  GameObject::Create("Label", templ)->AddComponent<Marker>();
  // The children to copy must be settled before the copy is attached, or the copy would find
  // itself among them. Label is the one child copied, and Template ends with two: Label and the
  // copy.
  auto copy = GameObject::Instantiate(*templ, templ);
  EXPECT_EQ(copy->Path(), "Template/Template");
  ASSERT_EQ(copy->ChildCount(), 1u);
  EXPECT_EQ(copy->GetChild(0)->Name(), "Label");
  EXPECT_EQ(templ->ChildCount(), 2u);
}

TEST_F(EngineCopy, NotCopiedMembersStartFreshInTheCopy) {
  struct Tokens final : Component {
    NotCopied<Subscription> token;
    NotCopied<int> count;
  } original;
  Event<> event;
  original.token = event.Subscribe([] {});
  *original.count = 3;
  Tokens copy(original);
  EXPECT_FALSE(copy.token->Active());
  EXPECT_EQ(*copy.count, 0);
  EXPECT_TRUE(original.token->Active());
  // One handler remains: the copy neither adds a subscription nor takes over the original's.
  EXPECT_EQ(event.HandlerCount(), 1u);
}

// A list row: its name text and its button are children of the row.
class Row final : public Component {
 public:
  std::shared_ptr<Text> nameText;
  std::shared_ptr<Button> button;
  int clicks = 0;

  // A click writes the object's name, "Row 1 clicked", over the "row 1" set by the test, so the
  // text shows which row handled it.
  void OnClicked() {
    ++clicks;
    nameText->SetText(Name() + " clicked");
  }
  std::shared_ptr<Component> Clone() const override { return std::make_shared<Row>(*this); }

 protected:
  void RemapReferences(const ReferenceMap& map) override {
    Component::RemapReferences(map);
    map.Remap(nameText, button);
  }
};

struct RowTemplate {
  std::shared_ptr<GameObject> root;
  std::shared_ptr<Row> row;
};

// Canvas/Template (Row) / Name (Text), Button (Button, whose click calls the row)
RowTemplate BuildRowTemplate(const std::shared_ptr<GameObject>& canvas) {
  auto root = GameObject::Create("Template", canvas);
  auto row = root->AddComponent<Row>();
  row->nameText = GameObject::Create("Name", root)->AddComponent<Text>();
  row->button = GameObject::Create("Button", root)->AddComponent<Button>();
  // The listener is registered with row as its target instead of capturing it in a lambda, which
  // gives the copying something to re-point to the copied row.
  row->button->OnClick().AddListener(row, &Row::OnClicked);
  // Copies take over the inactive state, so a caller has to activate each one before clicking it.
  root->SetActive(false);
  return {root, row};
}

TEST_F(UICopy, CopiedRowsWriteTheirOwnTextsAndTheirClicksReachTheirOwnRow) {
  auto canvas = GameObject::Create("Canvas");
  auto list = GameObject::Create("List", canvas);
  auto templ = BuildRowTemplate(canvas);
  std::vector<std::shared_ptr<Row>> rows;
  for (int i = 0; i < 3; ++i) {
    auto copy = GameObject::Instantiate(*templ.root, list);
    copy->SetName("Row " + std::to_string(i));
    copy->SetActive(true);
    auto row = copy->GetComponent<Row>();
    row->nameText->SetText("row " + std::to_string(i));
    rows.push_back(row);
  }
  // Had the copies kept the template's nameText, this would read "row 2" after the loop.
  EXPECT_EQ(templ.row->nameText->GetText(), "");

  driver.Click("Canvas/List/Row 1/Button");
  driver.Click("Canvas/List/Row 2/Button");
  driver.Click("Canvas/List/Row 2/Button");
  EXPECT_THAT(driver.ReadTexts("Canvas/List"), ElementsAre("row 0", "Row 1 clicked", "Row 2 clicked"));
  EXPECT_EQ(rows[0]->clicks, 0);
  EXPECT_EQ(rows[1]->clicks, 1);
  EXPECT_EQ(rows[2]->clicks, 2);
  EXPECT_EQ(templ.row->clicks, 0);
}

TEST_F(UICopy, ListenersInsideTheTreeCallTheCopyOutsideTheSameAndSubscriptionsAreNotCopied) {
  auto screen = GameObject::Create("Screen")->AddComponent<Marker>();
  auto templ = BuildRowTemplate(nullptr);
  int screenCalls = 0;
  templ.row->button->OnClick().AddListener(screen, [&](Marker&) { ++screenCalls; });
  int subscribed = 0;
  auto token = templ.row->button->OnClick().Subscribe([&] { ++subscribed; });

  auto copy = GameObject::Instantiate(*templ.root);
  copy->SetActive(true);
  auto row = copy->GetComponent<Row>();
  ASSERT_EQ(row->button->OnClick().Listeners().size(), 2u);
  EXPECT_TRUE(row->button->Click());
  EXPECT_EQ(row->clicks, 1);
  EXPECT_EQ(templ.row->clicks, 0);
  EXPECT_EQ(screenCalls, 1);
  // The template's button is not clicked in this test, so a count here could come only from a
  // subscription carried into the copy.
  EXPECT_EQ(subscribed, 0);

  // A listener whose target is gone is skipped; the rest still run.
  Destroy(screen->Owner());
  driver.Step();
  EXPECT_TRUE(row->button->Click());
  EXPECT_EQ(row->clicks, 2);
  EXPECT_EQ(screenCalls, 1);
}

TEST_F(UICopy, ControlsReferToTheirCopiedGraphicsAndRectangles) {
  auto root = GameObject::Create("Option");
  auto toggle = root->AddComponent<Toggle>();
  auto check = GameObject::Create("Check", root)->AddComponent<Image>();
  toggle->SetCheckGraphic(check);
  toggle->SetTargetGraphic(check);
  auto view = GameObject::Create("View", root);
  auto scroll = view->AddComponent<ScrollRect>();
  auto viewport = GameObject::Create("Viewport", view)->AddComponent<RectTransform>();
  auto content = GameObject::Create("Content", viewport->Owner())->AddComponent<RectTransform>();
  scroll->SetViewport(viewport);
  scroll->SetContent(content);
  auto trigger = root->AddComponent<EventTrigger>();
  int entered = 0;
  trigger->Add(EventTriggerType::PointerEnter, [&](const PointerEventData&) { ++entered; });
  // The target toggle reaches the callback as an argument and nothing is captured, so the copied
  // listener can act on the copied toggle.
  trigger->AddListener(EventTriggerType::PointerClick, toggle, [](Toggle& t, const PointerEventData&) { t.Click(); });

  auto copy = GameObject::Instantiate(*root);
  auto copiedToggle = copy->GetComponent<Toggle>();
  auto copiedCheck = copy->FindChild("Check")->GetComponent<Image>();
  EXPECT_EQ(copiedToggle->CheckGraphic(), copiedCheck);
  EXPECT_EQ(copiedToggle->TargetGraphic(), copiedCheck);
  // The copy is switched on while the original stays off, so the click below has to turn this
  // toggle off. A click reaching the original would switch that one on instead.
  copiedToggle->SetIsOn(true);
  EXPECT_TRUE(copiedCheck->Enabled());
  EXPECT_FALSE(check->Enabled()) << "the copy ticked its original's check mark";
  auto copiedScroll = copy->FindChild("View")->GetComponent<ScrollRect>();
  EXPECT_EQ(PathOf(copiedScroll->Viewport()), "Option/View/Viewport");
  EXPECT_EQ(PathOf(copiedScroll->Content()), "Option/View/Viewport/Content");

  // The trigger's live entry stays with the original; its listener clicks the copied toggle.
  auto copiedTrigger = copy->GetComponent<EventTrigger>();
  EXPECT_TRUE(copiedTrigger->Entries().empty());
  copiedTrigger->OnPointerEnter({});
  copiedTrigger->OnPointerClick({});
  EXPECT_EQ(entered, 0);
  EXPECT_FALSE(copiedToggle->IsOn());
  EXPECT_FALSE(copiedCheck->Enabled());
  EXPECT_FALSE(toggle->IsOn());
}

TEST_F(UICopy, ACopyStartsWithoutItsOriginalsPointerFocusAndKeyboard) {
  OnScreenKeyboard::SetSupported(true);
  // The setting is static and outlives the test, so the destructor resets it even when an ASSERT
  // returns early.
  struct Unsupported {
    ~Unsupported() { OnScreenKeyboard::SetSupported(false); }
  } unsupported;
  auto form = GameObject::Create("Form");
  auto field = GameObject::Create("Email", form)->AddComponent<InputField>();
  auto send = GameObject::Create("Send", form)->AddComponent<Button>();
  EventSystem::PointerEnter(*send->Owner());
  EventSystem::PointerDown(*send->Owner());
  // Selecting comes after the pointer events, because a press on another object ends an edit in
  // progress. The Send button gets no release, so the copy is taken while it is still pressed.
  field->Select();
  ASSERT_TRUE(field->IsFocused());
  ASSERT_NE(field->Keyboard(), nullptr);

  auto copy = GameObject::Instantiate(*form);
  auto copiedField = copy->FindChild("Email")->GetComponent<InputField>();
  auto copiedSend = copy->FindChild("Send")->GetComponent<Button>();
  EXPECT_FALSE(copiedField->IsFocused());
  EXPECT_EQ(copiedField->Keyboard(), nullptr);
  EXPECT_EQ(copiedField->CurrentSelectionState(), SelectionState::Normal);
  EXPECT_FALSE(copiedSend->IsPointerInside());
  EXPECT_FALSE(copiedSend->IsPointerDown());
  EXPECT_EQ(copiedSend->CurrentSelectionState(), SelectionState::Normal);
}

}  // namespace
}  // namespace UITests
