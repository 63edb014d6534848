// NodeBase<TIndexer,TNodeContents,TEdge>: one node of a directed graph: its key (Position),
// its payload (Contents, may be missing) and its outgoing edges in the order they were added.
// Abstract: a deriving node supplies CreateEdge, which builds the application's edge type.
//
//   class SphereNode final : public NodeBase<long, Sphere, SphereEdge> {
//    protected:
//     std::shared_ptr<SphereEdge> CreateEdge(const long& to, const GraphValues& values) override;
//   };
//   node.AddEdge(7, /*allowDuplicates=*/false, {});
//   node.ToString();   // "5 -> 7, 9", or "5" without edges
//
// Equals compares positions only; C++ identity (addresses) stays the objects' own equality.
// Thread rule: as the graph that holds it (one thread at a time, no locking).
// Ownership: the graph shares its nodes; a node shares its edges and its contents.
#pragma once

#include <concepts>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "TovixTools/Graphs/Core/GraphEdge.h"
#include "TovixTools/Graphs/Core/GraphValues.h"

namespace TovixTools::Graphs::Core {

template <typename TIndexer, typename TNodeContents, typename TEdge>
requires std::derived_from<TEdge, GraphEdge<TIndexer>>
class NodeBase {
 public:
  using EdgeList = std::vector<std::shared_ptr<TEdge>>;

  NodeBase(std::shared_ptr<TNodeContents> contents, TIndexer position)
      : contents_(std::move(contents)), position_(std::move(position)) {}
  virtual ~NodeBase() = default;
  NodeBase(const NodeBase&) = delete;
  NodeBase& operator=(const NodeBase&) = delete;

  // The outgoing edges in the order they were added. The list object is never replaced.
  [[nodiscard]] EdgeList& Edges() { return edges_; }
  [[nodiscard]] const EdgeList& Edges() const { return edges_; }

  [[nodiscard]] const std::shared_ptr<TNodeContents>& Contents() const { return contents_; }
  void SetContents(std::shared_ptr<TNodeContents> contents) { contents_ = std::move(contents); }

  // The node's key; never changes.
  [[nodiscard]] const TIndexer& Position() const { return position_; }

  // The edges, in the order they were added.
  [[nodiscard]] auto begin() const { return edges_.begin(); }
  [[nodiscard]] auto end() const { return edges_.end(); }

  // Whether the other node is at the same position; false when it is missing.
  [[nodiscard]] virtual bool Equals(const NodeBase* other) const {
    return other != nullptr && position_ == other->position_;
  }

  // Appends CreateEdge(toNode, values), unless allowDuplicates is false and an edge to
  // toNode exists already. When an edge was added it is the last element of Edges(), so an
  // override may call this first and then finish the new edge.
  virtual void AddEdge(const TIndexer& toNode, bool allowDuplicates, const GraphValues& values) {
    if (!allowDuplicates) {
      for (const auto& edge : edges_)
        if (edge->End() == toNode) return;
    }
    std::shared_ptr<TEdge> edge = CreateEdge(toNode, values);
    if (edge == nullptr) throw Platform::InvalidOperationException("CreateEdge returned no edge.");
    if (!(edge->End() == toNode))
      throw Platform::InvalidOperationException("CreateEdge returned an edge to another position.");
    edges_.push_back(std::move(edge));
  }

  // The position alone without edges, else "{position} -> {end}, {end}, ..." in edge order.
  [[nodiscard]] virtual std::string ToString() const {
    std::string text = Platform::Format("{0}", position_);
    if (edges_.empty()) return text;
    std::string ends;
    for (const auto& edge : edges_) {
      if (!ends.empty()) ends += ", ";
      ends += Platform::Format("{0}", edge->End());
    }
    return Platform::Format("{0} -> {1}", text, ends);
  }

 protected:
  // A new edge whose End() is toNode; `values` are the caller's extra values, unread here.
  [[nodiscard]] virtual std::shared_ptr<TEdge> CreateEdge(const TIndexer& toNode, const GraphValues& values) = 0;

 private:
  EdgeList edges_;
  std::shared_ptr<TNodeContents> contents_;
  TIndexer position_;
};

}  // namespace TovixTools::Graphs::Core
