// Test components that record their lifecycle as "<object>.<Hook>".
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Testing/EventRecorder.h"

namespace EngineTests {

class Probe : public Platform::Component {
 public:
  // The recorder is held by pointer and not owned, so it must outlive the probe. Update and
  // LateUpdate are recorded only on request, which keeps lists of lifecycle events free of an
  // entry per frame.
  explicit Probe(Platform::Testing::EventRecorder& events, bool recordFrames = false)
      : events_(&events), recordFrames_(recordFrames) {}

  std::function<void()> onAwake, onStart, onUpdate, onDestroy;

 protected:
  void Awake() override { Note("Awake", onAwake); }
  void OnEnable() override { Note("OnEnable", nullptr); }
  void Start() override { Note("Start", onStart); }
  void Update() override {
    if (recordFrames_) Note("Update", nullptr);
    // Runs whether or not frames are recorded, so a test can act during an update without adding
    // events.
    if (onUpdate) onUpdate();
  }
  void LateUpdate() override {
    if (recordFrames_) Note("LateUpdate", nullptr);
  }
  void OnDisable() override { Note("OnDisable", nullptr); }
  void OnDestroy() override { Note("OnDestroy", onDestroy); }

  // Records before calling the callback, so whatever the callback records or triggers comes after
  // its own hook in the list. An empty callback, or the null passed by some hooks, is skipped.
  void Note(const char* hook, const std::function<void()>& then) {
    events_->Record(Name() + "." + hook);
    if (then) then();
  }

 private:
  Platform::Testing::EventRecorder* events_;
  bool recordFrames_;
};

// Adds a recording object (and its probe) under parent, or at the root.
inline std::shared_ptr<Probe> AddProbe(Platform::Testing::EventRecorder& events, std::string name,
                                       const std::shared_ptr<Platform::GameObject>& parent = nullptr,
                                       bool recordFrames = false) {
  return Platform::GameObject::Create(std::move(name), parent)->AddComponent<Probe>(events, recordFrames);
}

}  // namespace EngineTests
