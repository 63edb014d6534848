/*
 * Turns one log message into a report, an e-mail, a wipe of the saved files and a closing popup.
 * Both subscriptions feed the same path: a failure nobody awaited is logged as an exception,
 * OnMessage filters by IsFatal and sets shownError_, and Handle does the asynchronous rest. The
 * report is redacted once, on the joined text, before either the e-mail or the popup uses it. The
 * scanners work on string views and signal "no match" by npos or an empty optional instead of
 * throwing.
 */
#include "Kelvora.App/Shell/FatalErrorHandler.h"

#include <cctype>
#include <optional>
#include <string_view>
#include <typeinfo>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/FileUtils.h"
#include "Kelvora.App/Shell/Utilities.h"
#include "Kelvora.App/UI/Popups/MessagePopupScript.h"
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

// Where a keyed secret found at `at` has its value, and where the value ends.
struct KeyedSecret {
  std::size_t valueStart;
  std::size_t end;
};

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }
bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

// The word must be given in lower case, since only the text is lowered. The position must not lie
// past the end of the text: the subtraction is unsigned and would wrap.
bool StartsWithIgnoringCase(std::string_view text, std::size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
  }
  return true;
}

// The end of a value starting at `at`, or npos: `\"…\"` (no line end inside), `"…"` (with
// backslash escapes), `'…'`, or a bare word.
std::size_t ValueEnd(std::string_view text, std::size_t at) {
  if (text.substr(at).starts_with("\\\"")) {
    for (std::size_t i = at + 2; i < text.size() && !IsLineEnd(text[i]); ++i) {
      if (text.substr(i).starts_with("\\\"")) return i + 2;
    }
    // Not closed: what is left can only be read as a bare word, which is the backslash alone.
    return at + 1;
  }
  // A backslash skips the character after it, so "a\"b" ends at its last quote, not at the middle
  // one. Without a closing quote there is no value, and the caller copies the text on.
  if (text[at] == '"') {
    for (std::size_t i = at + 1; i < text.size();) {
      if (text[i] == '"') return i + 1;
      if (text[i] == '\\') {
        if (i + 1 >= text.size() || IsLineEnd(text[i + 1])) return std::string_view::npos;
        i += 2;
      } else {
        ++i;
      }
    }
    return std::string_view::npos;
  }
  if (text[at] == '\'') {
    const auto close = text.find('\'', at + 1);
    return close == std::string_view::npos ? close : close + 1;
  }
  // A bare word runs to the first of these characters or to the end of the text: abc&x=1 gives the
  // end 3. A stop at the very first character means there is no value.
  constexpr std::string_view kBareEnds = " \t\n\r\f\v\"',;&)]}";
  const auto stop = text.find_first_of(kBareEnds, at);
  const auto end = stop == std::string_view::npos ? text.size() : stop;
  return end > at ? end : std::string_view::npos;
}

// "passwordHash" or "temporaryPassword" (any case) at `at`, then `\`? and a quote?, spaces,
// ":" or "=", spaces, and a value.
std::optional<KeyedSecret> MatchKeyedSecret(std::string_view text, std::size_t at) {
  // Traced on passwordHash": "abc" from 0: the key ends at 12, the quote moves i to 13, the colon
  // to 14, the space to 15. The value starts there and ends at 20, just past its closing quote.
  std::size_t i = at;
  if (StartsWithIgnoringCase(text, i, "passwordhash")) {
    i += 12;
  } else if (StartsWithIgnoringCase(text, i, "temporarypassword")) {
    i += 17;
  } else {
    return std::nullopt;
  }
  if (i < text.size() && text[i] == '\\') ++i;
  if (i < text.size() && (text[i] == '"' || text[i] == '\'')) ++i;
  while (i < text.size() && IsSpaceOrTab(text[i])) ++i;
  if (i >= text.size() || (text[i] != ':' && text[i] != '=')) return std::nullopt;
  ++i;
  while (i < text.size() && IsSpaceOrTab(text[i])) ++i;
  // ValueEnd reads text[at] unchecked, so a key with nothing after its separator has to be turned
  // away here.
  if (i >= text.size()) return std::nullopt;
  const auto end = ValueEnd(text, i);
  if (end == std::string_view::npos) return std::nullopt;
  return KeyedSecret{i, end};
}

