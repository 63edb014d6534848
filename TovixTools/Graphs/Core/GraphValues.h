// GraphValues: the extra values that graph operations pass, unread, to the creation hooks
// of a deriving graph (CreateNode, CreateEdge), which give them meaning; a sphere graph,
// for instance, passes an edge's direction flag and weight.
//
//   graph.AddDirectedEdge(from, to, {std::any(true), std::any(0.5)});
//   bool outward = std::any_cast<bool>(values.at(0));   // inside CreateEdge
#pragma once

#include <any>
#include <vector>

namespace TovixTools::Graphs::Core {

using GraphValues = std::vector<std::any>;

}  // namespace TovixTools::Graphs::Core
