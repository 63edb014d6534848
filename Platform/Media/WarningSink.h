// WarningSink: where the media and service stand-ins send their warnings (an undecodable
// image, a message for a receiver that does not exist).
//
//   Platform::WarningSink::Set([](const std::string& text) { Log::Warning(text); });
//   Platform::WarningSink::Write("Image could not be decoded: ...");
//
// With no sink set, warnings go to stderr. The app points it at the engine log at start-up;
// tests point it at a recorder. Thread rule: Set and Write may be called from any thread;
// the sink runs on the writing thread and must not call Set.
#pragma once

#include <functional>
#include <string>

namespace Platform {

struct WarningSink {
  using Handler = std::function<void(const std::string& text)>;

  // Replaces the sink; an empty handler restores the stderr default. Returns the previous one.
  static Handler Set(Handler handler);
  static void Write(const std::string& text);
};

}  // namespace Platform
