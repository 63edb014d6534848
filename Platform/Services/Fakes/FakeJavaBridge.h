// FakeJavaBridge: records the Java objects made and the methods called on them, and runs a
// scripted responder per method name, which usually answers through MessageReceivers the way
// the plug-in would.
//
//   bridge.OnCall("showPicker", [&](const Platform::JavaCall& call) {
//     receivers.Send(std::get<std::string>(call.args[3]), "ItemPicked", "1735689600");
//   });
//   ...
//   EXPECT_EQ(bridge.Calls().at(0).method, "showPicker");
//
// Thread rule: any thread; responders run inside JavaObject::Call on the calling thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Services/JavaBridge.h"

namespace Platform {

struct JavaCall {
  std::string className;
  std::string method;
  std::vector<JavaValue> args;
};

class FakeJavaBridge final : public JavaBridge {
 public:
  using Responder = std::function<void(const JavaCall& call)>;

  [[nodiscard]] std::shared_ptr<JavaObject> CreateObject(const std::string& className) override;

  // --- for tests ---
  // Runs `responder` for every later call of `method` on any object of this bridge.
  void OnCall(std::string method, Responder responder);
  [[nodiscard]] std::vector<std::string> CreatedClasses() const;
  [[nodiscard]] std::vector<JavaCall> Calls() const;

  struct State {
    mutable std::mutex mutex;
    std::vector<std::string> created;
    std::vector<JavaCall> calls;
    std::map<std::string, Responder> responders;
  };

 private:
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace Platform
