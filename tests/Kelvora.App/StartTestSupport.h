// StartTest: the application started for real through AppManager::Initialize, with a factory of
// fake managers, the popup templates, and tiny screens registered by ScreenName whose recorders
// write into one journal.
//
//   class Moves : public Kelvora::App::Testing::StartTest {};
//   TEST_F(Moves, ...) { Start(); Screen(ScreenName::LWHome).Loads("home"); Wait(app()->LoadScreen(...)); }
#pragma once

#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/Managers/Popup/PopupManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/IManagerFactory.h"
#include "Kelvora.App/UI/Popups/PopupTemplates.h"
#include "Kelvora.App/UI/ReturnDataScript.h"
#include "Kelvora.App/UI/ScreenHeaderScript.h"
#include "Platform/Async/Async.h"
#include "Platform/Async/MainThread.h"
#include "Platform/Async/MainThreadQueue.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Core/EnumNames.h"
#include "Platform/Engine/SceneManager.h"
#include "tests/Kelvora.App/ShellTest.h"

namespace Kelvora::App::Testing {

// One line per event: "load:tag:a,b", "cleanup:tag:Next", "start:Db", ...
using Journal = std::vector<std::string>;

// A readable form of a screen's arguments: texts as they are, integers as numbers, others by type.
inline std::string Describe(const Data::Args& args) {
  std::string text;
  for (const auto& arg : args) {
    if (!text.empty()) text += ",";
    std::string s;
    std::int32_t i = 0;
    if (arg.TryGet(s))
      text += s;
    else if (arg.TryGet(i))
      text += std::to_string(i);
    else
      text += arg.TypeName();
  }
  return text;
}

inline std::string Describe(const std::vector<Data::Arg>& items) { return Describe(Data::Args(items)); }

class LoadRecorder final : public Platform::Component, public IScreenLoadedHandler {
 public:
  LoadRecorder(std::shared_ptr<Journal> journal, std::string tag,
               std::shared_ptr<Platform::TaskCompletionSource<void>> hold)
      : journal_(std::move(journal)), tag_(std::move(tag)), hold_(std::move(hold)) {}
  Platform::Task<> OnScreenLoaded(const Data::Args& data) override {
    journal_->push_back("load:" + tag_ + ":" + Describe(data));
    if (hold_) co_await hold_->GetTask();
    journal_->push_back("loaded:" + tag_);
  }

 private:
  std::shared_ptr<Journal> journal_;
  std::string tag_;
  std::shared_ptr<Platform::TaskCompletionSource<void>> hold_;
};

// Answers navigation at its layer: true, false, or throws.
struct CleanupRule {
  std::string tag{};
  CleanupLayer layer = CleanupLayer::Default;
  bool answer = true;
  bool fails = false;
};

class CleanupRecorder : public IScreenCleanupHandler {
 public:
  CleanupRecorder(std::shared_ptr<Journal> journal, CleanupRule rule)
      : rule_(std::move(rule)), journal_(std::move(journal)) {}
  [[nodiscard]] CleanupLayer Layer() const override { return rule_.layer; }
  Platform::Task<bool> OnScreenCleanup(ScreenName nextScreen, bool onGoBack) override {
    journal_->push_back("cleanup:" + rule_.tag + ":" + Platform::ToString(nextScreen) + (onGoBack ? ":back" : ""));
    if (rule_.fails) throw Platform::InvalidOperationException("cleanup " + rule_.tag + " failed");
    co_return rule_.answer;
  }

  CleanupRule rule_;

 private:
  std::shared_ptr<Journal> journal_;
};

class CleanupComponent final : public Platform::Component, public CleanupRecorder {
 public:
  using CleanupRecorder::CleanupRecorder;
};

// What a tiny screen holds: a header ("Canvas/Header", "Canvas/Header/Back"), then its parts.
struct ScreenSpec {
  bool header = true;
  bool backButton = true;
  std::vector<std::string> loads{};                      // load recorders on "Canvas"
  std::vector<CleanupRule> cleanups{};                   // cleanup recorders on "Canvas"
  std::function<std::vector<Data::Arg>()> returnData{};  // a ReturnDataScript's getter
  std::function<void(const std::shared_ptr<Platform::GameObject>& canvas)> more{};
};

// Each step records its start (and the thread), waits on the pool, records its end, and fills its
// slot once; scripted failures are thrown by the next calls of a step, one each.
class FakeFactory final : public IManagerFactory, public FakeManagers {
 public:
  explicit FakeFactory(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}

