/*
 * Covers scene loads, component searches, templates and object copies, mostly by comparing the
 * recorded order of lifecycle hooks. Probes write their hooks to the shared events recorder,
 * driver steps advance the frames, and lists are compared whole, so a missing, extra or misplaced
 * hook fails. A load requested before a step is carried out within it: pending Start calls run,
 * the old scene's objects go, the builder makes the new ones and SceneLoaded is raised. The new
 * objects start one frame later. Templates and copies hold back Awake until their whole tree
 * exists.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Routine.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Engine/Templates.h"
#include "Platform/Testing/EngineTest.h"
#include "Probe.h"

namespace EngineTests {
namespace {

using Platform::Component;
using Platform::GameObject;
using Platform::Scene;
using Platform::SceneManager;
using Platform::Templates;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

class EngineScene : public Platform::Testing::EngineTest {
 protected:
  // Only stores the builders; they run when a load is carried out. Their creation order decides
  // the hook order that the tests expect.
  void RegisterTwoScenes() {
    SceneManager::Register("One", [this](Scene&) {
      auto canvas = GameObject::Create("Canvas");
      canvas->AddComponent<Probe>(events);
      AddProbe(events, "Header", canvas);
      AddProbe(events, "Panel");
    });
    SceneManager::Register("Two", [this](Scene&) {
      auto screen = AddProbe(events, "Screen")->Owner();
      AddProbe(events, "Body", screen);
    });
  }
  Platform::Subscription RecordLoads() {
    return SceneManager::SceneLoaded().Subscribe([this](const Scene& s) { events.Record("SceneLoaded:" + s.Name()); });
  }
};

TEST_F(EngineScene, LifecycleOrderAcrossTwoLoads) {
  RegisterTwoScenes();
  auto token = RecordLoads();
  auto manager = AddProbe(events, "Manager")->Owner();
  manager->MarkKeepAcrossLoads();

  struct Step {
    const char* load;  // requested before the frame, or null
    std::vector<std::string> expected;
  };
  // An unloaded tree is disabled as a whole, parent first, before any of it is destroyed, and one
  // root is finished before the next begins: Canvas and Header go completely before Panel. Manager
  // is marked to be kept, so neither load disables, destroys or wakes it again.
  const std::vector<Step> steps = {
      {"One",
       {"Manager.Start", "Canvas.Awake", "Canvas.OnEnable", "Header.Awake", "Header.OnEnable", "Panel.Awake",
        "Panel.OnEnable", "SceneLoaded:One"}},
      {nullptr, {"Canvas.Start", "Header.Start", "Panel.Start"}},
      {"Two",
       {"Canvas.OnDisable", "Header.OnDisable", "Canvas.OnDestroy", "Header.OnDestroy", "Panel.OnDisable",
        "Panel.OnDestroy", "Screen.Awake", "Screen.OnEnable", "Body.Awake", "Body.OnEnable", "SceneLoaded:Two"}},
      {nullptr, {"Screen.Start", "Body.Start"}},
  };
  // Drops the Awake and OnEnable that Manager recorded on creation, so the first list can begin
  // with Manager.Start.
  events.Clear();
  for (const auto& step : steps) {
    std::shared_ptr<Platform::SceneLoadOperation> load;
    if (step.load) load = SceneManager::LoadSceneAsync(step.load);
    driver.Step();
    EXPECT_THAT(events.Events(), ElementsAreArray(step.expected)) << (step.load ? step.load : "(no load)");
    if (load) {
      EXPECT_TRUE(load->IsDone());
    }
    events.Clear();
  }
  EXPECT_TRUE(manager->Exists());
  EXPECT_TRUE(manager->KeepAcrossLoads());
  EXPECT_EQ(SceneManager::ActiveScene()->Name(), "Two");
  EXPECT_EQ(driver.Find("Canvas"), nullptr);
  EXPECT_NE(driver.Find("Screen/Body"), nullptr);
}

// A routine on a kept object loads a scene the way navigation does: it polls in the same frame,
// then once per frame, and sees the load done by the next poll.
class Loader final : public Component {
 public:
  explicit Loader(Platform::Testing::EventRecorder& events) : events_(&events) {}
  std::string pending;
  Platform::RoutineHandle running;
  // The name is taken by value because the routine outlives the call that starts it.
  Platform::Routine Load(std::string name) {
    auto load = SceneManager::LoadSceneAsync(name);
    while (!load->IsDone()) {
      events_->Record("poll");
      co_await Platform::NextFrame();
    }
    events_->Record("done");
  }

 protected:
  void Update() override {
    // The exchange empties pending as it hands the name over, so later updates don't start the
    // same load again.
    if (!pending.empty()) running = StartRoutine(Load(std::exchange(pending, {})));
  }

 private:
  Platform::Testing::EventRecorder* events_;
};

TEST_F(EngineScene, LoadIsDoneByTheNextPoll) {
  RegisterTwoScenes();
  auto token = RecordLoads();
  auto loader = GameObject::Create("Manager")->AddComponent<Loader>(events);
  loader->Owner()->MarkKeepAcrossLoads();
  driver.Step();
  loader->pending = "Two";  // started during the next frame's update, as navigation does
  driver.Step();
  driver.Step();
  // In the second frame Update starts the routine, which polls once and suspends, and the load
  // then completes in that same frame. In the third frame the new objects start before the routine
  // resumes, so "done" comes last.
  EXPECT_THAT(events.Events(), ElementsAre("poll", "Screen.Awake", "Screen.OnEnable", "Body.Awake", "Body.OnEnable",
                                           "SceneLoaded:Two", "Screen.Start", "Body.Start", "done"));
  EXPECT_FALSE(loader->running.IsRunning());
}

TEST_F(EngineScene, AFailingLoadedHandlerIsLoggedAndOthersStillHear) {
  RegisterTwoScenes();
  // Subscribed ahead of the recording handler, which would hear nothing if the exception cut the
  // delivery short.
  auto failing = SceneManager::SceneLoaded().Subscribe([](const Scene&) { throw Platform::FormatException("bad"); });
  auto token = RecordLoads();
  (void)SceneManager::LoadSceneAsync("Two");
  driver.Step();
  EXPECT_EQ(events.Count("SceneLoaded:Two"), 1u);
  EXPECT_TRUE(driver.Logged(Platform::LogKind::Exception, "FormatException: bad"));
}

TEST_F(EngineScene, UnknownSceneIsRefused) {
  EXPECT_THROW((void)SceneManager::LoadSceneAsync("Nowhere"), Platform::KeyNotFoundException);
}

// Unrelated to Component, so a search by this type has to match on what a component also
// implements.
struct IHandler {
  virtual ~IHandler() = default;
};
class Tagged final : public Component, public IHandler {
 public:
  explicit Tagged(std::string id) : id(std::move(id)) {}
  std::string id;
};

TEST_F(EngineScene, SearchOrderIsKeptFirstThenRootsDepthFirst) {
  auto r1 = GameObject::Create("R1");
  r1->AddComponent<Tagged>("x1");
  r1->AddComponent<Tagged>("x2");
  auto hidden = GameObject::Create("Hidden", r1);
  hidden->AddComponent<Tagged>("inactive");
  hidden->SetActive(false);
  auto r1b = GameObject::Create("R1b", r1);
  GameObject::Create("Deep", r1b)->AddComponent<Tagged>("x3");
  r1b->AddComponent<Tagged>("x3-parent");
  auto kept = GameObject::Create("Kept");
  kept->AddComponent<Tagged>("k");
  kept->MarkKeepAcrossLoads();
  GameObject::Create("R2")->AddComponent<Tagged>("x4");

  std::vector<std::string> order;
  for (const auto& handler : SceneManager::FindComponents<IHandler>())
    order.push_back(dynamic_cast<Tagged&>(*handler).id);
  // The kept root comes first although it was created after R1. Below a root the order follows the
  // tree, not the time of adding: x3-parent was added after x3 but sits on its parent. Hidden is
  // passed over.
  EXPECT_THAT(order, ElementsAre("k", "x1", "x2", "x3-parent", "x3", "x4"));
  // Asking for inactive objects adds the one on Hidden: 6 + 1 = 7.
  EXPECT_EQ(SceneManager::FindComponents<IHandler>(true).size(), 7u);
  EXPECT_EQ(SceneManager::FindComponent<Tagged>()->id, "k");
  EXPECT_EQ(SceneManager::Find("R1/R1b/Deep")->Path(), "R1/R1b/Deep");
  EXPECT_EQ(SceneManager::Find("R1/Hidden"), nullptr);
  EXPECT_NE(SceneManager::Find("R1/Hidden", true), nullptr);
  // R1b has a parent, and only a root can be kept across loads.
  EXPECT_THROW(r1b->MarkKeepAcrossLoads(), Platform::InvalidOperationException);
}

TEST_F(EngineScene, TemplatesInstantiateAtTheRootWithAwakeInside) {
  // The builder runs inside Instantiate, not here, so the check within it sees the events of that
  // moment.
  Templates::Register("Popups/MessagePopup", [this] {
    auto root = AddProbe(events, "MessagePopup")->Owner();
    AddProbe(events, "Close", root);
    EXPECT_THAT(events.Events(), IsEmpty());  // nothing wakes while the template is built
    return root;
  });
  Templates::Register("Popups/LoadingPopup", [] { return GameObject::Create("LoadingPopup"); });
  Templates::Register("Popups/Deeper/Thing", [] { return GameObject::Create("Thing"); });
  Templates::Register("Other/Thing", [] { return GameObject::Create("Thing"); });
  // Names come back without the prefix and in the order of registration. Popups/Deeper/Thing is
  // left out because it lies a level further down.
  EXPECT_THAT(Templates::Names("Popups/"), ElementsAre("MessagePopup", "LoadingPopup"));
  EXPECT_THROW(Templates::Register("Popups/LoadingPopup", [] { return GameObject::Create("X"); }),
               Platform::ArgumentException);

  // Gives the scene a root beforehand, so the checks below show that the popup is appended as a
  // root of its own and not placed under Canvas.
  GameObject::Create("Canvas");
  auto popup = Templates::Instantiate("Popups/MessagePopup");
  EXPECT_THAT(events.Events(),
              ElementsAre("MessagePopup.Awake", "MessagePopup.OnEnable", "Close.Awake", "Close.OnEnable"));
  EXPECT_EQ(popup->Parent(), nullptr);
  EXPECT_EQ(SceneManager::ActiveScene()->RootObjects().back(), popup);
  EXPECT_THROW((void)Templates::Instantiate("Popups/Missing"), Platform::KeyNotFoundException);
}

TEST_F(EngineScene, FailingTemplateLeavesNothingBehind) {
  Templates::Register("Popups/Broken", [this] {
    AddProbe(events, "Half");
    throw Platform::InvalidOperationException("broken template");
    // Never reached, but it gives the lambda its return type. Without it the type would be deduced
    // as void and the lambda would not fit a builder that returns an object.
    return std::shared_ptr<GameObject>();
  });
  EXPECT_THROW((void)Templates::Instantiate("Popups/Broken"), Platform::InvalidOperationException);
  // Half already existed when the builder threw. It must be gone from the scene, and the extra
  // frame below shows that no hook of it runs late.
  EXPECT_THAT(SceneManager::ActiveScene()->RootObjects(), IsEmpty());
  driver.Step();
  EXPECT_THAT(events.Events(), IsEmpty());
}

class Setting final : public Component {
 public:
  explicit Setting(int v) : value(v) {}
  int value;
  int awakeCount = 0;
  std::shared_ptr<Component> Clone() const override {
    auto copy = std::make_shared<Setting>(*this);
    // The copy constructor brings the original's count along. Starting from zero makes the count
    // tell how often the copy itself was woken.
    copy->awakeCount = 0;
    return copy;
  }

 protected:
  void Awake() override {
    ++awakeCount;
    // Awake runs once the whole copy exists: the child is already there.
    childSeen = Owner()->ChildCount();
  }

 public:
  std::size_t childSeen = 0;
};

TEST_F(EngineScene, InstantiateCopiesTheTreeThroughTheCopyHook) {
  auto original = GameObject::Create("Option");
  original->SetTag("row");
  auto setting = original->AddComponent<Setting>(5);
  // Changed after construction, so a copy holding 9 and not 5 shows that the current state is
  // copied.
  setting->value = 9;
  GameObject::Create("Label", original)->AddComponent<Setting>(1);
  auto content = GameObject::Create("Content");

  auto copy = GameObject::Instantiate(*original, content);
  EXPECT_EQ(copy->Path(), "Content/Option");
  EXPECT_EQ(copy->Tag(), "row");
  auto copied = copy->GetComponent<Setting>();
  ASSERT_NE(copied, setting);
  EXPECT_EQ(copied->value, 9);
  EXPECT_EQ(copied->awakeCount, 1);
  EXPECT_EQ(copied->childSeen, 1u);
  EXPECT_EQ(copy->FindChild("Label")->GetComponent<Setting>()->value, 1);
  EXPECT_EQ(setting->awakeCount, 1);

  // Probe doesn't override Clone, so adding one makes the whole object impossible to copy.
  original->AddComponent<Probe>(events);
  try {
    (void)GameObject::Instantiate(*original, content);
    ADD_FAILURE() << "a component without a copy hook was copied";
  } catch (const Platform::NotSupportedException& e) {
    EXPECT_STREQ(e.what(), "Probe cannot be copied.");
  }
  // Still the one child from the first copy: the failed attempt leaves nothing attached.
  EXPECT_EQ(content->ChildCount(), 1u);
}

// A recording probe that copies with its row.
class CopiedProbe final : public Probe {
 public:
  using Probe::Probe;
  // The copied probe keeps the recorder pointer, so the original and its copy write to the same
  // list.
  std::shared_ptr<Component> Clone() const override { return std::make_shared<CopiedProbe>(*this); }
};

// A copy wakes its own tree, parent before child, and only what shows: a copy under a hidden
// panel sleeps until the panel shows; what already lived elsewhere is not woken again.
TEST_F(EngineScene, ACopyWakesItsOwnTreeParentFirstAndOnlyWhereItShows) {
  auto original = GameObject::Create("Row");
  original->AddComponent<CopiedProbe>(events);
  GameObject::Create("Label", original)->AddComponent<CopiedProbe>(events);
  auto shown = GameObject::Create("Shown");
  auto hidden = GameObject::Create("Hidden");
  hidden->SetActive(false);
  // Copies keep the names of their originals, so events left from building the originals would
  // look just like those of the copy.
  events.Clear();

  (void)GameObject::Instantiate(*original, shown);
  EXPECT_THAT(events.Events(), ElementsAre("Row.Awake", "Row.OnEnable", "Label.Awake", "Label.OnEnable"));
  events.Clear();
  (void)GameObject::Instantiate(*original, hidden);
  EXPECT_THAT(events.Events(), IsEmpty());
  hidden->SetActive(true);
  EXPECT_THAT(events.Events(), ElementsAre("Row.Awake", "Row.OnEnable", "Label.Awake", "Label.OnEnable"));
}

}  // namespace
}  // namespace EngineTests
