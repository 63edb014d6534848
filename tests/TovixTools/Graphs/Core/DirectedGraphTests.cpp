/*
 * Exercises a directed graph whose nodes and edges are created by hooks that deriving classes
 * override. Small graph, node and edge types record hook calls and can be told to misbehave, so
 * the tests see both what is stored and whether a hook was reached. Adding a node or edge goes
 * through the base class, which checks positions and duplicates before calling the hook and checks
 * the hook's result before storing it. Other tests cover insertion order, lookup, print forms,
 * clearing and changes made during a walk.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Core/Exceptions.h"
#include "TovixTools/Graphs/Core/GraphBase.h"
#include "TovixTools/Graphs/Core/GraphEdge.h"
#include "TovixTools/Graphs/Core/IGraphNodeContents.h"
#include "TovixTools/Graphs/Core/NodeBase.h"

namespace {

using namespace TovixTools::Graphs::Core;
using ::testing::ElementsAre;

// Contents that log their Destroy calls; one may be told to fail.
struct Sphere final : IGraphNodeContents {
  Sphere(std::string name, std::vector<std::string>* log) : name(std::move(name)), log(log) {}
  void Destroy() override {
    // Logged before the throw, so a failing sphere still appears in the log.
    log->push_back(name);
    if (failOnDestroy) throw std::runtime_error("destroy failed");
  }
  std::string name;
  // Not owned; the log must outlive every Sphere that may still be destroyed through the graph.
  std::vector<std::string>* log;
  bool failOnDestroy = false;
};

// An edge with a weight (first extra value) and a direction flag, which the node sets after
// the base has appended the edge, the way a deriving graph finishes its edges.
struct WeightedEdge final : GraphEdge<int> {
  WeightedEdge(int end, double weight) : GraphEdge<int>(end), weight(weight) {}
  double weight;
  bool outward = false;
};

class SphereNode final : public NodeBase<int, Sphere, WeightedEdge> {
 public:
  using NodeBase::NodeBase;
  // The base may refuse a duplicate and append nothing. Comparing the edge count before and after
  // keeps the flag from being written to an older edge that happens to be last.
  void AddEdge(const int& toNode, bool allowDuplicates, const GraphValues& values) override {
    std::size_t before = Edges().size();
    NodeBase::AddEdge(toNode, allowDuplicates, values);
    if (Edges().size() > before && values.size() > 1) Edges().back()->outward = std::any_cast<bool>(values[1]);
  }
  int createEdgeCalls = 0;
  // Makes CreateEdge hand back null, to test how the base treats a hook that yields no edge.
  bool returnNoEdge = false;

 protected:
  std::shared_ptr<WeightedEdge> CreateEdge(const int& toNode, const GraphValues& values) override {
    ++createEdgeCalls;
    if (returnNoEdge) return nullptr;
    // Without values the weight is 1.0. any_cast needs the exact type, so the first value must be
    // a double; an int there would throw std::bad_any_cast.
    return std::make_shared<WeightedEdge>(toNode, values.empty() ? 1.0 : std::any_cast<double>(values[0]));
  }
};

// Counts hook calls and keeps a copy of the values last received, so tests can tell a rejected add
// from one that reached the hook.
class SphereGraph final : public GraphBase<int, Sphere, SphereNode, WeightedEdge> {
 public:
  int createNodeCalls = 0;
  GraphValues lastValues;
  std::optional<int> misplaceAt;  // a faulty hook: builds the node at this position instead

 protected:
  std::shared_ptr<SphereNode> CreateNode(const int& position, std::shared_ptr<Sphere> contents,
                                         const GraphValues& values) override {
    ++createNodeCalls;
    lastValues = values;
    return std::make_shared<SphereNode>(std::move(contents), misplaceAt.value_or(position));
  }
};

// A graph keyed by text, for the print forms.
struct Place final : IGraphNodeContents {
  void Destroy() override {}
};
// Keyed by std::string and ignoring the extra values, which shows that the base templates do not
// depend on integer positions.
class PlaceNode final : public NodeBase<std::string, Place, GraphEdge<std::string>> {
 public:
  using NodeBase::NodeBase;

 protected:
  std::shared_ptr<GraphEdge<std::string>> CreateEdge(const std::string& to, const GraphValues&) override {
    return std::make_shared<GraphEdge<std::string>>(to);
  }
};
class PlaceGraph final : public GraphBase<std::string, Place, PlaceNode, GraphEdge<std::string>> {
 protected:
  std::shared_ptr<PlaceNode> CreateNode(const std::string& position, std::shared_ptr<Place> contents,
                                        const GraphValues&) override {
    return std::make_shared<PlaceNode>(std::move(contents), position);
  }
};

// Collects positions in the order the graph's own iteration gives them, so comparing the result
// checks the walk as well as the content.
std::vector<int> Positions(const SphereGraph& graph) {
  std::vector<int> positions;
  for (const auto& node : graph) positions.push_back(node->Position());
  return positions;
}

// Iterating a node yields its edges, in the order they were added; duplicates appear once per
// edge.
std::vector<int> Ends(const SphereNode& node) {
  std::vector<int> ends;
  for (const auto& edge : node) ends.push_back(edge->End());
  return ends;
}

class DirectedGraph : public ::testing::Test {
 protected:
  std::shared_ptr<Sphere> MakeSphere(std::string name) { return std::make_shared<Sphere>(std::move(name), &log); }
  // Declared before the graph, so it is destroyed after it and the spheres' pointers stay valid
  // for the graph's whole life.
  std::vector<std::string> log;
  SphereGraph graph;
};

TEST_F(DirectedGraph, AddNodeStoresTheHookNodeOnceAndPassesValuesThrough) {
  auto first = MakeSphere("first");
  EXPECT_TRUE(graph.AddNode(5, first, {std::any(std::string("extra"))}));
  ASSERT_EQ(graph.lastValues.size(), 1u);
  EXPECT_EQ(std::any_cast<std::string>(graph.lastValues[0]), "extra");
  EXPECT_TRUE(graph.AddNode(7, MakeSphere("seven")));
  ASSERT_TRUE(graph.AddDirectedEdge(5, 7));
  // Kept to compare by pointer later: the refused add must leave the same node object, not an
  // equal replacement.
  auto node = graph[5];

  // A second add at a present position changes nothing and never reaches the hook.
  EXPECT_FALSE(graph.AddNode(5, MakeSphere("second")));
  // One call each for positions 5 and 7; the refused add made none.
  EXPECT_EQ(graph.createNodeCalls, 2);
  EXPECT_EQ(graph.Count(), 2u);
  EXPECT_EQ(graph[5], node);
  EXPECT_EQ(graph[5]->Contents(), first);
  EXPECT_THAT(Ends(*graph[5]), ElementsAre(7));
}

TEST_F(DirectedGraph, NodesAndEdgesAreWalkedInInsertionOrder) {
  // Enough keys, in no sorted order, that a hash map's own order would differ.
  std::vector<int> added;
  // 1009 is prime and does not divide 7919, so the 300 positions are all different, as the
  // ASSERT_TRUE on each add requires. They start -500, 356, 203 and lie between -500 and 508, so
  // negative keys are covered too.
  for (int k = 0; k < 300; ++k) added.push_back((k * 7919) % 1009 - 500);
  for (int position : added) ASSERT_TRUE(graph.AddNode(position, nullptr));
  EXPECT_EQ(Positions(graph), added);

  // Includes an edge back to the start node and added[2] twice, so neither self edges nor
  // duplicates may disturb the order.
  for (int end : {added[9], added[2], added[250], added[0], added[2]})
    ASSERT_TRUE(graph.AddDirectedEdge(added[0], end));
  EXPECT_THAT(Ends(*graph[added[0]]), ElementsAre(added[9], added[2], added[250], added[0], added[2]));

  // Two spare slots at the front match the start index 2; slot 0 must stay null.
  std::vector<std::shared_ptr<SphereNode>> copied(added.size() + 2);
  graph.CopyTo(copied, 2);
  EXPECT_EQ(copied[0], nullptr);
  for (std::size_t k = 0; k < added.size(); ++k) EXPECT_EQ(copied[k + 2]->Position(), added[k]);
  // 300 slots starting at index 1 leave room for 299 nodes, one too few, so CopyTo must throw.
  std::vector<std::shared_ptr<SphereNode>> tooSmall(added.size());
  EXPECT_THROW(graph.CopyTo(tooSmall, 1), Platform::ArgumentException);
}

TEST_F(DirectedGraph, LookUpOfAMissingPosition) {
  graph.AddNode(1, nullptr);
  // Caught by hand instead of with EXPECT_THROW so that the message, which contains the missing
  // key, can be compared.
  try {
    (void)graph[9];
    FAIL() << "expected KeyNotFoundException";
  } catch (const Platform::KeyNotFoundException& e) {
    EXPECT_EQ(e.Message(), "The given key '9' was not present in the dictionary.");
  }
  std::shared_ptr<SphereNode> node;
  // A miss is reported by the return value, without an exception, and the out parameter is null
  // afterwards.
  EXPECT_FALSE(graph.TryGetNode(9, node));
  EXPECT_EQ(node, nullptr);
  EXPECT_TRUE(graph.TryGetNode(1, node));
  EXPECT_EQ(node, graph[1]);
}

TEST_F(DirectedGraph, EdgesNeedBothEndsPresent) {
  graph.AddNode(1, nullptr);
  EXPECT_FALSE(graph.AddDirectedEdge(1, 2));
  EXPECT_FALSE(graph.AddDirectedEdge(2, 1));
  // With the leading flag the arguments are allowDuplicates, start, end; here both ends are
  // missing.
  EXPECT_FALSE(graph.AddDirectedEdge(false, 2, 3));
  EXPECT_TRUE(graph[1]->Edges().empty());
  // The missing end is found before the node is asked for an edge, so the hook never ran.
  EXPECT_EQ(graph[1]->createEdgeCalls, 0);
}

TEST_F(DirectedGraph, DuplicateEdgesOnlyWhenAllowed) {
  for (int position : {1, 2, 3}) graph.AddNode(position, nullptr);

  // The three-argument form allows duplicates.
  EXPECT_TRUE(graph.AddDirectedEdge(1, 2));
  EXPECT_TRUE(graph.AddDirectedEdge(1, 2));
  EXPECT_THAT(Ends(*graph[1]), ElementsAre(2, 2));

  // Without duplicates the second edge is not added, and the call still succeeds.
  EXPECT_TRUE(graph.AddDirectedEdge(false, 3, 2));
  EXPECT_TRUE(graph.AddDirectedEdge(false, 3, 2));
  EXPECT_THAT(Ends(*graph[3]), ElementsAre(2));
  // The duplicate is recognised before an edge is created, so two successful calls led to one hook
  // call.
  EXPECT_EQ(graph[3]->createEdgeCalls, 1);

  // A node may point to itself.
  EXPECT_TRUE(graph.AddDirectedEdge(false, 2, 2));
  EXPECT_THAT(Ends(*graph[2]), ElementsAre(2));
}

TEST_F(DirectedGraph, EdgeValuesReachTheHooksAndAnOverrideFinishesTheNewEdge) {
  graph.AddNode(1, nullptr);
  graph.AddNode(2, nullptr);
  // The values must be exactly a double and then a bool, because the node reads them with any_cast
  // in that order.
  ASSERT_TRUE(graph.AddDirectedEdge(false, 1, 2, {std::any(0.25), std::any(true)}));
  ASSERT_TRUE(graph.AddDirectedEdge(false, 1, 2, {std::any(0.75), std::any(false)}));  // not added
  ASSERT_EQ(graph[1]->Edges().size(), 1u);
  // The refused second call carried 0.75 and false; finding 0.25 and true shows that it touched
  // neither the weight nor the flag of the existing edge.
  EXPECT_EQ(graph[1]->Edges()[0]->weight, 0.25);
  EXPECT_TRUE(graph[1]->Edges()[0]->outward);
}

TEST_F(DirectedGraph, PrintForms) {
  EXPECT_EQ(GraphEdge<int>(7).ToString(), "-> 7");
  EXPECT_EQ(GraphEdge<std::string>("home").ToString(), "-> home");

  for (int position : {5, 7, 9, -3}) graph.AddNode(position, nullptr);
  graph.AddDirectedEdge(5, 7);
  graph.AddDirectedEdge(5, 9);
  graph.AddDirectedEdge(-3, -3);
  // The arrow appears once, followed by the ends in insertion order, while an edge printed alone
  // carries its own arrow.
  EXPECT_EQ(graph[5]->ToString(), "5 -> 7, 9");
  EXPECT_EQ(graph[7]->ToString(), "7");  // no edges: the position alone, no arrow
  EXPECT_EQ(graph[-3]->ToString(), "-3 -> -3");
  EXPECT_EQ(graph[5]->Edges()[1]->ToString(), "-> 9");

  PlaceGraph places;
  places.AddNode("home", nullptr);
  places.AddNode("work", nullptr);
  places.AddNode("gym", nullptr);
  places.AddDirectedEdge("home", "work");
  places.AddDirectedEdge("home", "gym");
  places.AddDirectedEdge("home", "work");
  // Repeated edges are printed as often as they occur, so "work" appears twice around "gym".
  EXPECT_EQ(places["home"]->ToString(), "home -> work, gym, work");
  EXPECT_EQ(places["gym"]->ToString(), "gym");
}

TEST_F(DirectedGraph, NodeEqualityIsByPosition) {
  graph.AddNode(1, MakeSphere("a"));
  graph.AddNode(2, nullptr);
  // Never added to the graph and holding other contents, so equality with node 1 can rest on the
  // position alone.
  SphereNode samePosition(MakeSphere("b"), 1);
  EXPECT_TRUE(graph[1]->Equals(&samePosition));
  EXPECT_FALSE(graph[1]->Equals(graph[2].get()));
  EXPECT_FALSE(graph[1]->Equals(nullptr));
}

TEST_F(DirectedGraph, ClearDestroysContentsInOrderThenEmpties) {
  graph.AddNode(3, MakeSphere("three"));
  graph.AddNode(1, nullptr);  // no contents: skipped
  graph.AddNode(2, MakeSphere("two"));
  graph.AddDirectedEdge(3, 2);
  graph.Clear();
  // Nodes were added as 3, 1, 2, so this is insertion order; sorted positions would give "two"
  // first.
  EXPECT_THAT(log, ElementsAre("three", "two"));
  EXPECT_EQ(graph.Count(), 0u);
  EXPECT_TRUE(Positions(graph).empty());
  std::shared_ptr<SphereNode> node;
  EXPECT_FALSE(graph.TryGetNode(3, node));

  // The graph is usable again, and an old position starts without edges.
  EXPECT_TRUE(graph.AddNode(3, nullptr));
  // The edge from 3 to 2 went with the old node and does not return when the position is used
  // again.
  EXPECT_TRUE(graph[3]->Edges().empty());
}

TEST_F(DirectedGraph, AFailingDestroyEndsClearWithAllNodesInPlace) {
  graph.AddNode(1, MakeSphere("one"));
  auto failing = MakeSphere("two");
  failing->failOnDestroy = true;
  graph.AddNode(2, failing);
  graph.AddNode(3, MakeSphere("three"));
  EXPECT_THROW(graph.Clear(), std::runtime_error);
  // "three" is missing because the exception stops the pass at the second node. Nodes are dropped
  // only after all contents were destroyed, so all three positions remain, including the one whose
  // contents had already been destroyed.
  EXPECT_THAT(log, ElementsAre("one", "two"));
  EXPECT_EQ(Positions(graph), (std::vector<int>{1, 2, 3}));
}

TEST_F(DirectedGraph, ChangingTheGraphDuringAWalkFailsTheWalk) {
  for (int position : {1, 2, 3}) graph.AddNode(position, nullptr);
  // Adds a node at the first position visited and then lets the walk go on, which must throw.
  auto walk = [&] {
    for (const auto& node : graph)
      if (node->Position() == 1) graph.AddNode(100, nullptr);
  };
  EXPECT_THROW(walk(), Platform::InvalidOperationException);
  // The add itself succeeded, giving 3 + 1 nodes; what fails is continuing the walk.
  EXPECT_EQ(graph.Count(), 4u);

  // Edges may be added while walking: the walk is over nodes.
  for (const auto& node : graph) EXPECT_TRUE(graph.AddDirectedEdge(node->Position(), 1));
}

TEST_F(DirectedGraph, FaultyHooksAreRejectedWithoutChangingTheGraph) {
  graph.misplaceAt = 8;
  // The hook returns a node that says it is at 8 when 1 was asked for. Storing it would make key
  // and node disagree, so the add throws and the graph stays empty.
  EXPECT_THROW(graph.AddNode(1, nullptr), Platform::InvalidOperationException);
  EXPECT_EQ(graph.Count(), 0u);

  graph.misplaceAt.reset();
  graph.AddNode(1, nullptr);
  graph[1]->returnNoEdge = true;
  // A null edge is refused with an exception before it is appended, so walks over the node's edges
  // do not meet a null.
  EXPECT_THROW(graph.AddDirectedEdge(1, 1), Platform::InvalidOperationException);
  EXPECT_TRUE(graph[1]->Edges().empty());
}

}  // namespace
