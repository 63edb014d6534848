// GraphEdge<TIndexer>: a directed edge, held by the node it starts from, naming the node it
// points to by position only. The end may name a position that is not (or no longer) in
// the graph. A deriving edge type adds its own values (weight, direction).
//
//   GraphEdge<int> edge(7);
//   edge.ToString();   // "-> 7"
//
// Thread rule: as the graph that holds it. Ownership: shared by the node's edge list.
#pragma once

#include <string>
#include <utility>

#include "Platform/Core/Format.h"

namespace TovixTools::Graphs::Core {

template <typename TIndexer>
class GraphEdge {
 public:
  explicit GraphEdge(TIndexer end) : end_(std::move(end)) {}
  virtual ~GraphEdge() = default;

  // The position of the node the edge points to; never changes.
  [[nodiscard]] const TIndexer& End() const { return end_; }

  [[nodiscard]] virtual std::string ToString() const { return Platform::Format("-> {0}", end_); }

 private:
  TIndexer end_;
};

}  // namespace TovixTools::Graphs::Core
