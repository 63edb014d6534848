// The layout pass over a scroll list of 1,000 rows of three texts each: laid out from scratch,
// and again after one text changed (between one line and two, so the rows below it move and the
// list's height changes). Prints both and the ratio (one change / from scratch).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "Platform/Engine/Engine.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/UI/Canvas.h"
#include "Platform/Engine/UI/ContentSizeFitter.h"
#include "Platform/Engine/UI/Layout.h"
#include "Platform/Engine/UI/LayoutGroup.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "Platform/Engine/UI/ScrollRect.h"
#include "Platform/Engine/UI/Text.h"
#include "bench/RatioReporter.h"

namespace {

using namespace Platform;

constexpr int kRows = 1000;

std::shared_ptr<RectTransform> AddRect(const std::string& name, const std::shared_ptr<GameObject>& parent,
                                       Vector2 anchorMin, Vector2 anchorMax, Vector2 size) {
  auto rect = GameObject::Create(name, parent)->AddComponent<RectTransform>();
  rect->SetAnchorMin(anchorMin);
  rect->SetAnchorMax(anchorMax);
  rect->SetPivot({0, 1});
  rect->SetSizeDelta(size);
  return rect;
}

// Canvas / List (scroll view) / Viewport / Content (a column fitted to its rows) / Row i (a
// column of a name, a role and a place). Answers the role text of the middle row.
std::shared_ptr<Text> BuildList() {
  auto canvas = GameObject::Create("Canvas");
  canvas->AddComponent<RectTransform>();
  canvas->AddComponent<Canvas>();
  auto list = AddRect("List", canvas, {0, 0}, {1, 1}, {0, 0});
  auto viewport = AddRect("Viewport", list->Owner(), {0, 0}, {1, 1}, {0, 0});
  auto content = AddRect("Content", viewport->Owner(), {0, 1}, {1, 1}, {0, 0});
  content->Owner()->AddComponent<VerticalLayoutGroup>()->SetChildForceExpandHeight(false);
  content->Owner()->AddComponent<ContentSizeFitter>()->SetVerticalFit(FitMode::PreferredSize);
  auto scroll = list->Owner()->AddComponent<ScrollRect>();
  scroll->SetContent(content);
  scroll->SetViewport(viewport);
  std::shared_ptr<Text> middle;
  for (int i = 0; i < kRows; ++i) {
    auto row = AddRect("Row " + std::to_string(i), content->Owner(), {0, 1}, {0, 1}, {100, 100});
    auto column = row->Owner()->AddComponent<VerticalLayoutGroup>();
    column->SetChildForceExpandHeight(false);
    column->SetPadding({24, 24, 12, 12});
    for (const char* field : {"Name", "Role", "Place"}) {
      auto text = AddRect(field, row->Owner(), {0, 1}, {0, 1}, {100, 40})->Owner()->AddComponent<Text>();
      text->SetFontSize(32);
      text->SetText(std::string(field) + " of member " + std::to_string(i) + " in the project list");
      if (i == kRows / 2 && std::string(field) == "Role") middle = text;
    }
  }
  return middle;
}

void Fresh() {
  Engine::Reset();
  Log::SetEcho(false);
}

void FromScratch(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Fresh();
    BuildList();
    state.ResumeTiming();
    Layout::Rebuild();
    benchmark::DoNotOptimize(Layout::RectsLaidOutLastFrame());
  }
  state.counters["rects"] = Layout::RectsLaidOutLastFrame();
  Fresh();
}

void OneTextChanged(benchmark::State& state) {
  Fresh();
  auto text = BuildList();
  Layout::Rebuild();
  const std::string shortText = text->GetText();
  const std::string longText = shortText + " with a title long enough to take a second line in the list";
  bool wrapped = false;
  for (auto _ : state) {
    wrapped = !wrapped;
    text->SetText(wrapped ? longText : shortText);
    Layout::Rebuild();
    benchmark::DoNotOptimize(Layout::RectsLaidOutLastFrame());
  }
  state.counters["rects"] = Layout::RectsLaidOutLastFrame();
  Fresh();
}

BENCHMARK(FromScratch)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OneTextChanged)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return Bench::RunWithRatio(argc, argv, "FromScratch", "OneTextChanged", [](double full, double one) {
    std::printf("layout of %d rows: from scratch %.3f ms, one text changed %.3f ms, ratio %.4f (%.2f%%)\n", kRows,
                full * 1e3, one * 1e3, one / full, 100 * one / full);
  });
}
