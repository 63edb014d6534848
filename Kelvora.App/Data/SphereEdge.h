// SphereEdge: one link of the sphere graph, from a sphere to one of its parents (ToParent) or to
// one of its children, the latter with a weight.
//
//   auto edge = std::make_shared<SphereEdge>(42, /*toParent=*/false, 0.5F);
//   auto token = edge->OnWeightChanged().Subscribe([](std::int64_t end, float weight) { ... });
//   edge->SetWeight(0.75F);   // raises (42, 0.75); setting 0.75 again raises nothing
//
// Thread rule: as the graph that holds it; the event's handlers run on the setting thread.
#pragma once

#include <cstdint>

#include "Platform/Core/Event.h"
#include "TovixTools/Graphs/Core/GraphEdge.h"

namespace Kelvora::App::Data {

class SphereEdge final : public TovixTools::Graphs::Core::GraphEdge<std::int64_t> {
 public:
  using WeightChangedEvent = Platform::Event<std::int64_t, float>;

  SphereEdge(std::int64_t endSphere, bool toParent, float weight)
      : GraphEdge(endSphere), weight_(weight), toParent_(toParent) {}

  [[nodiscard]] float Weight() const noexcept { return weight_; }
  // Stores a different value and raises OnWeightChanged(End, value); an equal value changes nothing.
  void SetWeight(float value) {
    if (value == weight_) return;
    weight_ = value;
    onWeightChanged_.Raise(End(), value);
  }
  [[nodiscard]] bool ToParent() const noexcept { return toParent_; }
  // (end sphere id, new weight)
  [[nodiscard]] WeightChangedEvent& OnWeightChanged() noexcept { return onWeightChanged_; }

 private:
  float weight_;
  bool toParent_;
  WeightChangedEvent onWeightChanged_;
};

}  // namespace Kelvora::App::Data