// Every "$pbkdf2-sha256$…" verifier becomes "[redacted]".
std::string RedactVerifiers(std::string_view text) {
  constexpr std::string_view kMarker = "$pbkdf2-sha256$";
  constexpr std::string_view kVerifierChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=._$-";
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  for (auto found = text.find(kMarker); found != std::string_view::npos; found = text.find(kMarker, at)) {
    out.append(text.substr(at, found - at)).append("[redacted]");
    // The verifier lasts as long as its character set does, and the search resumes at the first
    // character outside it: "x $pbkdf2-sha256$a$b, y" becomes "x [redacted], y".
    const auto stop = text.find_first_not_of(kVerifierChars, found + kMarker.size());
    at = stop == std::string_view::npos ? text.size() : stop;
  }
  out.append(text.substr(at));
  return out;
}

// Each "<module>:0" of the stack text (lower-case letters and digits in the brackets) reads "<>".
std::string HideModuleMarkers(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == '<') {
      std::size_t close = at + 1;
      while (close < text.size() && (std::islower(static_cast<unsigned char>(text[close])) ||
                                     std::isdigit(static_cast<unsigned char>(text[close])))) {
        ++close;
      }
      // For "<0a1b>:0" at 0, close is 5 and the scan goes on at 8. Anything else, such as a
      // bracket holding a capital letter, is copied one character at a time from the "<" on.
      if (text.substr(close).starts_with(">:0")) {
        out += "<>";
        at = close + 3;
        continue;
      }
    }
    out += text[at++];
  }
  return out;
}

// The failure's message and the name of its kind.
std::string MessageOf(const std::exception_ptr& failure) {
  // Rethrowing is how the object behind an exception_ptr is reached. The pointer must not be null,
  // for which rethrowing is undefined.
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
    // Handlers are tried in order, so a platform exception gives its own name before the general
    // case is reached. There, typeid on the reference yields the thrown object's actual type, not
    // std::exception.
    std::rethrow_exception(failure);
  } catch (const Platform::Exception& e) {
    return e.TypeName();
  } catch (const std::exception& e) {
    return Platform::TypeNameOf(typeid(e));
  } catch (...) {
    return "Exception";
  }
}

std::string MemberLine() {
  // A failure while reading the member becomes the line itself, so the report still gets built
  // when member data is what broke.
  try {
    const auto members = AppManager::Members();
    if (!members->SignedIn()) return "No member logged in";
    const auto role = members->Current();
    return Platform::Format("Member logged in: {0} ({1})", Extensions::GetFullName(*role), role->Email().value_or(""));
  } catch (...) {
    return Platform::Format("Can't access member data: {0}", MessageOf(std::current_exception()));
  }
}

void ShowClosingMessage(const std::string& title, const std::string& text) {
  AppManager::Popups()->Show<UI::Popups::MessagePopupScript>()->Initialize(
      title, text, [] { Platform::Forget(AppManager::Screens()->LoadScreen(ScreenName::CloseApplication)); });
}

}  // namespace

// The first callback captures this, which ties the subscription to the object's address and
// lifetime. shownError_ is declared before the subscriptions, so it is set up before a message can
// arrive and outlives both of them. The second callback only logs; the failure comes back through
// the first one.
FatalErrorHandler::FatalErrorHandler()
    : logMessages_(Platform::Log::MessageReceived().Subscribe(
          [this](const std::string& text, const std::string& stackText, Platform::LogKind kind) {
            OnMessage(text, stackText, kind);
          })),
      unhandledFailures_(Platform::UnhandledFailures::Subscribe(
          [](std::exception_ptr failure) { Platform::Log::Exception(failure, "an operation nobody awaited"); })) {}

