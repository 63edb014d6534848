// The sphere graph on its own: the file text read back whole, texts that are not a graph, and
// edges that are refused or malformed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "Kelvora.App/Data/SphereGraph.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Platform/Core/Exceptions.h"
#include "tests/Kelvora.App/AppTestSupport.h"

namespace Kelvora::App::Data {
namespace {

using Client::Tables::DbSphereMaster;
using ::testing::ElementsAre;

std::shared_ptr<DbSphereMaster> Row(std::int64_t id, const std::string& name) {
  return Testing::ReadRow<DbSphereMaster>({{"rowID", id},
                                           {"sphereCategory", 3},
                                           {"name", name},
                                           {"shortDesc", "s"},
                                           {"eSRBRating", 0},
                                           {"color", "#123"},
                                           {"lastUpdated", "2026-01-01T00:00:00"},
                                           {"status", 1}});
}

TEST(SphereGraph, TheFileTextGivesBackKeysRowsAndEdgesInOrder) {
  SphereGraph graph;
  // The ids are deliberately out of numeric order, so 5, 3, 9 after reading means that insertion
  // order was kept and nothing was sorted.
  for (const auto& [id, name] : {std::pair{5, "Arts"}, {3, "Music"}, {9, "Jazz"}}) graph.AddNode(id, Row(id, name));
  // The values are read by position: the first is the edge's direction to the parent, the third
  // its weight. The weight may be a float or, as in the next call, a double, which is read back as
  // a float. With the direction alone, as from 3 to 5, the weight is 1.
  ASSERT_TRUE(graph.AddDirectedEdge(5, 3, {std::any(false), std::any(true), std::any(0.25F)}));
  ASSERT_TRUE(graph.AddDirectedEdge(5, 9, {std::any(false), std::any(true), std::any(0.5)}));
  ASSERT_TRUE(graph.AddDirectedEdge(3, 5, {std::any(true)}));

  const auto read = SphereGraph::Read(graph.Write());

  std::vector<std::int64_t> keys;
  for (const auto& node : *read) keys.push_back(node->Position());
  EXPECT_THAT(keys, ElementsAre(5, 3, 9));
  const auto arts = (*read)[5];
  EXPECT_EQ(arts->Contents()->Name(), "Arts");
  EXPECT_EQ(arts->Contents()->Color(), "#123");
  // The row's child lists mirror the edges that do not lead to a parent. Both lists share one
  // order, so weight 0.25 belongs to child 3 and 0.5 to child 9.
  EXPECT_THAT(arts->Contents()->ChildSphereList()->Snapshot(), ElementsAre(3, 9));
  EXPECT_THAT(arts->Contents()->ChildSphereWeightList()->Snapshot(), ElementsAre(0.25F, 0.5F));
  ASSERT_EQ(arts->Edges().size(), 2U);
  EXPECT_EQ(arts->Edges()[0]->End(), 3);
  EXPECT_EQ(arts->Edges()[0]->Weight(), 0.25F);
  EXPECT_FALSE(arts->Edges()[0]->ToParent());
  EXPECT_EQ(arts->Edges()[1]->Weight(), 0.5F);
  ASSERT_EQ((*read)[3]->Edges().size(), 1U);
  EXPECT_TRUE((*read)[3]->Edges()[0]->ToParent());
  EXPECT_EQ((*read)[3]->Edges()[0]->Weight(), 1.F);
  // A node without edges comes back with an empty list and is not left out.
  EXPECT_TRUE((*read)[9]->Edges().empty());
}

TEST(SphereGraph, TextsThatAreNotAGraphAreRefused) {
  SphereGraph graph;
  graph.AddNode(5, Row(5, "Arts"));
  // The variants start from a valid text and differ from it in one point, so that point must cause
  // the refusal.
  auto good = nlohmann::json::parse(graph.Write());
  auto wrongKey = good;
  // The key no longer matches the row under it, whose id is 5.
  wrongKey["nodes"][0]["key"] = 6;
  auto missingEnd = good;
  // The edge leads to 7, and the graph has no such node.
  missingEnd["nodes"][0]["edges"] = {{{"end", 7}, {"weight", 1}, {"toParent", true}}};
  auto twice = good;
  // The same node appears twice, so key 5 is not unique.
  twice["nodes"].push_back(good["nodes"][0]);
  for (const auto& text : {std::string("[]"), std::string("{\"nodes\":[{}]}"), wrongKey.dump(), missingEnd.dump(),
                           twice.dump(), std::string("not json")}) {
    SCOPED_TRACE(text);
    // All texts give the same exception type, including the one that is not JSON, so a caller
    // needs a single handler and never sees the parser's own error.
    EXPECT_THROW((void)SphereGraph::Read(text), Platform::FormatException);
  }
}

TEST(SphereGraph, ARefusedDuplicateIsNotMirroredAgainAndAnEdgeNeedsItsDirection) {
  SphereGraph graph;
  graph.AddNode(5, Row(5, "Arts"));
  graph.AddNode(3, Row(3, "Music"));
  ASSERT_TRUE(graph.AddDirectedEdge(5, 3, {std::any(false)}));
  // The call answers true although the edge from 5 to 3 exists already, so the result does not say
  // whether an edge was added. The counts below do: one edge, one child and one weight.
  ASSERT_TRUE(graph.AddDirectedEdge(false, 5, 3, {std::any(false)}));
  EXPECT_EQ(graph[5]->Edges().size(), 1U);
  EXPECT_THAT(graph[5]->Contents()->ChildSphereList()->Snapshot(), ElementsAre(3));
  EXPECT_THAT(graph[5]->Contents()->ChildSphereWeightList()->Snapshot(), ElementsAre(1.F));

  // The direction has no default, so an empty list is refused.
  EXPECT_THROW(graph.AddDirectedEdge(3, 5, {}), Platform::ArgumentException);
  // An any is matched by its exact type. The integer 1 is not taken as true, and a text is not
  // accepted as a weight.
  EXPECT_THROW(graph.AddDirectedEdge(3, 5, {std::any(1)}), Platform::ArgumentException);
  EXPECT_THROW(graph.AddDirectedEdge(3, 5, {std::any(false), std::any(true), std::any(std::string("x"))}),
               Platform::ArgumentException);
  // The arguments are checked before the graph changes, so the three refused calls leave no edge
  // behind.
  EXPECT_TRUE(graph[3]->Edges().empty());
}

}  // namespace
}  // namespace Kelvora::App::Data
