// AppManager::SphereManager: the sphere graph of the whole service, kept in the graph file
// between runs and refreshed from the rows changed since the previous start; the sphere icons
// from the system images; colours, parents, children and the primary spheres for the screens.
//
//   auto manager = std::make_shared<AppManager::SphereManager>(caches);  // the composition root
//   co_await manager->UpdateCaches();                          // start-up, after the photo manager
//   auto sphere = AppManager::Spheres()->Item(42);             // KeyNotFoundException when unknown
//   Platform::Color tint = AppManager::Spheres()->GetColor(42);
//   for (const auto& child : AppManager::Spheres()->GetChildSpheres(42)) ...
//   for (const auto& primary : *manager) ...                   // the primary spheres by id
//
// Loading: with a readable graph file (Settings::SphereFile) only the sphere rows changed since
// the previous start are fetched (inactive ones too; the fetch overlaps the previous start's
// second, and a fetched row equal to the file's copy is no change); none changed, the file's
// rows are registered with the client and kept as they are; otherwise the changed rows replace
// their stored copies and the graph is rebuilt and saved. Without a file every sphere row is fetched
// and the graph built and saved. Icons are the active "Spheres" photos of the system images (a
// later photo naming a sphere replaces an earlier one; a sphere the graph lacks is skipped with
// a warning; without a photo manager no icons are attached, with a warning).
// Saving: the whole graph after every rebuild and after every change of a sphere row the graph
// holds (each row subscribed once through a token, dropped at the next rebuild). Saves are
// serialised and replace the file through a temporary file; after start-up one raised off the
// main thread is handed to the main thread, where the graph lives.
// The photo manager is read from its slot while loading (its system images carry the icons);
// the cache loader (and through it the client) is given at construction.
// Thread rule: the loader may continue on worker threads; after start-up, main thread only.
// Ownership: held by the AppManager slot for the life of the app.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "Kelvora.App/Data/SphereGraph.h"
#include "Kelvora.App/Managers/IRowCacheLoader.h"
#include "Kelvora.App/Managers/ISphereManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/Event.h"

namespace Kelvora::App {

class AppManager::SphereManager final : public ISphereManager, public std::enable_shared_from_this<SphereManager> {
 public:
  // An empty graph; a null loader throws ArgumentNullException("caches").
  explicit SphereManager(std::shared_ptr<IRowCacheLoader> caches);
  ~SphereManager() override;

  // The start-up step: loads or rebuilds the graph (see the banner); a retry after an outage
  // starts over from the file. A failed search fails it.
  [[nodiscard]] Platform::Task<> UpdateCaches();

  [[nodiscard]] SpherePtr Item(std::int64_t sphereID) const override;
  [[nodiscard]] std::shared_ptr<Data::SphereNode> GetNode(std::int64_t sphereID) const override;
  // The graph itself (the sphere editor works on it).
  [[nodiscard]] std::shared_ptr<Data::SphereGraph> GetGraph() const override { return graph_; }
  [[nodiscard]] Platform::Color GetColor(std::int64_t sphereID) override;
  [[nodiscard]] SphereList GetParentSpheres(std::int64_t sphereID) const override;
  [[nodiscard]] SphereList GetChildSpheres(std::int64_t sphereID) const override;
  // The end rows of the node's parent (or child) edges that are active, ordered by category,
  // then by name (stable); empty for an id without a node.
  [[nodiscard]] SphereList GetAttachedSpheres(std::int64_t sphereID, bool parents) const;
  [[nodiscard]] int IndexOf(std::int64_t sphereID) const override;
  [[nodiscard]] SpherePtr ElementAt(int index) const override;
  [[nodiscard]] const SphereList& PrimarySpheres() const override { return primarySpheres_; }
  [[nodiscard]] auto begin() const { return primarySpheres_.begin(); }
  [[nodiscard]] auto end() const { return primarySpheres_.end(); }

  // Rebuilds the graph from the rows in order (a key given twice keeps its first row): a node
  // and a save subscription per row, the primary spheres collected, then each row's parent and
  // child edges from its lists without mirroring (ends the graph lacks skipped; a missing weight
  // counts as 1), then SaveSpheres.
  void CreateGraph(const SphereList& sphereData);
  // Writes the whole graph to Settings::SphereFile (see the banner for threads).
  void SaveSpheres();

 private:
  void Subscribe(const SpherePtr& row);
  [[nodiscard]] Platform::Task<> AttachIcons();

  std::shared_ptr<IRowCacheLoader> caches_;
  std::shared_ptr<Data::SphereGraph> graph_;
  SphereList primarySpheres_;
  std::vector<Platform::Subscription> subscriptions_;  // one per row of the graph
  std::mutex saveMutex_;
  std::atomic<bool> started_{false};
  std::atomic<bool> savePosted_{false};
};

}  // namespace Kelvora::App
