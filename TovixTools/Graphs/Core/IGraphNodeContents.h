// IGraphNodeContents: the payload of a graph node. The graph calls Destroy on the contents
// of every node when it is cleared.
//
// Thread rule: as the graph that holds it (one thread at a time).
#pragma once

namespace TovixTools::Graphs::Core {

class IGraphNodeContents {
 public:
  virtual ~IGraphNodeContents() = default;

  virtual void Destroy() = 0;

 protected:
  IGraphNodeContents() = default;
  IGraphNodeContents(const IGraphNodeContents&) = default;
  IGraphNodeContents& operator=(const IGraphNodeContents&) = default;
};

}  // namespace TovixTools::Graphs::Core
