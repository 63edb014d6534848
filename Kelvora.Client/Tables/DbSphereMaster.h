// DbSphereMaster: one row of table "sm2", a sphere (an interest circle or organisation) and its
// place in the sphere graph: parent spheres, child spheres with one weight each, and interests
// with weights. Each row is the contents of one node of the sphere graph. The columns, their
// setters, the six array columns (empty lists write NULL), the tuple and the JSON form come from
// the generated base (schema.json).
//
//   auto sphere = DbRow::Create<DbSphereMaster>(DbStatusMasterKeys::Active);   // name "" and short desc ""
//   sphere->SetName("Gardening");
//   sphere->ChildSphereList()->Add(42);  sphere->ChildSphereWeightList()->Add(0.5f);   // kept in step
//   memberSphere->SetSphereID(DbSphereMaster::None);   // -1: no sphere
//
// Rows are held as std::shared_ptr. Not locked: setters raise their events on the calling thread.
#pragma once

#include <cstdint>

#include "Kelvora.Client/Tables/Generated/DbSphereMasterBase.h"
#include "TovixTools/Graphs/Core/IGraphNodeContents.h"

namespace Kelvora::Client::Tables {

class DbSphereMaster final : public DbSphereMasterBase, public TovixTools::Graphs::Core::IGraphNodeContents {
 public:
  // The sphere id that stands for no sphere.
  static constexpr std::int64_t None = -1;

  explicit DbSphereMaster(Passkey key) : DbSphereMasterBase(key) {}

  // Does nothing: clearing the sphere graph leaves the rows intact in the client's caches.
  void Destroy() override {}
};

}  // namespace Kelvora::Client::Tables
