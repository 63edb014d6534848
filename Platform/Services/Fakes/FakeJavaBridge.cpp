/*
 * Objects made by the bridge share its State, so a call on any of them lands in one list and is
 * answered by the responder registered for its method name. One mutex guards that state.
 */
#include "Platform/Services/Fakes/FakeJavaBridge.h"

#include <utility>

namespace Platform {
namespace {

class FakeJavaObject final : public JavaObject {
 public:
  FakeJavaObject(std::string className, std::shared_ptr<FakeJavaBridge::State> state)
      : className_(std::move(className)), state_(std::move(state)) {}

  [[nodiscard]] const std::string& ClassName() const override { return className_; }

  void Call(const std::string& method, std::vector<JavaValue> args) override {
    JavaCall call{className_, method, std::move(args)};
    // Copied under the lock but run after it is released, so a responder can use the bridge or its
    // objects again without deadlocking on the mutex.
    FakeJavaBridge::Responder responder;
    {
      std::lock_guard lock(state_->mutex);
      state_->calls.push_back(call);
      if (auto it = state_->responders.find(method); it != state_->responders.end()) responder = it->second;
    }
    if (responder) responder(call);
  }

 private:
  std::string className_;
  // Shared ownership keeps the state valid for an object that outlives the bridge.
  std::shared_ptr<FakeJavaBridge::State> state_;
};

}  // namespace

std::shared_ptr<JavaObject> FakeJavaBridge::CreateObject(const std::string& className) {
  {
    std::lock_guard lock(state_->mutex);
    state_->created.push_back(className);
  }
  return std::make_shared<FakeJavaObject>(className, state_);
}

void FakeJavaBridge::OnCall(std::string method, Responder responder) {
  std::lock_guard lock(state_->mutex);
  // A later responder for the same method replaces the earlier one.
  state_->responders[std::move(method)] = std::move(responder);
}

std::vector<std::string> FakeJavaBridge::CreatedClasses() const {
  std::lock_guard lock(state_->mutex);
  return state_->created;
}

std::vector<JavaCall> FakeJavaBridge::Calls() const {
  std::lock_guard lock(state_->mutex);
  return state_->calls;
}

}  // namespace Platform
