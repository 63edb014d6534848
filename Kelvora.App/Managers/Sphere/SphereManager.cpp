/*
 * Loads the spheres into a graph, from the saved file combined with changed rows or from a full
 * search, and answers colour, parent, child and primary-sphere queries from it. UpdateCaches fills
 * the graph first, then sorts the primary spheres, then attaches icons to the nodes, and only at
 * the end sets the flag that sends off-thread saves to the main thread. The queries share that
 * graph and the primary list, both empty until a load has run. A change to a loaded row travels
 * through its subscription to SaveSpheres, which writes the graph out again.
 */
#include "Kelvora.App/Managers/Sphere/SphereManager.h"

#include <algorithm>
#include <any>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "Kelvora.App/Managers/IPhotoManager.h"
#include "Kelvora.App/Shell/FileUtils.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.Client/DbList.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/RowType.h"
#include "Kelvora.Client/Tables/DbMemberPhotos.h"
#include "Kelvora.Client/Tables/DbSphereCategories.h"
#include "Platform/Async/Async.h"
#include "Platform/Async/MainThread.h"
#include "Platform/Async/MainThreadQueue.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"

namespace Kelvora::App {

namespace {

using Client::Tables::DbSphereMaster;
using Data::SphereGraph;
using Data::SphereNode;
using Platform::ReleaseContext;

bool IsPrimary(const DbSphereMaster& row) {
  return row.SphereCategory() == static_cast<std::int32_t>(Client::Tables::DbSphereCategories::Keys::Primary);
}

// Compares the two rows as their row type writes them, so a difference in any written column makes
// them unequal.
bool SameRow(const DbSphereMaster& a, const DbSphereMaster& b) {
  const auto& type = Client::RowType::Of<DbSphereMaster>();
  return type.WriteText(a) == type.WriteText(b);
}

}  // namespace

AppManager::SphereManager::SphereManager(std::shared_ptr<IRowCacheLoader> caches)
    : caches_(std::move(caches)), graph_(std::make_shared<SphereGraph>()) {
  // The member is tested because the parameter has already been moved from.
  if (!caches_) throw Platform::ArgumentNullException("caches");
}

AppManager::SphereManager::~SphereManager() = default;

Platform::Task<> AppManager::SphereManager::UpdateCaches() {
  // The local copy keeps the manager alive while the awaits below are suspended.
  const auto self = shared_from_this();
  const auto caches = caches_;
  const auto client = caches->Client();
  // A reload after an outage starts over from the file.
  started_ = false;
  // Dropped before the reload, so that changes to rows of the previous load no longer trigger
  // saves through this manager.
  subscriptions_.clear();
  primarySpheres_.clear();

  std::unique_ptr<SphereGraph> read;
  const bool fromFile = FileUtils::ReadFile(Settings::SphereFile(), SphereGraph::FileType, "SphereGraph",
                                            [&read](std::string_view json) { read = SphereGraph::Read(json); });
  if (fromFile) {
    auto changedRows = co_await ReleaseContext(caches->GetNew<DbSphereMaster>(nullptr, false));
    std::map<std::int64_t, SpherePtr> changed;
    for (auto& row : changedRows) {
      // The fetch overlaps the previous start's second, so it may bring rows the file holds
      // unchanged: those are no change.
      std::shared_ptr<SphereNode> stored;
      // For example, if row 7 is fetched and the file's row 7 writes the same text, it is skipped;
      // if that was the only fetched row, the file's graph is used without a rebuild.
      if (read->TryGetNode(row->RowID(), stored) && SameRow(*stored->Contents(), *row)) continue;
      // The map holds one row per id: of two fetched rows with the same id, the first stays.
      changed.emplace(row->RowID(), std::move(row));
    }
    if (changed.empty()) {
      graph_ = std::move(read);
      // The edges come from the file as read, so CreateGraph and its save are not needed;
      // subscriptions and primary spheres still have to be set up here.
      for (const auto& node : *graph_) {
        client->Register(node->Contents());
        Subscribe(node->Contents());
        if (IsPrimary(*node->Contents())) primarySpheres_.push_back(node->Contents());
      }
    } else {
      // The changed rows replace their stored copies; only the copies kept are registered.
      SphereList rows;
      // Changed rows go in first, in id order, followed by the unchanged ones from the file.
      for (const auto& [id, row] : changed) rows.push_back(row);
      for (const auto& node : *read) {
        if (changed.contains(node->Position())) continue;
        client->Register(node->Contents());
        rows.push_back(node->Contents());
      }
      // CreateGraph clears this graph before refilling it; the rows survive because the list
      // shares ownership of them.
      graph_ = std::move(read);
      CreateGraph(rows);
    }
  } else {
    graph_ = std::make_shared<SphereGraph>();
    const auto rows = co_await ReleaseContext(client->SearchRows<DbSphereMaster>(nullptr, false));
    CreateGraph(rows);
  }
  // A rebuild collects primary spheres in the order of its rows, changed ones first, so they are
  // put in id order here. IndexOf and ElementAt depend on this order.
  std::stable_sort(primarySpheres_.begin(), primarySpheres_.end(),
                   [](const SpherePtr& a, const SpherePtr& b) { return a->RowID() < b->RowID(); });
  // Icons are stored on the nodes, so this must follow the last step that replaces or clears the
  // graph.
  co_await ReleaseContext(AttachIcons());
  started_ = true;
}

Platform::Task<> AppManager::SphereManager::AttachIcons() {
  const auto self = shared_from_this();
  const auto systemImages = AppManager::HasPhotos() ? AppManager::Photos()->SystemImages() : nullptr;
  if (!systemImages) {
    Platform::Log::Warning("Sphere icons are not attached: the photo manager has not loaded the system images.");
    co_return;
  }
  const auto active = co_await ReleaseContext(systemImages->TypedGetActive());
  for (const auto& photo : active) {
    if (photo->PhotoAlbum() != Settings::SpherePhotosAlbum) continue;
    for (const auto sphereID : photo->SphereList()->Snapshot()) {
      std::shared_ptr<SphereNode> node;
      if (graph_->TryGetNode(sphereID, node)) {
        node->SetIconData(photo);
      } else {
        Platform::Log::Warning(Platform::Format("Sphere icon photo {0} names sphere {1}, which the sphere graph lacks.",
                                                photo->RowID(), sphereID));
      }
    }
  }
}

// The callback holds the manager weakly: the manager owns the token, and a change arriving after
// it is gone does nothing.
void AppManager::SphereManager::Subscribe(const SpherePtr& row) {
  std::weak_ptr<SphereManager> weak = weak_from_this();
  subscriptions_.push_back(
      row->OnChanged().Subscribe([weak = std::move(weak)](Client::DbRow&, const Client::ColumnInfo&,
                                                          const Client::ColumnValue&, const Client::ColumnValue&) {
        if (const auto self = weak.lock()) self->SaveSpheres();
      }));
}

// Works in two passes: all nodes are added before any edge, since an edge needs both ends in the
// graph. The argument must not be the list PrimarySpheres returns, which is emptied before the
// rows are read.
void AppManager::SphereManager::CreateGraph(const SphereList& sphereData) {
  subscriptions_.clear();
  graph_->Clear();
  primarySpheres_.clear();
  for (const auto& row : sphereData) {
    if (!row) throw Platform::ArgumentNullException("sphereData");
    // A repeated id is skipped before subscribing, so one row change does not raise two saves and
    // a primary sphere is not listed twice.
    if (!graph_->AddNode(row->RowID(), row)) continue;
    Subscribe(row);
    if (IsPrimary(*row)) primarySpheres_.push_back(row);
  }
  for (const auto& node : *graph_) {
    const auto& row = *node->Contents();
    const auto from = node->Position();
    // The lists hold these edges already: not mirrored. Ends the graph lacks add nothing.
    for (const auto parent : row.ParentSphereList()->Snapshot())
      (void)graph_->AddDirectedEdge(from, parent, {std::any(true), std::any(false)});
    const auto children = row.ChildSphereList()->Snapshot();
    const auto weights = row.ChildSphereWeightList()->Snapshot();
    // Weights are matched to children by position: children 5 and 9 with the single weight 0.5
    // give edges weighing 0.5 and 1.
    for (std::size_t i = 0; i < children.size(); ++i) {
      const float weight = i < weights.size() ? weights[i] : 1.F;
      (void)graph_->AddDirectedEdge(from, children[i], {std::any(false), std::any(false), std::any(weight)});
    }
  }
  SaveSpheres();
}

void AppManager::SphereManager::SaveSpheres() {
  // During loading the flag is still false, so the save runs at once on whichever thread the
  // loader has reached.
  if (started_ && !Platform::MainThread::IsCurrent()) {
    // One pending save writes every change made before it runs.
    if (savePosted_.exchange(true)) return;
    // The queued call does not keep the manager alive; if it is destroyed first, the save is
    // dropped.
    Platform::MainThreadQueue::Instance().Post([weak = weak_from_this()] {
      const auto self = weak.lock();
      if (!self) return;
      // Cleared before writing, so that a change raised off the main thread during the write
      // queues another save instead of being lost.
      self->savePosted_ = false;
      self->SaveSpheres();
    });
    return;
  }
  std::lock_guard lock(saveMutex_);
  // Holds the graph being written even if a reload replaces the member meanwhile.
  const auto graph = graph_;
  (void)FileUtils::WriteFile(Settings::SphereFile(), SphereGraph::FileType, [&graph] { return graph->Write(); });
}

AppManager::SphereManager::SpherePtr AppManager::SphereManager::Item(std::int64_t sphereID) const {
  return (*graph_)[sphereID]->Contents();
}

std::shared_ptr<SphereNode> AppManager::SphereManager::GetNode(std::int64_t sphereID) const {
  return (*graph_)[sphereID];
}

// Finds the colour by walking upwards and stores it on every node passed, so later calls return at
// once without reading the row's text again. If sphere 42 and its parent 7 have none but 7's
// parent 3 has red, then 42, 7 and 3 all end up red.
Platform::Color AppManager::SphereManager::GetColor(std::int64_t sphereID) {
  auto node = (*graph_)[sphereID];
  if (node->Color()) return *node->Color();
  // Up the first active parents until a coloured sphere; a parent cycle ends the walk.
  std::vector<std::shared_ptr<SphereNode>> path;
  std::set<std::int64_t> visited;
  // The insert fails on a node already seen: with 1 and 2 as each other's parents, the walk stops
  // after both, and without a colour both become white.
  while (node && visited.insert(node->Position()).second) {
    path.push_back(node);
    if (!node->Color()) {
      Platform::Color parsed;
      const auto& text = node->Contents()->Color();
      if (text && Platform::Color::TryParseHtmlString(*text, parsed)) node->SetColor(parsed);
    }
    if (node->Color()) break;
    std::shared_ptr<SphereNode> next;
    // Only one parent is followed, the first active one in edge order; parents that are inactive
    // or not in the graph are passed over.
    for (const auto& edge : node->Edges()) {
      std::shared_ptr<SphereNode> parent;
      if (edge->ToParent() && graph_->TryGetNode(edge->End(), parent) && parent->Contents()->IsActive()) {
        next = std::move(parent);
        break;
      }
    }
    node = std::move(next);
  }
  // The path has at least the starting node; its last entry is either the coloured node or the
  // point where the walk ran out of parents.
  const auto& top = path.back();
  if (!top->Color()) top->SetColor(Platform::Color::White());
  const auto result = *top->Color();
  for (const auto& walked : path) walked->SetColor(result);
  return result;
}

AppManager::SphereManager::SphereList AppManager::SphereManager::GetParentSpheres(std::int64_t sphereID) const {
  return GetAttachedSpheres(sphereID, true);
}

AppManager::SphereManager::SphereList AppManager::SphereManager::GetChildSpheres(std::int64_t sphereID) const {
  return GetAttachedSpheres(sphereID, false);
}

AppManager::SphereManager::SphereList AppManager::SphereManager::GetAttachedSpheres(std::int64_t sphereID,
                                                                                    bool parents) const {
  SphereList attached;
  std::shared_ptr<SphereNode> node;
  if (!graph_->TryGetNode(sphereID, node)) return attached;
  for (const auto& edge : node->Edges()) {
    std::shared_ptr<SphereNode> end;
    // One edge list serves both directions, so the flag picks parent or child edges.
    if (edge->ToParent() != parents || !graph_->TryGetNode(edge->End(), end)) continue;
    if (end->Contents()->IsActive()) attached.push_back(end->Contents());
  }
  std::stable_sort(attached.begin(), attached.end(), [](const SpherePtr& a, const SpherePtr& b) {
    if (a->SphereCategory() != b->SphereCategory()) return a->SphereCategory() < b->SphereCategory();
    // A sphere without a name sorts as an empty one, ahead of named spheres in its category.
    return a->Name().value_or("") < b->Name().value_or("");
  });
  return attached;
}

// Gives the position among the primary spheres only: a sphere that is in the graph but not primary
// also yields -1.
int AppManager::SphereManager::IndexOf(std::int64_t sphereID) const {
  for (std::size_t i = 0; i < primarySpheres_.size(); ++i)
    if (primarySpheres_[i]->RowID() == sphereID) return static_cast<int>(i);
  return -1;
}

// Takes positions as IndexOf returns them; its -1 for "not found" throws here, so check it first.
AppManager::SphereManager::SpherePtr AppManager::SphereManager::ElementAt(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= primarySpheres_.size())
    throw Platform::ArgumentOutOfRangeException(
        "index", "Index was out of range. Must be non-negative and less than the size of the collection.",
        std::to_string(index));
  return primarySpheres_[static_cast<std::size_t>(index)];
}

}  // namespace Kelvora::App