  std::shared_ptr<IPopupManager> CreatePopupManager() override { return std::make_shared<AppManager::PopupManager>(); }
  std::shared_ptr<IEmailManager> CreateEmailManager() override {
    journal_->push_back("start:Email");
    return emails;
  }
  Platform::Task<> CreateDatabaseManager() override {
    return Step("Db", [this] {
      if (!AppManager::HasDatabase()) AppManager::SetDatabase(database);
    });
  }
  Platform::Task<> CreateMemberManager() override {
    return Step("Member", [this] {
      if (!AppManager::HasMembers()) AppManager::SetMembers(members);
    });
  }
  Platform::Task<> CreatePhotoManager(std::shared_ptr<Platform::GameObject> managerObject) override {
    photoCarrier = managerObject ? managerObject->Name() : "";
    return Step("Photo", [this] {
      if (!AppManager::HasPhotos()) AppManager::SetPhotos(photos);
    });
  }
  Platform::Task<> CreateSphereManager() override {
    return Step("Sphere", [this] {
      if (!AppManager::HasSpheres()) AppManager::SetSpheres(spheres);
    });
  }
  Platform::Task<> CreateProjectManager() override {
    return Step("Project", [this] {
      if (!AppManager::HasProjects()) AppManager::SetProjects(projects);
    });
  }

  std::map<std::string, std::deque<std::exception_ptr>> failures;
  bool calledOffMainThread = false;
  std::string photoCarrier;

 private:
  Platform::Task<> Step(std::string name, std::function<void()> create) {
    journal_->push_back("start:" + name);
    if (!Platform::MainThread::IsCurrent()) calledOffMainThread = true;
    create();
    co_await Platform::ReleaseContext(Platform::Task<>::CompletedTask());  // the cache load, elsewhere
    journal_->push_back("end:" + name);
    auto& queue = failures[name];
    if (!queue.empty()) {
      auto failure = queue.front();
      queue.pop_front();
      std::rethrow_exception(failure);
    }
  }

  std::shared_ptr<Journal> journal_;
};

class StartTest : public AppTest {
 protected:
  StartTest() {
    AppManager::Reset();
    UI::Popups::RegisterPopupTemplates();
  }
  ~StartTest() override { AppManager::Reset(); }

  // Frames are cheap and pool work may wait on timers (the client polls its writes), so the
  // wait is bounded by time, not by a frame count.
  template <typename T>
  T Wait(Platform::Task<T> task) {
    driver.RunUntil([&] { return task.IsCompleted(); }, kManyFrames);
    return task.Result();
  }
  void Wait(Platform::Task<> task) {
    driver.RunUntil([&] { return task.IsCompleted(); }, kManyFrames);
    task.Result();
  }
  static constexpr int kManyFrames = 100'000'000;

  // Initialize, to its end.
  void Start() {
    AppManager::SetManagerFactory(factory);
    Wait(AppManager::Initialize());
  }
  static std::shared_ptr<AppManager> app() { return AppManager::Screens(); }

  // The remote settings service answers these values, delivered and applied.
  void Remote(Platform::FakeRemoteSettings::Values values) {
    services.remoteSettings->SetServiceValues(std::move(values));
    services.remoteSettings->Deliver(true);
    Platform::MainThreadQueue::Instance().Drain();
  }

  void Screen(ScreenName name, ScreenSpec spec = {}) {
    Platform::SceneManager::Register(Platform::ToString(name), [this, spec](Platform::Scene&) {
      auto canvas = Platform::GameObject::Create("Canvas");
      if (spec.header) {
        auto header = UI::BuildScreenHeader(canvas, "Title");
        header->backButton->Owner()->SetActive(spec.backButton);
      }
      for (const auto& tag : spec.loads) canvas->AddComponent<LoadRecorder>(journal, tag, nullptr);
      for (const auto& rule : spec.cleanups) canvas->AddComponent<CleanupComponent>(journal, rule);
      if (spec.returnData) canvas->AddComponent<UI::ReturnDataScript>()->SetReturnData(spec.returnData);
      if (spec.more) spec.more(canvas);
    });
  }

  // The back stack as "Name[data]" bottom first.
  static std::vector<std::string> Stack() {
    std::vector<std::string> names;
    for (const auto& entry : app()->PreviousScreens())
      names.push_back(entry.ToString() + (entry.ReturnData.empty() ? "" : "[" + Describe(entry.ReturnData) + "]"));
    return names;
  }
  // The journal's lines with the prefix, and the journal emptied.
  std::vector<std::string> Take(const std::string& prefix = "") {
    std::vector<std::string> lines;
    for (const auto& line : *journal)
      if (line.starts_with(prefix)) lines.push_back(line);
    journal->clear();
    return lines;
  }

  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
  std::shared_ptr<FakeFactory> factory = std::make_shared<FakeFactory>(journal);
};

}  // namespace Kelvora::App::Testing
