// ISphereManager: what the shell, the screens, the widgets, the domain operations and the e-mail manager call of
// the sphere manager (the sphere graph); the manager implements it and AppManager holds it in its slot. Tests plug
// a fake into the slot. Thread rule: the loader fills it during start-up; afterwards every operation runs on the
// main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/Engine/UI/Color.h"

namespace Kelvora::Client::Tables {
class DbSphereMaster;
}  // namespace Kelvora::Client::Tables

namespace Kelvora::App {

namespace Data {
class SphereGraph;
class SphereNode;
}  // namespace Data

class ISphereManager {
 public:
  using SpherePtr = std::shared_ptr<Client::Tables::DbSphereMaster>;
  using SphereList = std::vector<SpherePtr>;

  virtual ~ISphereManager() = default;

  // The sphere row of the graph's node with that id; KeyNotFoundException for an id without a node.
  [[nodiscard]] virtual SpherePtr Item(std::int64_t sphereID) const = 0;
  // The node itself (its edges and icon); KeyNotFoundException for an id without a node.
  [[nodiscard]] virtual std::shared_ptr<Data::SphereNode> GetNode(std::int64_t sphereID) const = 0;
  // The graph itself, for the sphere editor (every change of a row it holds is saved).
  [[nodiscard]] virtual std::shared_ptr<Data::SphereGraph> GetGraph() const = 0;
  // The colour of the nearest coloured active ancestor (the sphere itself first), white when none
  // has one; cached on every sphere of the walk. KeyNotFoundException for an id without a node.
  [[nodiscard]] virtual Platform::Color GetColor(std::int64_t sphereID) = 0;
  // The active parents or children, by category, then by name; empty for an id without a node.
  [[nodiscard]] virtual SphereList GetParentSpheres(std::int64_t sphereID) const = 0;
  [[nodiscard]] virtual SphereList GetChildSpheres(std::int64_t sphereID) const = 0;
  // The primary spheres by ascending id: a sphere's position among them (-1 when it is not one),
  // the sphere at a position (ArgumentOutOfRangeException outside the list), and all of them.
  [[nodiscard]] virtual int IndexOf(std::int64_t sphereID) const = 0;
  [[nodiscard]] virtual SpherePtr ElementAt(int index) const = 0;
  [[nodiscard]] virtual const SphereList& PrimarySpheres() const = 0;

 protected:
  ISphereManager() = default;
  ISphereManager(const ISphereManager&) = delete;
  ISphereManager& operator=(const ISphereManager&) = delete;
};

}  // namespace Kelvora::App