FatalErrorHandler::~FatalErrorHandler() = default;

bool FatalErrorHandler::IsFatal(Platform::LogKind kind, std::string_view text) {
  switch (kind) {
    case Platform::LogKind::Exception:
    case Platform::LogKind::Assertion:
      return true;
    case Platform::LogKind::Error:
      // The text matters for this kind alone: an exception or assertion holding either phrase is
      // still fatal.
      return text.find("<RI.Hid>") == std::string_view::npos &&
             text.find("video decode shader pass") == std::string_view::npos;
    case Platform::LogKind::Warning:
    case Platform::LogKind::Info:
      return false;
  }
  return false;
}

// Two report names differ from their enumerators: Assertion gives "Assert" and Info gives "Log".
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

std::string FatalErrorHandler::Redact(std::string_view text) {
  // A key, its separator (quotes, ":" or "=", also as escaped JSON inside a text), then the
  // value: a quoted text (escaped, plain or single-quoted) or a bare word; then every verifier.
  // Hand-written scanners, linear in the text: a report can be long, and it must never fail.
  std::string keyedOut;
  keyedOut.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    // A match is tried at each position, so a key is also found inside a longer word such as
    // oldPasswordHash. On a match the key and separator are copied unchanged, and the scan
    // continues behind the value.
    const auto secret = MatchKeyedSecret(text, at);
    if (!secret) {
      keyedOut += text[at++];
      continue;
    }
    keyedOut.append(text.substr(at, secret->valueStart - at));
    const std::string_view value = text.substr(secret->valueStart, secret->end - secret->valueStart);
    // The value keeps its own quoting: passwordHash":"abc" becomes passwordHash":"[redacted]",
    // while temporaryPassword=abc&x=1 becomes temporaryPassword=[redacted]&x=1. Reading value[0]
    // is valid because ValueEnd returns either npos or an end beyond the start.
    const std::string_view quote = value.starts_with("\\\"")               ? value.substr(0, 2)
                                   : (value[0] == '"' || value[0] == '\'') ? value.substr(0, 1)
                                                                           : std::string_view();
    keyedOut.append(quote).append("[redacted]").append(quote);
    at = secret->end;
  }
  return RedactVerifiers(keyedOut);
}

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
  // Guarantees that the report ends with a line break; an empty stack text leaves a blank line.
  if (!stackText.ends_with(kLineEnd)) report += kLineEnd;
  return Redact(report);
}

void FatalErrorHandler::OnMessage(const std::string& text, const std::string& stackText, Platform::LogKind kind) {
  if (shownError_ || !IsFatal(kind, text)) return;
  // From here on every message is ignored, those of the handling itself included.
  shownError_ = true;
  Platform::Forget(Handle(text, stackText, kind));
}

// The texts are taken by value because the coroutine is still running after the log callback, and
// its references, are gone. Being static, it needs nothing from the handler while it waits.
Platform::Task<> FatalErrorHandler::Handle(std::string text, std::string stackText, Platform::LogKind kind) {
  if (Platform::ServiceLocator::GetAppEnvironment()->Reachability() == Platform::NetworkReachability::NotReachable) {
    ShowClosingMessage("No Connection", "Unable to connect to the internet. The application will now close.");
    co_return;
  }

  const std::string errorDetails = BuildReport(text, stackText, kind);
  std::string message = "An error occurred. ";
  // The failure is kept rather than passed on, so clearing the files and showing the popup happen
  // whether or not the e-mail went out.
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

  // Placed after the send attempt, with the report already held in errorDetails. This scope also
  // removes the stored credentials.
  FileUtils::ClearSaveFiles(ClearScope::AllFolders);

  // Markers are shortened only for display; the e-mailed report has them in full.
  ShowClosingMessage("Error", HideModuleMarkers(message));
}

}  // namespace Kelvora::App
