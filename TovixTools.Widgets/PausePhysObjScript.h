// PausePhysObjScript: a pause script that also freezes the object's 3D rigid body: pausing
// saves its velocities, stops it and makes it kinematic; resuming gives the saved velocities
// back and the kinematic flag it had at Initialize.
//
//   class Ball final : public PausePhysObjScript {
//    protected:
//     void Awake() override { Initialize(std::nullopt); }
//     void NotPausedUpdate() override {}
//   };
//
// Only a real change of the pause state touches the body: pausing a paused object keeps the
// velocities saved when it was first paused, and resuming an object that is not paused leaves
// its body alone. An object without a 3D rigid body pauses through its components only.
// Thread rule: main thread only. Ownership: a component; the body is a reference.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "Platform/Engine/Rigidbody.h"
#include "TovixTools.Widgets/PauseObjScript.h"
#include "TovixTools.Widgets/internal/RigidBodyPause.h"

namespace TovixTools::Widgets {

class PausePhysObjScript : public PauseObjScript {
 public:
  [[nodiscard]] bool Paused() const override { return PauseObjScript::Paused(); }
  void SetPaused(bool paused) override;
  void Initialize(const std::optional<std::vector<ComponentType>>& pauseComponentTypes) override;

  [[nodiscard]] const std::shared_ptr<Platform::Rigidbody>& RBody() const noexcept { return rBody_; }
  void SetRBody(std::shared_ptr<Platform::Rigidbody> body) { rBody_ = std::move(body); }

 protected:
  void RemapReferences(const Platform::ReferenceMap& map) override {
    PauseObjScript::RemapReferences(map);
    map.Remap(rBody_);
  }
  PausePhysObjScript() = default;

 private:
  internal::RigidBodyPause<Platform::Rigidbody> pause_;
  std::shared_ptr<Platform::Rigidbody> rBody_;
};

}  // namespace TovixTools::Widgets
