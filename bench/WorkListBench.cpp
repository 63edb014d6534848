// The project-work lists on the engine's road, from rows the app's client already holds: a
// member's task tree (projects > deliverables > tasks) and a project's deliverable list of 10,
// 100 and 1,000 items, built and laid out, against copying as many bare rows (a row object with
// its texts) with Instantiate and one layout pass; an action item ticked in the 1,000-task tree
// (counters change, the three rows that show them are refreshed) against one full layout of the
// tree; the heap a tree row costs; and what the web front end sends for the first frame, a tick
// and a scroll by one screen. Prints each ratio and the cost per row.
//
// The rows are written once to a throwaway test service by another client and read through the
// app's client before anything is timed, so every timed build reads from memory (the program
// checks that no timed run searched the service).
//
//   WorkListBench                         the benchmarks
//   WorkListBench serve                   the 1,000-task tree served to a page (for
//                                         bench/work-list-latency.mjs): prints "RECTS {json}"
//                                         with the "tick" button, "TEXT first <text>" and
//                                         "ADDRESS url"; each click ticks the next task's first
//                                         item and shows "Ticked N" in the "status" label.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/LW/Base/ItemTemplates.h"
#include "Kelvora.App/UI/LW/DeliverableListTemplates.h"
#include "Kelvora.App/UI/LW/MyTasksTemplates.h"
#include "Kelvora.Client/Tables/ActionItem.h"
#include "Kelvora.Client/Tables/DbMemberTasks.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Canvas.h"
#include "Platform/Engine/UI/ContentSizeFitter.h"
#include "Platform/Engine/UI/GraphicRaycaster.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Layout.h"
#include "Platform/Engine/UI/LayoutGroup.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "Platform/Engine/UI/ScrollRect.h"
#include "Platform/Web/WebFrontEnd.h"
#include "bench/RatioReporter.h"
#include "tests/Integration/AppProjectWidgets/WorkRowsTest.h"
#include "tests/Platform/Web/ScenePage.h"

