/*
 * Keeps a sphere's edges in step with the id and weight lists of its row, and manages its icon
 * photo. AddEdge and RemoveEdge change the edge list first and the row's lists second; later
 * weight changes reach the row through a handler on each child edge. GetIcon and SetIcon share one
 * icon slot and await its insert before they use the photo's path.
 */
#include "Kelvora.App/Data/SphereNode.h"

#include <any>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IPhotoManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/DbMemberPhotos.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Media/Sprite.h"

namespace Kelvora::App::Data {

namespace {

using Client::Tables::DbSphereMaster;

// A list too short for the index gives the fallback: {true} read at index 1 answers `fallback`. An
// element that is present but holds no bool throws.
bool Flag(const SphereNode::Values& values, std::size_t index, bool fallback) {
  if (values.size() <= index) return fallback;
  const auto* flag = std::any_cast<bool>(&values[index]);
  if (!flag) throw Platform::ArgumentException("A sphere edge's direction and mirror values are bools.", "values");
  return *flag;
}

// any_cast matches the exact type, so 0.5F and 0.5 are accepted, while an int such as std::any(1)
// throws.
float Weight(const SphereNode::Values& values) {
  if (values.size() < 3) return 1.F;
  if (const auto* weight = std::any_cast<float>(&values[2])) return *weight;
  if (const auto* weight = std::any_cast<double>(&values[2])) return static_cast<float>(*weight);
  throw Platform::ArgumentException("A sphere edge's weight is a number.", "values");
}

}  // namespace

std::shared_ptr<SphereEdge> SphereNode::CreateEdge(const std::int64_t& toNode, const Values& values) {
  if (values.empty()) throw Platform::ArgumentException("A sphere edge needs its direction.", "values");
  return std::make_shared<SphereEdge>(toNode, Flag(values, 0, false), Weight(values));
}

void SphereNode::AddEdge(const std::int64_t& toNode, bool allowDuplicates, const Values& values) {
  const auto before = Edges().size();
  NodeBase::AddEdge(toNode, allowDuplicates, values);
  // A refused duplicate adds nothing: the last edge is an older one, already finished.
  if (Edges().size() == before) return;
  // Relies on the base appending the new edge at the back.
  auto& edge = *Edges().back();
  if (!edge.ToParent()) AttachWeightHandler(edge);
  if (!Flag(values, 1, true)) return;
  const auto& row = *Contents();
  if (edge.ToParent()) {
    row.ParentSphereList()->Add(edge.End());
  } else {
    // The two child lists are parallel: a child 7 of weight 0.5 puts 7 and 0.5 at the same index,
    // so both grow together.
    row.ChildSphereList()->Add(edge.End());
    row.ChildSphereWeightList()->Add(edge.Weight());
  }
}

void SphereNode::RemoveEdge(std::int64_t toNode) {
  auto& edges = Edges();
  std::vector<std::shared_ptr<SphereEdge>> removed;
  // Walking backwards keeps the indexes still to be visited valid after an erase.
  for (auto i = edges.size(); i-- > 0;) {
    if (edges[i]->End() != toNode) continue;
    removed.push_back(edges[i]);
    edges.erase(edges.begin() + static_cast<std::ptrdiff_t>(i));
  }
  const auto& row = *Contents();
  // Each removed edge takes out one entry. With two child edges to 7, the list [7, 4, 7] becomes
  // [4, 7] and then [4].
  for (const auto& edge : removed) {
    if (edge->ToParent()) {
      const auto index = row.ParentSphereList()->IndexOf(toNode);
      if (index >= 0) row.ParentSphereList()->RemoveAt(index);
      continue;
    }
    const auto index = row.ChildSphereList()->IndexOf(toNode);
    if (index < 0) continue;
    row.ChildSphereList()->RemoveAt(index);
    // The weight list may be shorter than the id list; then there is no weight at this index to
    // remove.
    if (index < row.ChildSphereWeightList()->Count()) row.ChildSphereWeightList()->RemoveAt(index);
  }
}

// Run it once per node: every call subscribes a further handler to each child edge.
void SphereNode::OnDeserialization() {
  for (const auto& edge : Edges())
    if (!edge->ToParent()) AttachWeightHandler(*edge);
}

void SphereNode::AttachWeightHandler(SphereEdge& edge) const {
  // The handler lives as long as the edge's event; it holds the row weakly.
  std::weak_ptr<DbSphereMaster> weak = Contents();
  edge.OnWeightChanged()
      .Subscribe([weak = std::move(weak)](std::int64_t end, float weight) {
        const auto row = weak.lock();
        if (!row) return;
        // The position is looked up at each change, because removing an earlier child shifts the
        // later ones.
        const auto index = row->ChildSphereList()->IndexOf(end);
        if (index >= 0 && index < row->ChildSphereWeightList()->Count())
          row->ChildSphereWeightList()->Set(index, weight);
      })
      .Detach();
}

Platform::Task<std::shared_ptr<Platform::Sprite>> SphereNode::GetIcon() const {
  // The local copy keeps the slot alive across the awaits; nothing after the first one touches the
  // node.
  const auto slot = icon_;
  const auto photo = slot->photo;
  if (!photo) co_return nullptr;
  const auto insert = slot->insert;
  bool inserted = true;
  try {
    co_await insert;
  } catch (...) {
    inserted = false;  // SetIcon reports the failure; the photo has no path on the service
  }
  if (!inserted) co_return nullptr;
  co_return co_await AppManager::Photos()->GetPhoto(Extensions::GetPath(*photo, PhotoType::Png));
}

Platform::Task<> SphereNode::SetIcon(std::shared_ptr<Platform::Sprite> icon) {
  if (!icon) throw Platform::ArgumentNullException("icon");
  const auto photos = AppManager::Photos();
  const auto systemImages = photos->SystemImages();
  // Checked before the slot changes, so a call made too early leaves no photo behind.
  if (!systemImages) throw Platform::InvalidOperationException("The photo manager has not loaded the system images.");
  const auto slot = icon_;
  if (!slot->photo) {
    auto photo = Client::DbRow::Create<Client::Tables::DbMemberPhotos>(Client::DbStatusMasterKeys::Active);
    photo->SetPhotoAlbum(std::string(Settings::SpherePhotosAlbum));
    photo->SphereList()->Add(Position());
    slot->photo = photo;
    // A second call made before the insert ends waits for that insert instead of adding a row.
    slot->insert = systemImages->Add(photo);
  }
  // Copied because another call may reset or refill the slot while this one waits.
  const auto photo = slot->photo;
  const auto insert = slot->insert;
  std::exception_ptr failure;
  try {
    co_await insert;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // The row never reached the service: forgotten, so that the next call adds one again.
    if (slot->photo == photo) {
      // Cleared only while the slot still holds this photo. If two calls wait on one failed
      // insert, the first clears it; should a third call then store a new photo, the second leaves
      // that one alone.
      slot->photo = nullptr;
      // Without this reset, a photo given later through SetIconData would still be tied to the
      // failed insert.
      slot->insert = Platform::Task<>::CompletedTask();
    }
    std::rethrow_exception(failure);
  }
  co_await photos->SavePhoto(photo, std::move(icon), PhotoType::Png);
}

}  // namespace Kelvora::App::Data
