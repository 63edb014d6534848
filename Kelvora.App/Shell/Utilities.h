// Utilities: small services of the app shell: the main-thread guard, the application block of
// error reports and feedback mails, the percent-encoding of link parts, hashtags of a text, the terms of a member search, and the
// replacement of tags in catalogue texts. (Not the client's Utilities.)
//
//   Utilities::CheckMainThread("GetPick");              // throws off the main thread
//   auto tags = Utilities::GetHashtags("Join #makers and #art_club");   // "#makers", "#art_club"
//   auto terms = Utilities::ParseSearch("Ann Lee, +1 555 123 4567");
//   auto text = co_await Utilities::ReplaceTags(about, [](const TagMatch& tag, const auto& args) { ... });
//
// The scanners are linear and match exactly what their patterns match: hashtags
// "(^|\s)#\S{2,}", tags "[{]([ \w]+):*(([ \w]+),*)*[}]" (word characters: Unicode letters and
// decimal digits, and "_"); lengths and positions count UTF-16 units. The texts are outside input.
// Thread rule: all from any thread except GetAppInfo (main thread: it reads the engine's clock).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Kelvora.App/Data/ParseResult.h"
#include "Kelvora.App/Data/TryResult.h"
#include "Platform/Async/Task.h"

namespace Kelvora::App {

// One tag of ReplaceTags: the whole match, its name (group 1), its position and length (UTF-16 units).
struct TagMatch {
  std::string Value;
  std::string Name;
  std::int32_t Index = 0;
  std::int32_t Length = 0;
};

class Utilities final {
 public:
  using ReplaceFunc =
      std::function<Platform::Task<Data::TryResult<std::string>>(const TagMatch&, const std::vector<std::string>&)>;

  Utilities() = delete;

  // Records the calling thread as the main thread.
  static void SetMainThread();
  // Throws InvalidOperationException "{0} can only be called from the main thread." elsewhere.
  static void CheckMainThread(std::string_view methodName);

  // "Timestamp: {0:G}", "Platform: {0}" (spaced), "Version: {0}", "Screen: {0}", each ending "\n".
  [[nodiscard]] static std::string GetAppInfo();
  // The text with every byte percent-encoded ("%3F") but the unreserved characters of a URI
  // component (ASCII letters and digits, and - _ . ! ~ * ' ( )) and those listed in `keep`;
  // UTF-8 byte by byte. For the parts of a link made from data ("mailto:", a query's values).
  [[nodiscard]] static std::string EncodeUriComponent(std::string_view text, std::string_view keep = {});
  // The text lower-cased character by character (Unicode simple case mapping, the same in every
  // locale): role and hashtag names are compared in this form.
  [[nodiscard]] static std::string ToLower(std::string_view text);
  // The hashtags of the text, "#" included, left to right.
  [[nodiscard]] static std::vector<std::string> GetHashtags(std::string_view text);
  // The comma-separated terms longer than two characters, each a phone, an address or words.
  [[nodiscard]] static std::vector<Data::ParseResult> ParseSearch(std::string_view search);
  // Replaces each tag by what `replaceFunc` answers, one call awaited at a time; a declined tag
  // stays and logs "Unrecognized tag: {0}"; a replacement is not searched again.
  [[nodiscard]] static Platform::Task<std::string> ReplaceTags(std::string text, ReplaceFunc replaceFunc);
};

}  // namespace Kelvora::App
