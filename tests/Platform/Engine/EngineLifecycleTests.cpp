/*
 * Checks when components hear their callbacks: on creation, activation, enabling, failure and
 * destruction, and how objects are found and moved in the hierarchy. Probes write their callbacks
 * into the fixture's recorder, and the tests compare that list after stepping the driver. Wake-up
 * happens inside the call that causes it, start waits for a frame, and destruction waits for the
 * end of one. Objects are held by shared pointers, so a destroyed one can still be asked about
 * itself.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Core/Event.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Object.h"
#include "Platform/Testing/EngineTest.h"
#include "Probe.h"

namespace EngineTests {
namespace {

using Platform::Component;
using Platform::GameObject;
using Platform::LogKind;
using Platform::ObjectHandle;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class EngineLifecycle : public Platform::Testing::EngineTest {};

TEST_F(EngineLifecycle, AwakeAndEnableRunInsideAddStartBeforeFirstUpdate) {
  // The final true makes the probe record its updates too; without it only the set-up and
  // tear-down callbacks appear.
  auto probe = AddProbe(events, "A", nullptr, true);
  EXPECT_THAT(events.Events(), ElementsAre("A.Awake", "A.OnEnable"));
  driver.Step(2);
  EXPECT_THAT(events.Events(),
              ElementsAre("A.Awake", "A.OnEnable", "A.Start", "A.Update", "A.LateUpdate", "A.Update", "A.LateUpdate"));
}

// Awake is reached through the override of a class derived from a probe: set-up runs only
// once the component is fully constructed.
class DerivedProbe final : public Probe {
 public:
  using Probe::Probe;
  bool awokeAsDerived = false;

 protected:
  void Awake() override {
    awokeAsDerived = true;
    Probe::Awake();
  }
};

TEST_F(EngineLifecycle, SetUpReachesTheMostDerivedOverride) {
  // A virtual call made from the base constructor would stop at Probe and leave the flag false.
  auto probe = GameObject::Create("A")->AddComponent<DerivedProbe>(events);
  EXPECT_TRUE(probe->awokeAsDerived);
  EXPECT_EQ(probe->Owner()->Name(), "A");
}

TEST_F(EngineLifecycle, ComponentsAddedDuringUpdateStartNextFrame) {
  auto a = AddProbe(events, "A");
  driver.Step();
  a->onUpdate = [&] {
    a->onUpdate = nullptr;
    AddProbe(events, "B", nullptr, true);
  };
  events.Clear();
  driver.Step();
  // B wakes inside the running update but gets no update in that frame. A does not record its
  // updates, so the list holds only B's lines.
  EXPECT_THAT(events.Events(), ElementsAre("B.Awake", "B.OnEnable"));
  driver.Step();
  EXPECT_THAT(events.Events(), ElementsAre("B.Awake", "B.OnEnable", "B.Start", "B.Update", "B.LateUpdate"));
}

TEST_F(EngineLifecycle, InactiveObjectsWakeWhenActivated) {
  auto parent = GameObject::Create("P");
  // Switched off before the child is added, so that even the child's Awake is held back.
  parent->SetActive(false);
  auto child = AddProbe(events, "C", parent);
  driver.Step();
  EXPECT_THAT(events.Events(), IsEmpty());
  EXPECT_FALSE(child->IsActiveAndEnabled());

  parent->SetActive(true);
  driver.Step();
  // Off and on again without a frame between: the enable callbacks repeat, while Awake and Start
  // stay at one call each.
  parent->SetActive(false);
  parent->SetActive(true);
  EXPECT_THAT(events.Events(), ElementsAre("C.Awake", "C.OnEnable", "C.Start", "C.OnDisable", "C.OnEnable"));
}

TEST_F(EngineLifecycle, DisabledComponentStartsInTheFirstFrameItIsEnabled) {
  auto probe = AddProbe(events, "A");
  // Adding the probe has already woken and enabled it, so disabling it before the first frame
  // holds back only Start.
  probe->SetEnabled(false);
  driver.Step(2);
  EXPECT_THAT(events.Events(), ElementsAre("A.Awake", "A.OnEnable", "A.OnDisable"));
  probe->SetEnabled(true);
  driver.Step();
  EXPECT_THAT(events.Events(), ElementsAre("A.Awake", "A.OnEnable", "A.OnDisable", "A.OnEnable", "A.Start"));
}

TEST_F(EngineLifecycle, DestroyIsDeferredToTheEndOfTheFrameAndRunsOnce) {
  auto parent = GameObject::Create("P");
  auto a = AddProbe(events, "A", parent, true);
  auto b = AddProbe(events, "B", parent);
  // The handle tells whether the object still counts as existing, not whether its memory is held:
  // it turns empty below although parent still points to the object.
  ObjectHandle<GameObject> handle = parent;
  driver.Step();
  events.Clear();

  a->onUpdate = [&] {
    Destroy(parent);
    Destroy(parent);  // a second request is harmless
    EXPECT_TRUE(handle.Exists());
    EXPECT_TRUE(parent->IsDestroyRequested());
  };
  driver.Step();
  // The request does not cut the frame short, so LateUpdate still runs. Then the whole subtree is
  // disabled before the first OnDestroy, so no component is torn down while a sibling is still
  // enabled.
  EXPECT_THAT(events.Events(),
              ElementsAre("A.Update", "A.LateUpdate", "A.OnDisable", "B.OnDisable", "A.OnDestroy", "B.OnDestroy"));
  EXPECT_FALSE(handle.Exists());
  EXPECT_EQ(handle.Get(), nullptr);
  EXPECT_FALSE(a->Exists());

  events.Clear();
  // Asking again after the destruction must do nothing, just like the doubled request within one
  // frame.
  Destroy(parent);
  driver.Step(2);
  EXPECT_THAT(events.Events(), IsEmpty());
}

TEST_F(EngineLifecycle, DestroyFromInsideOwnEventHandlerIsSafe) {
  Platform::Event<int> clicked;
  auto probe = AddProbe(events, "Button");
  struct Holder {
    Platform::Subscription token;
  } holder;
  int after = 0;
  holder.token = clicked.Subscribe([&](int n) {
    Destroy(probe->Owner());
    after = n;  // the component and its object are still whole until the frame ends
    EXPECT_EQ(probe->Owner()->Name(), "Button");
  });
  // Ties the subscription to the component's life. This runs at the end of a frame, not during the
  // raise, so the handler is not removed while it runs.
  probe->onDestroy = [&] { holder.token.Reset(); };

  // Raised outside a frame, so the object lives on until the step below ends.
  clicked.Raise(7);
  EXPECT_EQ(after, 7);
  driver.Step();
  EXPECT_FALSE(probe->Exists());
  EXPECT_FALSE(clicked.HasHandlers());
  clicked.Raise(8);
  // The second raise found no handler; otherwise this would be 8.
  EXPECT_EQ(after, 7);
  EXPECT_EQ(events.Count("Button.OnDestroy"), 1u);
}

TEST_F(EngineLifecycle, DestroyingAComponentLeavesItsObject) {
  auto a = AddProbe(events, "A");
  auto go = a->Owner();
  Destroy(a);
  driver.Step();
  // Start appears although the destroy was asked for before the first frame: the component takes
  // part in that frame and goes at its end.
  EXPECT_THAT(events.Events(), ElementsAre("A.Awake", "A.OnEnable", "A.Start", "A.OnDisable", "A.OnDestroy"));
  EXPECT_TRUE(go->Exists());
  EXPECT_EQ(go->GetComponent<Probe>(), nullptr);
}

TEST_F(EngineLifecycle, NeverWokenComponentHearsNoOnDestroy) {
  auto parent = GameObject::Create("P");
  parent->SetActive(false);
  // The parent is inactive, so the probe never gets Awake, and OnDestroy is only sent to
  // components that had it.
  AddProbe(events, "C", parent);
  Destroy(parent);
  driver.Step();
  EXPECT_THAT(events.Events(), IsEmpty());
}

TEST_F(EngineLifecycle, AFailingCallbackIsLoggedWithItsPathAndTheFrameGoesOn) {
  auto canvas = GameObject::Create("Canvas");
  auto header = GameObject::Create("Header", canvas);
  auto failing = AddProbe(events, "Back", header);
  auto other = AddProbe(events, "Other", nullptr, true);
  // Replaces the probe's update hook with one that throws; the engine has to catch it and log the
  // object's path, the callback and the component type.
  failing->onUpdate = [] { throw Platform::InvalidOperationException("boom"); };
  driver.Step();

  auto errors = driver.LogMessages(LogKind::Exception);
  // An assertion that stops the test, because the lines below read the first element.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].Text, "InvalidOperationException: boom");
  EXPECT_THAT(errors[0].StackText, ::testing::HasSubstr("Canvas/Header/Back (Update of Probe)"));
  EXPECT_EQ(events.Count("Other.Update"), 1u);
  EXPECT_EQ(events.Count("Other.LateUpdate"), 1u);
}

TEST_F(EngineLifecycle, AddingToADestroyedObjectThrows) {
  auto go = GameObject::Create("A");
  Destroy(go);
  driver.Step();
  // The shared pointer keeps the call itself valid, and the destroyed object answers with an
  // exception.
  EXPECT_THROW(go->AddComponent<Probe>(events), Platform::InvalidOperationException);
}

// Not derived from Component, so a query by this type has to find it through the component's
// actual class.
struct ICleanup {
  virtual ~ICleanup() = default;
  virtual int Layer() const = 0;
};
class CleanupA final : public Component, public ICleanup {
 public:
  int Layer() const override { return 1; }
};
class CleanupB final : public Component, public ICleanup {
 public:
  int Layer() const override { return 2; }
};

TEST_F(EngineLifecycle, ComponentQueriesByTypeAndInterface) {
  auto root = GameObject::Create("Root");
  auto hidden = GameObject::Create("Hidden", root);
  hidden->AddComponent<CleanupA>();
  hidden->SetActive(false);
  auto shown = GameObject::Create("Shown", root);
  auto b = shown->AddComponent<CleanupB>();
  auto leaf = GameObject::Create("Leaf", shown);
  auto a = leaf->AddComponent<CleanupA>();

  // The search goes through active objects and meets Shown before the Leaf beneath it, so it
  // returns b, not a.
  EXPECT_EQ(root->GetComponentInChildren<ICleanup>(), std::static_pointer_cast<ICleanup>(b));
  EXPECT_EQ(root->GetComponentInChildren<CleanupA>(), a);  // the inactive one is skipped
  // The true includes inactive objects: the components on Hidden, Shown and Leaf make three.
  EXPECT_EQ(root->GetComponentsInChildren<ICleanup>(true).size(), 3u);
  EXPECT_EQ(leaf->GetComponentInParent<CleanupB>(), b);
  // Both sides are compared as interface pointers, because the interface part of an object may
  // have another address than the component.
  EXPECT_EQ(a->GetComponentInParent<ICleanup>().get(), static_cast<ICleanup*>(a.get()));  // self first
  // The searched path starts below the root, while Path includes the root's own name. Inactive
  // children are found as well.
  EXPECT_EQ(root->FindChild("Shown/Leaf"), leaf);
  EXPECT_EQ(root->FindChild("Hidden")->Path(), "Root/Hidden");
  EXPECT_EQ(root->FindChild("Nope"), nullptr);
}

TEST_F(EngineLifecycle, HierarchyMovesKeepSiblingOrderAndActivity) {
  auto a = GameObject::Create("A");
  auto b = GameObject::Create("B");
  auto c1 = GameObject::Create("C1", a);
  auto c2 = AddProbe(events, "C2", a);
  b->SetActive(false);
  events.Clear();

  c2->Owner()->SetParent(b);  // into an inactive parent: disabled
  EXPECT_THAT(events.Events(), ElementsAre("C2.OnDisable"));
  EXPECT_FALSE(c2->Owner()->ActiveInHierarchy());
  c2->Owner()->SetParent(a);
  // Moving C2 to the front pushes C1 from index 0 to 1.
  c2->Owner()->SetSiblingIndex(0);
  EXPECT_EQ(a->GetChild(0)->Name(), "C2");
  EXPECT_EQ(c1->SiblingIndex(), 1u);
  // C1 is a child of A, so this would close a loop in the hierarchy.
  EXPECT_THROW(a->SetParent(c1), Platform::InvalidOperationException);
  EXPECT_THROW((void)a->GetChild(5), Platform::ArgumentOutOfRangeException);
}

}  // namespace
}  // namespace EngineTests
