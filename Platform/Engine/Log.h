// Log: the engine's log with its log-message event.
//
//   Log::Info("Version changed, clearing saved files");
//   Log::Warning(Format("{0}: Component {1} not found", name, type));
//   Log::Exception(std::current_exception(), "Canvas/Header (Update of HeaderScript)");
//   Subscription s = Log::MessageReceived().Subscribe(
//       [](const std::string& text, const std::string& stackText, LogKind kind) { ... });
//
// Thread rule: any thread may log. The event is raised on the main thread only: a message
// logged there is delivered at once, one logged elsewhere is queued and delivered at the end
// of the next frame, in logging order. Before the engine records a main thread, messages are
// delivered on the logging thread.
// A handler that throws is reported on stderr; the other handlers still receive the message.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <thread>

#include "Platform/Core/EnumNames.h"
#include "Platform/Engine/GuardedEvent.h"

namespace Platform {

enum class LogKind { Info, Warning, Error, Exception, Assertion };
PLATFORM_ENUM_NAMES(LogKind, Info, Warning, Error, Exception, Assertion)

class Log final {
 public:
  using MessageEvent = GuardedEvent<const std::string&, const std::string&, LogKind>;

  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Assertion(std::string_view text);
  // Text "Kind: message" of the failure; the stack text names where it was caught.
  static void Exception(std::exception_ptr error, std::string_view where = {});
  static void Write(LogKind kind, std::string text, std::string stackText = {});

  // (text, stack text, kind), on the main thread.
  [[nodiscard]] static MessageEvent& MessageReceived();

  // Also write every message to stderr (on by default).
  static void SetEcho(bool echo);

  // --- used by the engine ---
  static void SetMainThread(std::thread::id id);
  // Delivers the messages queued by other threads; answers how many.
  static std::size_t DeliverQueued();
  [[nodiscard]] static bool HasQueued();
  static void DropQueued();
};

}  // namespace Platform
