// GraphBase<TIndexer,TNodeContents,TNode,TEdge>: a directed graph whose nodes are found by
// their position. Nodes are walked in the order they were added. Abstract: a deriving graph
// supplies CreateNode, which builds the application's node type.
//
//   class SphereGraph final : public GraphBase<long, Sphere, SphereNode, SphereEdge> {
//    protected:
//     std::shared_ptr<SphereNode> CreateNode(const long& position, std::shared_ptr<Sphere> contents,
//                                            const GraphValues& values) override;
//   };
//   graph.AddNode(5, sphere);                 // false when 5 is present already
//   graph.AddDirectedEdge(5, 7, {weight});    // false when 5 or 7 is missing
//   for (const auto& node : graph) ...        // insertion order
//   graph.Clear();                            // Destroy() on every node's contents, then empty
//
// There is no removal of single nodes or edges. An edge names its end by position only.
// Changing the graph (AddNode, Clear) while walking it makes the walk throw
// InvalidOperationException at its next step instead of reading freed memory.
// Thread rule: no locking; built and read on one thread at a time.
// Ownership: the graph shares its nodes (std::shared_ptr) with whoever looks them up.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "TovixTools/Graphs/Core/GraphEdge.h"
#include "TovixTools/Graphs/Core/GraphValues.h"
#include "TovixTools/Graphs/Core/IGraphNodeContents.h"
#include "TovixTools/Graphs/Core/NodeBase.h"

namespace TovixTools::Graphs::Core {

template <typename TIndexer, typename TNodeContents, typename TNode, typename TEdge>
requires std::derived_from<TNodeContents, IGraphNodeContents> &&
    std::derived_from<TNode, NodeBase<TIndexer, TNodeContents, TEdge>> && std::derived_from<TEdge, GraphEdge<TIndexer>>
class GraphBase {
 public:
  // Walks the nodes in insertion order; a step after the graph changed throws.
  class Iterator {
   public:
    using value_type = std::shared_ptr<TNode>;
    using difference_type = std::ptrdiff_t;

    Iterator() = default;

    // By value, so a node stays alive through a loop body that clears the graph.
    std::shared_ptr<TNode> operator*() const {
      CheckUnchanged();
      return graph_->order_[index_];
    }
    Iterator& operator++() {
      CheckUnchanged();
      ++index_;
      return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const Iterator& it, std::default_sentinel_t) { return it.AtEnd(); }

   private:
    friend class GraphBase;
    explicit Iterator(const GraphBase* graph) : graph_(graph), version_(graph->version_) {}

    [[nodiscard]] bool AtEnd() const { return graph_ == nullptr || index_ >= graph_->order_.size(); }
    void CheckUnchanged() const {
      if (graph_->version_ != version_)
        throw Platform::InvalidOperationException("Collection was modified; enumeration operation may not execute.");
    }

    const GraphBase* graph_ = nullptr;
    std::size_t index_ = 0;
    std::uint64_t version_ = 0;
  };

  GraphBase() = default;
  virtual ~GraphBase() = default;
  GraphBase(const GraphBase&) = delete;
  GraphBase& operator=(const GraphBase&) = delete;

  // The node at the position; KeyNotFoundException when there is none.
  [[nodiscard]] std::shared_ptr<TNode> operator[](const TIndexer& position) const {
    auto found = nodes_.find(position);
    if (found == nodes_.end())
      throw Platform::KeyNotFoundException(
          Platform::Format("The given key '{0}' was not present in the dictionary.", position));
    return found->second;
  }

  [[nodiscard]] std::size_t Count() const { return order_.size(); }

  // The node map is not synchronised.
  [[nodiscard]] bool IsSynchronized() const { return false; }

  // True and the node when the position is present; false (node untouched) otherwise.
  [[nodiscard]] bool TryGetNode(const TIndexer& position, std::shared_ptr<TNode>& node) const {
    auto found = nodes_.find(position);
    if (found == nodes_.end()) return false;
    node = found->second;
    return true;
  }

  // Stores CreateNode(position, contents, values) under the position and returns true;
  // returns false, without calling CreateNode, when the position is present already.
  bool AddNode(const TIndexer& position, std::shared_ptr<TNodeContents> contents, const GraphValues& values = {}) {
    if (nodes_.contains(position)) return false;
    std::shared_ptr<TNode> node = CreateNode(position, std::move(contents), values);
    if (node == nullptr) throw Platform::InvalidOperationException("CreateNode returned no node.");
    if (!(node->Position() == position))
      throw Platform::InvalidOperationException("CreateNode returned a node at another position.");
    order_.push_back(node);
    nodes_.emplace(position, std::move(node));
    ++version_;
    return true;
  }

  // The same as AddDirectedEdge(true, from, to, values): duplicate edges are allowed.
  bool AddDirectedEdge(const TIndexer& from, const TIndexer& to, const GraphValues& values = {}) {
    return AddDirectedEdge(true, from, to, values);
  }

  // False when either position is missing (nothing changes); otherwise lets the from-node
  // add an edge to the to-node and returns true, also when the node added none. The flag
  // must be a bool itself, so that a call meant for the overload above cannot land here.
  template <std::same_as<bool> Bool>
  bool AddDirectedEdge(Bool allowDuplicates, const TIndexer& from, const TIndexer& to, const GraphValues& values = {}) {
    auto fromNode = nodes_.find(from);
    auto toNode = nodes_.find(to);
    if (fromNode == nodes_.end() || toNode == nodes_.end()) return false;
    // Both are copied: the hook may change the graph while it runs.
    std::shared_ptr<TNode> node = fromNode->second;
    TIndexer toPosition = toNode->second->Position();
    node->AddEdge(toPosition, allowDuplicates, values);
    return true;
  }

  // Calls Destroy() on the contents of every node that has contents, in walking order, then
  // removes all nodes. When a Destroy throws, the failure ends Clear with every node in place.
  void Clear() {
    for (auto it = begin(); it != end(); ++it) {
      std::shared_ptr<TNodeContents> contents = (*it)->Contents();
      if (contents != nullptr) contents->Destroy();
    }
    nodes_.clear();
    order_.clear();
    ++version_;
  }

  // Copies the nodes, in walking order, into `array` from `index` on.
  void CopyTo(std::span<std::shared_ptr<TNode>> array, std::size_t index) const {
    if (index > array.size())
      throw Platform::ArgumentOutOfRangeException(
          "index", "Index was out of range. Must be non-negative and less than or equal to the size of the collection.",
          Platform::Format("{0}", index));
    if (array.size() - index < order_.size())
      throw Platform::ArgumentException(
          "Destination array is not long enough to copy all the items in the collection. Check array index and length.",
          "array");
    std::copy(order_.begin(), order_.end(), array.begin() + static_cast<std::ptrdiff_t>(index));
  }

  [[nodiscard]] Iterator begin() const { return Iterator(this); }
  [[nodiscard]] std::default_sentinel_t end() const { return std::default_sentinel; }

 protected:
  // A new node with that position and contents; `values` are the caller's, unread here.
  [[nodiscard]] virtual std::shared_ptr<TNode> CreateNode(const TIndexer& position,
                                                          std::shared_ptr<TNodeContents> contents,
                                                          const GraphValues& values) = 0;

 private:
  std::unordered_map<TIndexer, std::shared_ptr<TNode>> nodes_;
  std::vector<std::shared_ptr<TNode>> order_;  // the same nodes, in the order they were added
  std::uint64_t version_ = 0;                  // changes with every AddNode and Clear
};

}  // namespace TovixTools::Graphs::Core
