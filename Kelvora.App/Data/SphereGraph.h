// SphereGraph: every sphere of the service as one directed graph: a SphereNode per sphere row,
// keyed by the row's id, with its parent and child edges (SphereNode).
//
//   SphereGraph graph;
//   graph.AddNode(sphere->RowID(), sphere);
//   graph.AddDirectedEdge(5, 7, {std::any(false), std::any(false), std::any(0.5F)});
//   std::string text = graph.Write();                 // keys, rows with all columns, edges in order
//   auto read = SphereGraph::Read(text);              // the same graph; rows not yet registered
//
// Thread rule: no lock; one thread at a time (the loader, then the main thread).
// Ownership: the graph shares its nodes with whoever looks them up.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Kelvora.App/Data/SphereEdge.h"
#include "Kelvora.App/Data/SphereNode.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "TovixTools/Graphs/Core/GraphBase.h"

namespace Kelvora::App::Data {

class SphereGraph final
    : public TovixTools::Graphs::Core::GraphBase<std::int64_t, Client::Tables::DbSphereMaster, SphereNode, SphereEdge> {
 public:
  using Values = TovixTools::Graphs::Core::GraphValues;

  // The file's type name.
  static constexpr std::string_view FileType = "SphereGraph";

  // {"nodes":[{"key":5,"row":{...},"edges":[{"end":7,"weight":0.5,"toParent":false}, ...]}, ...]}
  // in node order, edges in order.
  [[nodiscard]] std::string Write() const;
  // The graph of a text that Write made, each node's OnDeserialization run. Throws
  // FormatException for any other text (a key that is not its row's id, an edge to a missing key).
  [[nodiscard]] static std::unique_ptr<SphereGraph> Read(std::string_view json);

 protected:
  // A SphereNode for the row at the position; `values` are not read.
  [[nodiscard]] std::shared_ptr<SphereNode> CreateNode(const std::int64_t& position,
                                                       std::shared_ptr<Client::Tables::DbSphereMaster> contents,
                                                       const Values& values) override;
};

}  // namespace Kelvora::App::Data
