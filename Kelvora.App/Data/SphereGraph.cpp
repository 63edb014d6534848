/*
 * Turns the sphere graph into JSON text and back. Writing visits the nodes in graph order and
 * stores each key, row and edge list. Reading rebuilds the graph in three passes: the nodes, then
 * their edges, then each node's OnDeserialization, which needs the edge lists complete.
 */
#include "Kelvora.App/Data/SphereGraph.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "Kelvora.Client/DbRow.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Kelvora::App::Data {

using Client::Tables::DbSphereMaster;

std::shared_ptr<SphereNode> SphereGraph::CreateNode(const std::int64_t& position,
                                                    std::shared_ptr<DbSphereMaster> contents, const Values&) {
  return std::make_shared<SphereNode>(std::move(contents), position);
}

std::string SphereGraph::Write() const {
  nlohmann::json nodes = nlohmann::json::array();
  for (const auto& node : *this) {
    nlohmann::json row = nlohmann::json::object();
    node->Contents()->WriteJson(row);
    nlohmann::json edges = nlohmann::json::array();
    for (const auto& edge : node->Edges())
      edges.push_back({{"end", edge->End()}, {"weight", edge->Weight()}, {"toParent", edge->ToParent()}});
    nodes.push_back({{"key", node->Position()}, {"row", std::move(row)}, {"edges", std::move(edges)}});
  }
  // The inner pair starts with a string, so the JSON library builds an object with the one member
  // "nodes", not an array.
  return nlohmann::json{{"nodes", std::move(nodes)}}.dump();
}

std::unique_ptr<SphereGraph> SphereGraph::Read(std::string_view json) {
  auto graph = std::make_unique<SphereGraph>();
  try {
    const auto parsed = nlohmann::json::parse(json);
    const auto& nodes = parsed.at("nodes");
    // Every node first, so that an edge's end can be checked.
    for (const auto& item : nodes) {
      auto row = Client::DbRow::CreateForReading<DbSphereMaster>();
      row->ReadJson(item.at("row"));
      row->OnDeserialization();
      const auto key = item.at("key").get<std::int64_t>();
      if (row->RowID() != key)
        throw Platform::FormatException(Platform::Format("Sphere {0} holds row {1}.", key, row->RowID()));
      if (!graph->AddNode(key, std::move(row)))
        throw Platform::FormatException(Platform::Format("Sphere {0} appears twice.", key));
    }
    for (const auto& item : nodes) {
      // The first pass added every key, so this lookup finds its node.
      const auto node = (*graph)[item.at("key").get<std::int64_t>()];
      for (const auto& edge : item.at("edges")) {
        const auto end = edge.at("end").get<std::int64_t>();
        std::shared_ptr<SphereNode> endNode;
        if (!graph->TryGetNode(end, endNode))
          throw Platform::FormatException(
              Platform::Format("Sphere {0} links to the missing sphere {1}.", node->Position(), end));
        // Pushed directly, not through AddEdge, whose default mirroring would append the end to
        // the row's lists, which came with the row's own JSON.
        node->Edges().push_back(
            std::make_shared<SphereEdge>(end, edge.at("toParent").get<bool>(), edge.at("weight").get<float>()));
      }
    }
  } catch (const nlohmann::json::exception& e) {
    // Syntax errors, missing members and wrong value types from the JSON library all become
    // FormatException; the ones thrown above pass through unchanged.
    throw Platform::FormatException(e.what());
  }
  // Must follow the edge pass: only edges already present get a weight handler.
  for (const auto& node : *graph) node->OnDeserialization();
  return graph;
}

}  // namespace Kelvora::App::Data
