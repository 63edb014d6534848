// JavaBridge: creates objects of Java classes on Android and calls their methods. Answers
// come back as messages to receivers named by object (MessageReceivers).
//
//   auto picker = bridge->CreateObject("org.example.picker.NativePicker");
//   picker->Call("showPicker", {std::int32_t{1}, std::vector<std::string>{}, std::int64_t{seconds},
//                               std::string("NativePicker")});
//
// Arguments keep their Java kinds: int (std::int32_t), long (std::int64_t), boolean, double,
// String and String[].
// Thread rule: main thread only. Ownership: the bridge is held by the ServiceLocator; a
// JavaObject by whoever created it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace Platform {

using JavaValue = std::variant<bool, std::int32_t, std::int64_t, double, std::string, std::vector<std::string>>;

class JavaObject {
 public:
  virtual ~JavaObject() = default;
  [[nodiscard]] virtual const std::string& ClassName() const = 0;
  // Calls a method that returns nothing.
  virtual void Call(const std::string& method, std::vector<JavaValue> args) = 0;
};

class JavaBridge {
 public:
  virtual ~JavaBridge() = default;
  // A new object of `className`, made with its constructor without arguments.
  [[nodiscard]] virtual std::shared_ptr<JavaObject> CreateObject(const std::string& className) = 0;
};

}  // namespace Platform