namespace Kelvora::App::Testing {
namespace {

using Client::Tables::ActionItem;
using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbMemberTasks;
using UI::LW::DeliverableItemScript;
using UI::LW::MemberTaskDeliverableItemScript;
using UI::LW::MemberTaskItemScript;
using UI::LW::MemberTaskProjectItemScript;

[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

constexpr int kSizes[] = {10, 100, 1000};
constexpr int kTasksPerDeliverable = 10;
constexpr int kDeliverablesPerProject = 10;
// Each tick is written to the service (its task and the counters of its deliverable and
// project), so the ticking runs are held to a fixed count the service drains in seconds.
constexpr int kTicks = 100;

// The rows of a list's last build, in order.
template <typename TRow>
std::vector<std::shared_ptr<TRow>> RowsOf(const TRow& list) {
  std::vector<std::shared_ptr<TRow>> rows;
  for (const auto& row : list.Rows()) rows.push_back(std::dynamic_pointer_cast<TRow>(row));
  return rows;
}

std::size_t HeapInUse() { return mallinfo2().uordblks; }

// The objects under (and with) root.
int CountObjects(const Platform::GameObject& root) {
  int count = 1;
  for (const auto& child : root.Children()) count += CountObjects(*child);
  return count;
}

// Marks every rectangle of the tree, so the next pass lays all of it out.
void MarkAll(const Platform::GameObject& root) {
  Platform::Layout::MarkDirty(root);
  for (const auto& child : root.Children()) MarkAll(*child);
}

class WorkLists : public WorkRowsTest {
 protected:
  // The world: 10 projects of 10 deliverables of 10 tasks (two action items each); the task
  // trees of three roles holding the first 10, 100 and all 1,000 tasks; and projects of 100 and
  // 1,000 deliverables (the first project stands for the list of 10).
  void Seed() {
    for (int p = 0; p < 10; ++p) {
      auto project = DbProjectMaster::Create(writer, S::Active);
      project->SetMemberRoleID(owner.role->MemberRoleID());
      project->SetName(Platform::Format("Project {0}", p));
      Client::PermissionUtils::SetPermissions(*project, *open);
      Client::ServiceTesting::Wait(writer.Insert(project));
      worldProjects_.push_back(project);
      for (int d = 0; d < kDeliverablesPerProject; ++d) {
        auto deliverable = AddDeliverable(project, Platform::Format("Deliverable {0}.{1}", p, d));
        for (int t = 0; t < kTasksPerDeliverable; ++t) {
          auto task = Client::DbRow::Create<DbProjectTasks>(S::Active);
          task->SetName(Platform::Format("Task {0}.{1}.{2}", p, d, t));
          Client::ServiceTesting::Wait(deliverable->ProjectTasksList()->Add(task));
          task->AddActionItem("Draft " + task->Name().value_or(""));
          task->AddActionItem("Check " + task->Name().value_or(""));
          worldTasks_.push_back({project, deliverable, task});
        }
      }
    }
    for (const int size : kSizes) {
      const auto who = NewMember(Platform::Format("tasks{0}@example.org", size));
      for (int i = 0; i < size; ++i) {
        const auto& [p, d, t] = worldTasks_[static_cast<std::size_t>(i)];
        auto row = Client::DbRow::Create<DbMemberTasks>(S::Active);
        row->SetProjectID(p->RowID());
        row->SetDeliverableID(d->RowID());
        row->SetTaskID(t->RowID());
        Client::ServiceTesting::Wait(who.role->MemberTasksList()->Add(row));
      }
      treeRoles_[size] = who.role->MemberRoleID();
    }
    deliverableProjects_[10] = worldProjects_[0]->RowID();
    for (const int size : {100, 1000}) {
      auto project = DbProjectMaster::Create(writer, S::Active);
      project->SetMemberRoleID(owner.role->MemberRoleID());
      project->SetName(Platform::Format("Deliverables {0}", size));
      Client::PermissionUtils::SetPermissions(*project, *open);
      Client::ServiceTesting::Wait(writer.Insert(project));
      for (int d = 0; d < size; ++d) (void)AddDeliverable(project, Platform::Format("Deliverable {0}", d));
      deliverableProjects_[size] = project->RowID();
    }
    Flush();
    SignInOnTaskScreen(owner);
  }

  std::shared_ptr<DbProjectDeliverables> AddDeliverable(const std::shared_ptr<DbProjectMaster>& project,
                                                        const std::string& name) {
    auto deliverable = Client::DbRow::Create<DbProjectDeliverables>(S::Active);
    deliverable->SetName(name);
    Client::ServiceTesting::Wait(project->ProjectDeliverablesList()->Add(deliverable));
    return deliverable;
  }

  // A full-screen canvas of its own with a scroll view, whose content column holds the lists.
  void BuildPage() {
    page_ = UI::AnchoredChild("Page", nullptr, {0, 0}, {1, 1});
    page_->AddComponent<Platform::Canvas>();
    page_->AddComponent<Platform::GraphicRaycaster>();
    page_->AddComponent<Platform::Image>()->SetColor({0.96F, 0.97F, 0.98F, 1.0F});
    const auto list = UI::AnchoredChild("List", page_, {0, 0}, {1, 0.9F});
    const auto viewport = UI::AnchoredChild("Viewport", list, {0, 0}, {1, 1});
    content_ = UI::AnchoredChild("Content", viewport, {0, 1}, {1, 1});
    auto contentRect = content_->GetComponent<Platform::RectTransform>();
    contentRect->SetPivot({0, 1});
    auto column = content_->AddComponent<Platform::VerticalLayoutGroup>();
    column->SetChildControlHeight(true);
    column->SetChildControlWidth(true);
    column->SetChildForceExpandHeight(false);
    content_->AddComponent<Platform::ContentSizeFitter>()->SetVerticalFit(Platform::FitMode::PreferredSize);
    scroll_ = list->AddComponent<Platform::ScrollRect>();
    scroll_->SetContent(contentRect);
    scroll_->SetViewport(viewport->GetComponent<Platform::RectTransform>());
    auto status = UI::AnchoredChild("status", page_, {0.3F, 0.9F}, {1, 1})->AddComponent<UI::KVText>();
    status->SetText("Ready");
    status_ = status;
  }

  std::shared_ptr<DbMemberRoleMaster> TreeRole(int size) { return Run(members->GetRole(treeRoles_.at(size))); }
  std::shared_ptr<DbProjectMaster> DeliverableProject(int size) {
    auto project = Run(database->Client()->GetRow<DbProjectMaster>(deliverableProjects_.at(size), false));
    heldProjects_.push_back(project);  // the lists' children reach it through weak links
    return project;
  }

  // The tree of a role and its rows: the build, with the panel shown as the screen shows it.
  struct Tree {
    std::shared_ptr<MemberTaskProjectItemScript> rows;
    std::shared_ptr<DbMemberRoleMaster> role;
  };
  Tree NewTree(int size) {
    auto panelHolder = UI::AnchoredChild(Platform::Format("Tree {0}", size), content_, {0, 0}, {1, 1});
    auto column = panelHolder->AddComponent<Platform::VerticalLayoutGroup>();
    column->SetChildControlHeight(true);
    column->SetChildControlWidth(true);
    column->SetChildForceExpandHeight(false);
    Tree tree{UI::LW::BuildMyTasksTree(panelHolder), TreeRole(size)};
    Build(tree);
    return tree;
  }
  // Runs frames back to back until the build is done (no pacing, no sleeps), counting them: in
  // the app each frame that a build waits through is a frame the screen shows it unfinished.
  void Drive(Platform::Task<> task) {
    while (!task.IsCompleted()) {
      Platform::Engine::Instance().Tick(1.0 / 60);
      ++framesWaited_;
    }
    task.Result();
  }
  void Build(const Tree& tree) {
    Drive(tree.rows->Initialize(tree.role, nullptr, nullptr));
    tree.rows->Owner()->Parent()->SetActive(true);
    Layout::Rebuild();
  }
  static void Reset(const std::shared_ptr<MemberTaskProjectItemScript>& rows) { rows->ResetDisplay(); }
  // The rows built: projects, deliverables and tasks.
  static int RowCount(const MemberTaskProjectItemScript& tree) {
    int count = 0;
    for (const auto& project : RowsOf(tree)) {
      ++count;
      for (const auto& deliverable : RowsOf(*project->deliverableDisplay))
        count += 1 + static_cast<int>(deliverable->TasksDisplay()->Rows().size());
    }
    return count;
  }

  // A bare row: a row object of the list's height with a background button and four texts,
  // the shape of a task row without its script, under a panel of its own.
  std::shared_ptr<Platform::GameObject> NewBareTemplate(const std::string& name) {
    auto holder = UI::AnchoredChild(name, content_, {0, 0}, {1, 1});
    auto panel = UI::LW::Base::BuildListPanel("Bare", holder);
    auto row = UI::LW::Base::BuildRowObject("BareRow", panel);
    for (const char* text : {"nameText", "completionText", "statusText", "criticalText"})
      UI::LW::Base::BuildRowText(text, row, 0.05F, 0.7F)->SetText(text);
    return row;
  }
  void DestroyCopies(std::vector<std::shared_ptr<Platform::GameObject>>& copies) {
    for (const auto& copy : copies) Platform::Destroy(copy);
    copies.clear();
    driver.Step();
  }

  // Ticks (or unticks) the first action item of the tree's task `index` and shows the new
  // counters on its row, its deliverable's row and its project's row.
  struct TaskRow {
    std::shared_ptr<MemberTaskProjectItemScript> project;
    std::shared_ptr<MemberTaskDeliverableItemScript> deliverable;
    std::shared_ptr<MemberTaskItemScript> task;
  };
  static std::vector<TaskRow> TaskRows(const MemberTaskProjectItemScript& tree) {
    std::vector<TaskRow> found;
    for (const auto& project : RowsOf(tree))
      for (const auto& deliverable : RowsOf(*project->deliverableDisplay))
        for (const auto& task : RowsOf(*deliverable->TasksDisplay())) found.push_back({project, deliverable, task});
    return found;
  }
  static void Tick(const TaskRow& row) {
    const auto task = row.task->Item();
    auto item = task->ActionItemsList()->Get(0);
    task->ActionItemsList()->Set(0, item.SetDone(!item.Done()));
    std::size_t done = 0;
    const auto items = task->ActionItemsList()->Snapshot();
    for (const auto& each : items)
      if (each.Done()) ++done;
    row.task->completionText->SetText(Platform::Format("{0}/{1}", done, items.size()));
    const auto deliverable = row.deliverable->Item();
    row.deliverable->completionText->SetText(
        Platform::Format("{0}/{1}", deliverable->ActionItemDoneQty(), deliverable->ActionItemTotalQty()));
    const auto project = row.project->Item();
    row.project->completionText->SetText(
        Platform::Format("{0}/{1}", project->ActionItemDoneQty(), project->ActionItemTotalQty()));
  }

  std::size_t Searches() const { return transport->Searches().size(); }

  void RegisterBenchmarks() {
    for (const int size : kSizes) {
      auto tree = std::make_shared<Tree>(NewTree(size));
      const int rows = RowCount(*tree->rows);
      rowCounts_[Platform::Format("Tree/{0}", size)] = rows;
      benchmark::RegisterBenchmark(Platform::Format("TreeBuild/{0}", size).c_str(),
                                   [this, tree](benchmark::State& state) {
                                     const auto before = Searches();
                                     framesWaited_ = 0;
                                     for (auto _ : state) {
                                       state.PauseTiming();
                                       Reset(tree->rows);
                                       driver.Step();
                                       state.ResumeTiming();
                                       Build(*tree);
                                     }
                                     state.counters["frames"] = benchmark::Counter(
                                         static_cast<double>(framesWaited_), benchmark::Counter::kAvgIterations);
                                     searchedWhileTimed_ += Searches() - before;
                                   })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
      RegisterBare(Platform::Format("TreeBare/{0}", size), rows);
      trees_[size] = tree;

      auto list = std::make_shared<std::shared_ptr<DeliverableItemScript>>();
      auto holder = UI::AnchoredChild(Platform::Format("Deliverables {0}", size), content_, {0, 0}, {1, 1});
      *list = UI::LW::BuildDeliverableList(holder);
      auto project = DeliverableProject(size);
      const auto buildList = [this, list, project] {
        Drive((*list)->Initialize(project, nullptr, nullptr));
        (*list)->Owner()->Parent()->SetActive(true);
        Layout::Rebuild();
      };
      buildList();
      rowCounts_[Platform::Format("Deliverables/{0}", size)] = static_cast<int>((*list)->Rows().size());
      benchmark::RegisterBenchmark(Platform::Format("DeliverablesBuild/{0}", size).c_str(),
                                   [this, list, buildList](benchmark::State& state) {
                                     const auto before = Searches();
                                     framesWaited_ = 0;
                                     for (auto _ : state) {
                                       state.PauseTiming();
                                       (*list)->ResetDisplay();
                                       driver.Step();
                                       state.ResumeTiming();
                                       buildList();
                                     }
                                     state.counters["frames"] = benchmark::Counter(
                                         static_cast<double>(framesWaited_), benchmark::Counter::kAvgIterations);
                                     searchedWhileTimed_ += Searches() - before;
                                   })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
      RegisterBare(Platform::Format("DeliverablesBare/{0}", size), static_cast<int>((*list)->Rows().size()));
      // Only the lists being measured are shown.
      (*list)->Owner()->Parent()->SetActive(false);
      tree->rows->Owner()->Parent()->SetActive(false);
    }

    const auto big = trees_.at(1000);
    benchmark::RegisterBenchmark("FullLayout", [this, big](benchmark::State& state) {
      Show(big);
      for (auto _ : state) {
        state.PauseTiming();
        MarkAll(*big->rows->Owner()->Parent());
        state.ResumeTiming();
        Layout::Rebuild();
      }
      state.counters["rects"] = Layout::RectsLaidOutLastFrame();
    })->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("OneTick", [this, big](benchmark::State& state) {
      Show(big);
      const auto rows = TaskRows(*big->rows);
      std::size_t next = 0;
      for (auto _ : state) {
        Tick(rows[next++ % rows.size()]);
        Layout::Rebuild();
      }
      state.counters["rects"] = Layout::RectsLaidOutLastFrame();
    })->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(kTicks);
    benchmark::RegisterBenchmark("PageTick", [this, big](benchmark::State& state) {
      Show(big);
      Platform::WebFrontEnd web;
      web.Start();
      firstFrameBytes_ = web.AfterFrame();
      // The first tasks, which the screen shows at the top.
      const auto rows = TaskRows(*big->rows);
      std::size_t next = 0;
      for (auto _ : state) {
        Tick(rows[next++ % 4]);
        Layout::Rebuild();
        tickBytes_ = web.AfterFrame();
      }
      web.Stop();
    })->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(kTicks);
    benchmark::RegisterBenchmark("PageScroll", [this, big](benchmark::State& state) {
      Show(big);
      Platform::WebFrontEnd web;
      web.Start();
      (void)web.AfterFrame();
      const auto content = scroll_->Content()->CanvasRect();
      const auto viewport = scroll_->Viewport()->CanvasRect();
      // One screen as a share of the room the content has to move.
      const float step = viewport.Height / std::max(1.0F, content.Height - viewport.Height);
      bool down = true;
      for (auto _ : state) {
        float position = scroll_->VerticalNormalizedPosition() + (down ? -step : step);
        if (position < 0 || position > 1) {
          down = !down;
          position = scroll_->VerticalNormalizedPosition() + (down ? -step : step);
        }
        scroll_->SetVerticalNormalizedPosition(position);
        Layout::Rebuild();
        scrollBytes_ = web.AfterFrame();
      }
      web.Stop();
      scroll_->SetVerticalNormalizedPosition(1);
    })->Unit(benchmark::kMicrosecond)->UseRealTime();
  }

  void RegisterBare(const std::string& name, int rows) {
    auto bare = NewBareTemplate(name);
    bare->Parent()->Parent()->SetActive(false);
    benchmark::RegisterBenchmark(name.c_str(), [this, bare, rows](benchmark::State& state) {
      bare->Parent()->Parent()->SetActive(true);
      std::vector<std::shared_ptr<Platform::GameObject>> copies;
      for (auto _ : state) {
        state.PauseTiming();
        DestroyCopies(copies);
        state.ResumeTiming();
        for (int i = 0; i < rows; ++i) copies.push_back(Platform::GameObject::Instantiate(*bare, bare->Parent()));
        Layout::Rebuild();
      }
      DestroyCopies(copies);
      bare->Parent()->Parent()->SetActive(false);
    })->Unit(benchmark::kMillisecond)->UseRealTime();
  }

  // Shows only the tree's panel (the other lists' panels hidden), scrolled to the top.
  void Show(const std::shared_ptr<Tree>& tree) {
    const auto panel = tree->rows->Owner()->Parent();
    for (const auto& child : content_->Children()) child->SetActive(child == panel->Parent());
    panel->SetActive(true);
    scroll_->SetVerticalNormalizedPosition(1);
    Layout::Rebuild();
  }

  // The heap the 1,000-task tree's rows take: grown by one build after a reset, per row.
  void MeasureMemory() {
    const auto big = trees_.at(1000);
    Show(big);
    Reset(big->rows);
    driver.Step();
    driver.Step();
    const auto objectsBefore = CountObjects(*content_);
    const auto before = HeapInUse();
    Build(*big);
    const auto after = HeapInUse();
    const auto objects = CountObjects(*content_) - objectsBefore;
    const int rows = RowCount(*big->rows);
    std::printf("memory: %d tree rows (%d engine objects) grew the heap by %zu bytes: %.0f bytes per row, %.0f per object\n",
                rows, objects, after - before, static_cast<double>(after - before) / rows,
                static_cast<double>(after - before) / objects);
  }

  void PrintFigures(const std::map<std::string, double>& seconds) {
    // A run's time by its name, whatever the run added to it ("OneTick/iterations:300/real_time").
    const auto time = [&](const std::string& name) {
      for (const auto& [run, value] : seconds)
        if (run == name + "/real_time" || run.starts_with(name + "/iterations:")) return value;
      return 0.0;
    };
    for (const char* list : {"Tree", "Deliverables"}) {
      double perRowAt100 = 0;
      for (const int size : kSizes) {
        const auto built = time(Platform::Format("{0}Build/{1}", list, size));
        const auto bare = time(Platform::Format("{0}Bare/{1}", list, size));
        const int rows = rowCounts_.at(Platform::Format("{0}/{1}", list, size));
        if (built == 0 || bare == 0) continue;
        const double perRow = built / rows;
        if (size == 100) perRowAt100 = perRow;
        std::printf("%s of %d items (%d rows): build+layout %.3f ms, bare copy+layout %.3f ms, ratio %.2f; "
                    "%.1f us per row (bare %.1f us)",
                    list, size, rows, built * 1e3, bare * 1e3, built / bare, perRow * 1e6, bare / rows * 1e6);
        if (size == 1000 && perRowAt100 > 0) std::printf("; per row at 1,000 / at 100: %.2f", perRow / perRowAt100);
        std::printf("\n");
      }
    }
    const auto full = time("FullLayout"), tick = time("OneTick");
    if (full > 0 && tick > 0)
      std::printf("one tick in the 1,000-task tree: %.1f us until laid out, full layout %.1f us, ratio %.4f (%.2f%%)\n",
                  tick * 1e6, full * 1e6, tick / full, 100 * tick / full);
    if (firstFrameBytes_ > 0)
      std::printf("page: first frame %zu bytes; one tick %zu bytes in %.1f us (%.3f%% of the first frame); "
                  "scroll by one screen %zu bytes in %.1f us (%.1f%%)\n",
                  firstFrameBytes_, tickBytes_, time("PageTick") * 1e6,
                  100.0 * static_cast<double>(tickBytes_) / static_cast<double>(firstFrameBytes_), scrollBytes_,
                  time("PageScroll") * 1e6,
                  100.0 * static_cast<double>(scrollBytes_) / static_cast<double>(firstFrameBytes_));
    std::printf("service searches during timed builds: %zu\n", searchedWhileTimed_);
  }

  void Bench() {
    Platform::Log::SetEcho(false);
    services.display->SetSize(480, 800);
    Seed();
    BuildPage();
    RegisterBenchmarks();
    Bench::RatioReporter reporter([this](const std::map<std::string, double>& seconds) { PrintFigures(seconds); });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    MeasureMemory();
    Flush();
  }

  // The 1,000-task tree served to a page, with a button that ticks the next task.
  void Serve() {
    Platform::Log::SetEcho(false);
    services.display->SetSize(480, 800);
    Seed();
    BuildPage();
    const auto tree = std::make_shared<Tree>(NewTree(1000));
    const auto rows = TaskRows(*tree->rows);
    auto tickObject = UI::AnchoredChild("tick", page_, {0, 0.9F}, {0.28F, 1});
    tickObject->AddComponent<Platform::Image>()->SetColor({0.8F, 0.85F, 0.9F, 1});
    UI::AnchoredChild("label", tickObject, {0, 0}, {1, 1})->AddComponent<UI::KVText>()->SetText("Tick");
    auto ticks = std::make_shared<int>(0);
    const auto status = status_;
    clicked_ = tickObject->AddComponent<Platform::Button>()->OnClick().Subscribe([rows, ticks, status] {
      Tick(rows[static_cast<std::size_t>(*ticks) % rows.size()]);
      status->SetText(Platform::Format("Ticked {0}", ++*ticks));
    });
    driver.RunUntilIdle();
    Platform::WebFrontEnd web;
    web.Start();
    auto& engine = Platform::Engine::Instance();
    const double frame = 1.0 / 60;
    engine.Tick(frame);
    web.AfterFrame();
    nlohmann::json rects = nlohmann::json::object();
    rects["tick"] = Platform::Testing::Json(tickObject->GetComponent<Platform::RectTransform>()->ScreenRect());
    Platform::Testing::Say("RECTS " + rects.dump());
    Platform::Testing::Say("TEXT first " + rows[0].task->nameText->GetText());
    Platform::Testing::Say("ADDRESS " + web.Address());
    Platform::Testing::ServeUntilInputCloses(web, engine, frame);
    clicked_.Reset();
    Flush();
  }

 private:
  using Layout = Platform::Layout;

  struct WorldTask {
    std::shared_ptr<DbProjectMaster> project;
    std::shared_ptr<DbProjectDeliverables> deliverable;
    std::shared_ptr<DbProjectTasks> task;
  };
  std::vector<std::shared_ptr<DbProjectMaster>> worldProjects_;
  std::vector<WorldTask> worldTasks_;
  std::map<int, std::int64_t> treeRoles_;
  std::map<int, std::int64_t> deliverableProjects_;
  std::vector<std::shared_ptr<DbProjectMaster>> heldProjects_;
  std::map<int, std::shared_ptr<Tree>> trees_;
  std::map<std::string, int> rowCounts_;
  std::shared_ptr<Platform::GameObject> page_;
  std::shared_ptr<Platform::GameObject> content_;
  std::shared_ptr<Platform::ScrollRect> scroll_;
  std::shared_ptr<UI::KVText> status_;
  Platform::Subscription clicked_;
  std::int64_t framesWaited_ = 0;
  std::size_t firstFrameBytes_ = 0, tickBytes_ = 0, scrollBytes_ = 0, searchedWhileTimed_ = 0;
};

TEST_F(WorkLists, Bench) { Bench(); }
TEST_F(WorkLists, Serve) { Serve(); }

}  // namespace
}  // namespace Kelvora::App::Testing

int main(int argc, char** argv) {
  const bool serve = argc > 1 && std::string(argv[1]) == "serve";
  ::testing::InitGoogleTest(&argc, argv);
  if (!serve) benchmark::Initialize(&argc, argv);
  GTEST_FLAG_SET(filter, serve ? "WorkLists.Serve" : "WorkLists.Bench");
  const int failed = RUN_ALL_TESTS();
  if (!serve) benchmark::Shutdown();
  return failed;
}
