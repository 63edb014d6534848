// What the web front end sends after a frame: an idle frame against one where a single text
// changed, on a screen of 200 texts over boxes. Prints the bytes of each and the time to build
// and send them. The page's time from click to redrawn change is measured in the browser by
// bench/web-latency.mjs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "Platform/Engine/Engine.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/UI/Canvas.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Layout.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "Platform/Engine/UI/Text.h"
#include "Platform/Web/WebFrontEnd.h"
#include "bench/RatioReporter.h"

namespace {

using namespace Platform;

constexpr int kTexts = 200;
std::size_t idleBytes = 0, changeBytes = 0;

std::shared_ptr<Text> BuildScreen() {
  Engine::Reset();
  Log::SetEcho(false);
  auto canvas = GameObject::Create("Canvas");
  canvas->AddComponent<RectTransform>();
  canvas->AddComponent<Canvas>();
  std::shared_ptr<Text> last;
  for (int i = 0; i < kTexts; ++i) {
    auto row = GameObject::Create("Row " + std::to_string(i), canvas);
    auto rect = row->AddComponent<RectTransform>();
    rect->SetAnchoredPosition({0, static_cast<float>(-10 * i)});
    rect->SetSizeDelta({500, 40});
    row->AddComponent<Image>();
    auto label = GameObject::Create("Text", row);
    label->AddComponent<RectTransform>()->SetSizeDelta({400, 40});
    last = label->AddComponent<Text>();
    last->SetText("Member " + std::to_string(i));
  }
  Layout::Rebuild();
  return last;
}

void IdleFrame(benchmark::State& state) {
  BuildScreen();
  WebFrontEnd web;
  web.Start();
  web.AfterFrame();
  for (auto _ : state) idleBytes = web.AfterFrame();
  state.counters["bytes"] = static_cast<double>(idleBytes);
  web.Stop();
}

void OneTextChanged(benchmark::State& state) {
  auto text = BuildScreen();
  WebFrontEnd web;
  web.Start();
  web.AfterFrame();
  bool flip = false;
  for (auto _ : state) {
    text->SetText((flip = !flip) ? "Member 199 (away)" : "Member 199");
    Layout::Rebuild();
    changeBytes = web.AfterFrame();
  }
  state.counters["bytes"] = static_cast<double>(changeBytes);
  web.Stop();
}

BENCHMARK(IdleFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(OneTextChanged)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return Bench::RunWithRatio(argc, argv, "IdleFrame", "OneTextChanged", [](double idle, double one) {
    std::printf("update after a frame (%d texts): idle %zu bytes in %.1f us, one text changed %zu bytes in %.1f us\n",
                kTexts, idleBytes, idle * 1e6, changeBytes, one * 1e6);
  });
}
