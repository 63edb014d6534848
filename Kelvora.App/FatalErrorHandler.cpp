/*
 * Turns the first fatal log message into an error report and a message that closes the app.
 * Failures of operations nobody awaited are logged as exceptions, so they arrive by the same log
 * subscription as everything else. OnMessage lets one fatal message through and sets a flag that
 * is not cleared here; Handle then builds the redacted report, tries to email it, clears the save
 * files and shows the message. When the network is unreachable, Handle only shows a short notice
 * and closes.
 */
#include "Kelvora.App/FatalErrorHandler.h"

#include <regex>
#include <typeinfo>

#include "Kelvora.App/AppManager.h"
#include "Kelvora.App/Extensions.h"
#include "Kelvora.App/FileUtils.h"
#include "Kelvora.App/PopupManager.h"
#include "Kelvora.App/UI/Popups/MessagePopupScript.h"
#include "Kelvora.App/Utilities.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Platform/Async/Async.h"
#include "Platform/Async/UnhandledFailures.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Core/RuntimeTypeName.h"
#include "Platform/Services/ServiceLocator.h"

namespace Kelvora::App {
namespace {

constexpr std::string_view kLineEnd = "\n";

// The failure's message and the name of its kind.
std::string MessageOf(const std::exception_ptr& failure) {
  // A stored exception can be examined only by throwing it again. The pointer must not be null, as
  // rethrowing a null one is undefined.
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown failure.";
  }
}

std::string TypeNameOf(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const Platform::Exception& e) {
    // The platform's own exceptions are tried first, as they know their type name; the handler for
    // std::exception has to derive it from the runtime type.
    return e.TypeName();
  } catch (const std::exception& e) {
    return Platform::TypeNameOf(typeid(e));
  } catch (...) {
    return "Exception";
  }
}

// A failure while reading the member becomes the text of the line, so missing or broken member
// data does not stop the report.
std::string MemberLine() {
  try {
    const auto members = AppManager::Members();
    // Asked before Current, which can throw when nobody is signed in.
    if (!members->SignedIn()) return "No member logged in";
    const auto role = members->Current();
    return Platform::Format("Member logged in: {0} ({1})", Extensions::GetFullName(*role), role->Email().value_or(""));
  } catch (...) {
    return Platform::Format("Can't access member data: {0}", MessageOf(std::current_exception()));
  }
}

// The app closes through the popup's callback, which loads the closing screen. The callback cannot
// await that load, so the task is let go.
void ShowClosingMessage(const std::string& title, const std::string& text) {
  AppManager::Popups()->Show<UI::Popups::MessagePopupScript>()->Initialize(
      title, text, [] { Platform::Forget(AppManager::Screens()->LoadScreen(ScreenName::CloseApplication)); });
}

}  // namespace

FatalErrorHandler::FatalErrorHandler()
    : logMessages_(Platform::Log::MessageReceived().Subscribe(
          [this](const std::string& text, const std::string& stackText, Platform::LogKind kind) {
            OnMessage(text, stackText, kind);
          })),
      unhandledFailures_(Platform::UnhandledFailures::Subscribe(
          [](std::exception_ptr failure) { Platform::Log::Exception(failure, "an operation nobody awaited"); })) {}

FatalErrorHandler::~FatalErrorHandler() = default;

// Exceptions and assertions are fatal whatever their text, warnings and info messages never are.
// An error is fatal unless its text contains one of two known fragments, compared with case.
bool FatalErrorHandler::IsFatal(Platform::LogKind kind, std::string_view text) {
  switch (kind) {
    case Platform::LogKind::Exception:
    case Platform::LogKind::Assertion:
      return true;
    case Platform::LogKind::Error:
      return text.find("<RI.Hid>") == std::string_view::npos &&
             text.find("video decode shader pass") == std::string_view::npos;
    case Platform::LogKind::Warning:
    case Platform::LogKind::Info:
      return false;
  }
  // Reached only by a value outside the enumerators, which does not close the app.
  return false;
}

// These are the names used in the report, and two differ from the enumerators: Assertion is
// written "Assert" and Info is written "Log".
std::string FatalErrorHandler::KindName(Platform::LogKind kind) {
  switch (kind) {
    case Platform::LogKind::Error:
      return "Error";
    case Platform::LogKind::Assertion:
      return "Assert";
    case Platform::LogKind::Warning:
      return "Warning";
    case Platform::LogKind::Info:
      return "Log";
    case Platform::LogKind::Exception:
      return "Exception";
  }
  return Platform::ToString(kind);
}

