// PausePhys2DObjScript: a pause script that also freezes the object's 2D rigid body: pausing
// saves its velocities, stops it and makes it kinematic; resuming gives the saved velocities
// back and the kinematic flag it had at Initialize.
//
//   class Ball final : public PausePhys2DObjScript {
//    protected:
//     void Awake() override { Initialize(std::nullopt); }
//     void NotPausedUpdate() override {}
//   };
//
// Only a real change of the pause state touches the body: pausing a paused object keeps the
// velocities saved when it was first paused, and resuming an object that is not paused leaves
// its body alone. An object without a 2D rigid body pauses through its components only.
// Thread rule: main thread only. Ownership: a component; the body is a reference.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "Platform/Engine/Rigidbody2D.h"
#include "TovixTools.Widgets/PauseObjScript.h"
#include "TovixTools.Widgets/internal/RigidBodyPause.h"

namespace TovixTools::Widgets {

class PausePhys2DObjScript : public PauseObjScript {
 public:
  [[nodiscard]] bool Paused() const override { return PauseObjScript::Paused(); }
  void SetPaused(bool paused) override;
  void Initialize(const std::optional<std::vector<ComponentType>>& pauseComponentTypes) override;

  [[nodiscard]] const std::shared_ptr<Platform::Rigidbody2D>& RBody() const noexcept { return rBody_; }
  void SetRBody(std::shared_ptr<Platform::Rigidbody2D> body) { rBody_ = std::move(body); }

 protected:
  void RemapReferences(const Platform::ReferenceMap& map) override {
    PauseObjScript::RemapReferences(map);
    map.Remap(rBody_);
  }
  PausePhys2DObjScript() = default;

 private:
  internal::RigidBodyPause<Platform::Rigidbody2D> pause_;
  std::shared_ptr<Platform::Rigidbody2D> rBody_;
};

}  // namespace TovixTools::Widgets
