// FatalErrorHandler: treats the first serious message of the engine's log as fatal. The
// application object's constructor creates it; from then on it listens to the log, and failures
// that nobody awaited (UnhandledFailures) are logged as exceptions so they reach it too.
//
//   auto handler = std::make_unique<FatalErrorHandler>();   // armed
//   Platform::Log::Error("boom");                           // acts once
//   handler->ShownError();                                  // true from now on
//
// Which messages count: every exception and assertion; an error unless its text holds
// "<RI.Hid>" or "video decode shader pass"; never a warning or an information. It acts once:
// offline it shows "No Connection" and touches nothing; online it builds the report (app
// information, the signed-in member, the kind, the text and the stack text), e-mails it to
// support (AppManager::Emails()->SendErrorEmail), deletes every saved file of every folder and
// the remembered sign-in, and shows "Error" with the outcome and the report. Closing either
// message loads CloseApplication, which quits. Secrets never leave: a password verifier and the
// value after "passwordHash" or "temporaryPassword" read "[redacted]" in the report sent and in
// the message shown.
//
// Thread rule: main thread (the log raises its event there); the report's send is awaited there.
// Ownership: owned by the application object; the subscriptions end with it.
#pragma once

#include <string>
#include <string_view>

#include "Platform/Async/Task.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/Log.h"

namespace Kelvora::App {

class FatalErrorHandler final {
 public:
  FatalErrorHandler();
  FatalErrorHandler(const FatalErrorHandler&) = delete;
  FatalErrorHandler& operator=(const FatalErrorHandler&) = delete;
  ~FatalErrorHandler();

  // Set once the handler decided to act; never false again.
  [[nodiscard]] bool ShownError() const noexcept { return shownError_; }

  // Whether a message of this kind and text starts the handling.
  [[nodiscard]] static bool IsFatal(Platform::LogKind kind, std::string_view text);
  // The kind's name in the report: "Error", "Assert", "Warning", "Log", "Exception".
  [[nodiscard]] static std::string KindName(Platform::LogKind kind);
  // The text with every password verifier and every value of a "passwordHash" or
  // "temporaryPassword" key replaced by "[redacted]".
  [[nodiscard]] static std::string Redact(std::string_view text);
  // The report: app information, member line, "Type: ", "Details: ", the stack text.
  [[nodiscard]] static std::string BuildReport(const std::string& text, const std::string& stackText,
                                               Platform::LogKind kind);

 private:
  void OnMessage(const std::string& text, const std::string& stackText, Platform::LogKind kind);
  [[nodiscard]] static Platform::Task<> Handle(std::string text, std::string stackText, Platform::LogKind kind);

  bool shownError_ = false;
  Platform::Subscription logMessages_;
  Platform::Subscription unhandledFailures_;
};

}  // namespace Kelvora::App
