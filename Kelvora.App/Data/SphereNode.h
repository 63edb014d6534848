// SphereNode: one sphere of the sphere graph: its row (Contents, keyed by the row's id), its
// parent and child edges in order, its icon photo and its cached colour.
//
//   graph.AddDirectedEdge(5, 7, {std::any(false)});               // child edge, weight 1, mirrored
//   graph.AddDirectedEdge(5, 3, {std::any(true), std::any(false)});  // parent edge, not mirrored
//   node->RemoveEdge(7);                                          // every edge to 7, and its list entries
//   auto icon = co_await node->GetIcon();                         // null without an icon photo
//
// Edge values, by position: 0 (bool, required) the edge goes to a parent; 1 (bool, default
// true) mirror the new edge into the row's ParentSphereList, or ChildSphereList and
// ChildSphereWeightList; 2 (float, default 1) the weight. A child edge's weight changes are
// written into ChildSphereWeightList at the position of its end in ChildSphereList (sent at once
// for a registered row).
// Thread rule: as the graph (main thread after start-up); GetIcon and SetIcon on the main thread.
// Ownership: the graph shares its nodes; a node shares its row, its edges and its icon photo.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "Kelvora.App/Data/SphereEdge.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Platform/Async/Task.h"
#include "Platform/Engine/UI/Color.h"
#include "TovixTools/Graphs/Core/NodeBase.h"

namespace Platform {
class Sprite;
}  // namespace Platform

namespace Kelvora::Client::Tables {
class DbMemberPhotos;
}  // namespace Kelvora::Client::Tables

namespace Kelvora::App::Data {

class SphereNode final
    : public TovixTools::Graphs::Core::NodeBase<std::int64_t, Client::Tables::DbSphereMaster, SphereEdge> {
 public:
  using Values = TovixTools::Graphs::Core::GraphValues;

  SphereNode(std::shared_ptr<Client::Tables::DbSphereMaster> contents, std::int64_t position)
      : NodeBase(std::move(contents), position) {}

  // The base's edge, then the weight handler (child edges) and, unless element 1 says not to,
  // the new end in the row's lists. Nothing more happens when no edge was added (a duplicate
  // refused).
  void AddEdge(const std::int64_t& toNode, bool allowDuplicates, const Values& values) override;
  // Every edge to toNode, walking from the last to the first; then, in that order, each one's
  // entry in the row's lists (the first position of toNode). Ids the lists lack are skipped.
  void RemoveEdge(std::int64_t toNode);
  // After the graph file was read: the weight handler on every child edge.
  void OnDeserialization();

  [[nodiscard]] const std::shared_ptr<Client::Tables::DbMemberPhotos>& IconData() const noexcept {
    return icon_->photo;
  }
  void SetIconData(std::shared_ptr<Client::Tables::DbMemberPhotos> photoData) { icon_->photo = std::move(photoData); }
  // The icon through the photo manager (its PNG storage path); null without an icon photo. While
  // the icon photo's insert runs, its path is not known yet: the insert is awaited first (a
  // failed one leaves no icon: null).
  [[nodiscard]] Platform::Task<std::shared_ptr<Platform::Sprite>> GetIcon() const;
  // Stores a new icon image: without an icon photo a new active "Spheres" photo naming this
  // sphere is added to the system images (once, however often this is called), then the image is
  // saved as PNG under the photo's path (a second call replaces it). A failed insert of that
  // photo fails every call waiting for it and is forgotten, so the next call adds the photo anew.
  [[nodiscard]] Platform::Task<> SetIcon(std::shared_ptr<Platform::Sprite> icon);

  // The cached result of the sphere manager's GetColor.
  [[nodiscard]] const std::optional<Platform::Color>& Color() const noexcept { return color_; }
  void SetColor(std::optional<Platform::Color> value) { color_ = value; }

 protected:
  [[nodiscard]] std::shared_ptr<SphereEdge> CreateEdge(const std::int64_t& toNode, const Values& values) override;

 private:
  void AttachWeightHandler(SphereEdge& edge) const;

  // The icon photo and its insert, shared with the icon operations still running.
  struct IconSlot {
    std::shared_ptr<Client::Tables::DbMemberPhotos> photo;
    Platform::Task<> insert = Platform::Task<>::CompletedTask();
  };
  std::shared_ptr<IconSlot> icon_ = std::make_shared<IconSlot>();
  std::optional<Platform::Color> color_;
};

}  // namespace Kelvora::App::Data
