// ThreadNotingSpheres: a sphere manager slot over the rows of a FakeSphereManager that notes,
// for every lookup of a sphere row, whether it ran on the main thread (the graph's own thread).
//
//   const auto noting = std::make_shared<ThreadNotingSpheres>(spheres);
//   AppManager::SetSpheres(noting);
//   ...
//   EXPECT_EQ(noting->offMainThread.load(), 0);
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

#include "Kelvora.App/Managers/ISphereManager.h"
#include "Platform/Async/MainThread.h"
#include "tests/Kelvora.App/ShellTest.h"

namespace Kelvora::App::Testing {

struct ThreadNotingSpheres final : ISphereManager {
  explicit ThreadNotingSpheres(std::shared_ptr<FakeSphereManager> rows) : inner(std::move(rows)) {}
  [[nodiscard]] SpherePtr Item(std::int64_t sphereID) const override {
    ++lookups;
    if (!Platform::MainThread::IsCurrent()) ++offMainThread;
    return inner->Item(sphereID);
  }
  [[nodiscard]] std::shared_ptr<Data::SphereNode> GetNode(std::int64_t sphereID) const override {
    return inner->GetNode(sphereID);
  }
  [[nodiscard]] std::shared_ptr<Data::SphereGraph> GetGraph() const override { return inner->GetGraph(); }
  [[nodiscard]] Platform::Color GetColor(std::int64_t sphereID) override { return inner->GetColor(sphereID); }
  [[nodiscard]] SphereList GetParentSpheres(std::int64_t sphereID) const override {
    return inner->GetParentSpheres(sphereID);
  }
  [[nodiscard]] SphereList GetChildSpheres(std::int64_t sphereID) const override {
    return inner->GetChildSpheres(sphereID);
  }
  [[nodiscard]] int IndexOf(std::int64_t sphereID) const override { return inner->IndexOf(sphereID); }
  [[nodiscard]] SpherePtr ElementAt(int index) const override { return inner->ElementAt(index); }
  [[nodiscard]] const SphereList& PrimarySpheres() const override { return inner->PrimarySpheres(); }

  std::shared_ptr<FakeSphereManager> inner;
  mutable std::atomic<int> lookups{0};
  mutable std::atomic<int> offMainThread{0};
};

}  // namespace Kelvora::App::Testing