// Works in two passes: first the values that follow a known key, then password hashes standing
// anywhere else. Key, separator and quotes are kept, so temporaryPassword="abc" becomes
// temporaryPassword="[redacted]" and the report stays readable.
std::string FatalErrorHandler::Redact(std::string_view text) {
  // A key, its separator (quotes, ":" or "=", also as escaped JSON inside a text), then the
  // value: a quoted text (plain, escaped or single-quoted) or a bare word.
  static const std::regex keyed(
      R"((passwordHash|temporaryPassword)(\\?["']?[ \t]*[:=][ \t]*)(\\"(?:(?!\\").)*\\"|"(?:[^"\\]|\\.)*"|'[^']*'|[^\s"',;&)\]}]+))",
      std::regex::ECMAScript | std::regex::icase);
  static const std::regex verifier(R"(\$pbkdf2-sha256\$[A-Za-z0-9+/=._$-]*)");

  std::string keyedOut;
  // The matches hold iterators into this string, so it has to stay unchanged until the loop and
  // the final append are done.
  const std::string input(text);
  auto last = input.cbegin();
  // A loop and not a plain regex replacement, because the text put in depends on how each value
  // was quoted.
  for (std::sregex_iterator it(input.cbegin(), input.cend(), keyed), end; it != end; ++it) {
    const auto& match = *it;
    keyedOut.append(last, match[0].first);
    keyedOut += match[1].str() + match[2].str();
    const std::string value = match[3].str();
    // The escaped quote is tested first, as it starts with a backslash and needs both characters
    // put back. The value has at least one character in each alternative of the pattern, so
    // reading value[0] is valid.
    const std::string quote = value.starts_with("\\\"")               ? "\\\""
                              : (value[0] == '"' || value[0] == '\'') ? value.substr(0, 1)
                                                                      : "";
    keyedOut += quote + "[redacted]" + quote;
    last = match[0].second;
  }
  // Copies what follows the last match, or the whole input when nothing matched.
  keyedOut.append(last, input.cend());
  return std::regex_replace(keyedOut, verifier, "[redacted]");
}

// Redaction comes last and covers the assembled report, so app info, member line and stack text
// pass through it as well as the message.
std::string FatalErrorHandler::BuildReport(const std::string& text, const std::string& stackText,
                                           Platform::LogKind kind) {
  std::string report = Utilities::GetAppInfo();
  report += MemberLine();
  report += kLineEnd;
  report += Platform::Format("Type: {0}", KindName(kind));
  report += kLineEnd;
  report += Platform::Format("Details: {0}", text);
  report += kLineEnd;
  report += stackText;
  if (!stackText.ends_with(kLineEnd)) report += kLineEnd;
  return Redact(report);
}

void FatalErrorHandler::OnMessage(const std::string& text, const std::string& stackText, Platform::LogKind kind) {
  if (shownError_ || !IsFatal(kind, text)) return;
  // From here on every message is ignored, those of the handling itself included.
  shownError_ = true;
  Platform::Forget(Handle(text, stackText, kind));
}

// The strings are taken by value because the caller does not wait, and its references may end
// while the email is being sent.
Platform::Task<> FatalErrorHandler::Handle(std::string text, std::string stackText, Platform::LogKind kind) {
  if (Platform::ServiceLocator::GetAppEnvironment()->Reachability() == Platform::NetworkReachability::NotReachable) {
    ShowClosingMessage("No Connection", "Unable to connect to the internet. The application will now close.");
    co_return;
  }

  const std::string errorDetails = BuildReport(text, stackText, kind);
  std::string message = "An error occurred. ";
  // Also tells the outcome: null after the try means the email went out.
  std::exception_ptr sendFailure;
  try {
    co_await AppManager::Emails()->SendErrorEmail(errorDetails);  // resumes here, on the main thread
  } catch (...) {
    sendFailure = std::current_exception();
  }
  if (!sendFailure) {
    message += "We emailed the details of the error to Kelvora support for you.";
  } else {
    message +=
        Platform::Format(
            "Emailing Kelvora support the details of this error failed [{0}]. If you did not expect this error, ",
            TypeNameOf(sendFailure)) +
        "please screenshot this message and send it to us to help us find the issue.";
  }
  message += kLineEnd;
  message += "The application will now close.";
  message += kLineEnd;
  message += errorDetails;

  // Done whether or not the email was sent, and before the user can close the message.
  FileUtils::ClearSaveFiles(ClearScope::AllFolders);

  // Shortens module markers in the shown text only, so "<3fa9>:0" becomes "<>". The emailed report
  // keeps them.
  static const std::regex moduleMarker("<[a-z0-9]*>:0");
  ShowClosingMessage("Error", std::regex_replace(message, moduleMarker, "<>"));
}

}  // namespace Kelvora::App
