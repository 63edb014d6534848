/*
 * Holds the app's text helpers, along with thin main-thread checks and a short app description for
 * reports. The parsing helpers first turn UTF-8 into a vector of Char and then work on character
 * indexes; Slice maps these back to bytes, and the stored UTF-16 positions serve length limits and
 * match offsets. ReplaceTags finds tags with MatchTag, awaits the caller's replacement for each in
 * turn and stitches the output together. ParseSearch cuts a search into terms and tries each as a
 * phone number before trying it as an e-mail address.
 */
#include "Kelvora.App/Shell/Utilities.h"

#include <unicode/uchar.h>

#include <optional>

#include "Kelvora.App/Shell/AppManager.h"
#include "Platform/Async/Async.h"
#include "Platform/Async/MainThread.h"
#include "Platform/Core/Format.h"
#include "Platform/Core/Utf16.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/Time.h"
#include "Platform/Services/ServiceLocator.h"
#include "TovixTools/Utils.h"

namespace Kelvora::App {
namespace {

// One decoded character: its code point, where its bytes begin, and its UTF-16 position.
struct Char {
  // A code point above 0xFFFF takes two UTF-16 units: in a text that starts with a four-byte
  // emoji, the next character has byte 4 and unit 2.
  char32_t cp;
  std::size_t byte;
  std::int32_t unit;
};

// The characters of the text, with one sentinel at the end (its byte and unit are the text's sizes).
std::vector<Char> Decode(std::string_view text) {
  std::vector<Char> chars;
  chars.reserve(text.size() + 1);
  std::size_t pos = 0;
  std::int32_t unit = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t cp = Platform::DecodeUtf8(text, pos);
    chars.push_back({cp, start, unit});
    unit += cp > 0xFFFF ? 2 : 1;
  }
  // The sentinel lets Slice take the character count as its end, and lets loops look at the
  // character after the last one without leaving the vector.
  chars.push_back({0, text.size(), unit});
  return chars;
}

// White space as regular expressions mean it: the Unicode separators and the control spaces.
bool IsSpace(char32_t c) {
  if (c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == 0x85) return true;
  const auto type = u_charType(static_cast<UChar32>(c));
  return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

bool IsWord(char32_t c) { return c == '_' || u_isalpha(static_cast<UChar32>(c)) || u_isdigit(static_cast<UChar32>(c)); }
// Of the white space only the plain blank is allowed in a tag; a tab or line break ends the run.
bool IsTagChar(char32_t c) { return c == ' ' || IsWord(c); }

// `from` and `to` are character indexes, not bytes; `to` is exclusive and may be the sentinel's
// index.
std::string_view Slice(std::string_view text, const std::vector<Char>& chars, std::size_t from, std::size_t to) {
  return text.substr(chars[from].byte, chars[to].byte - chars[from].byte);
}

// Starts `last` at the sentinel. For a text of white space only, `first` catches up with `last`
// and the result is empty.
std::string Trim(std::string_view text) {
  const auto chars = Decode(text);
  std::size_t first = 0;
  std::size_t last = chars.size() - 1;
  while (first < last && IsSpace(chars[first].cp)) ++first;
  while (last > first && IsSpace(chars[last - 1].cp)) --last;
  return std::string(Slice(text, chars, first, last));
}

// The positions are indexes into the Char vector. Names and arguments are half-open ranges, ready
// for Slice.
struct Tag {
  std::size_t end;  // one past the closing "}"
  std::size_t nameFrom;
  std::size_t nameTo;
  std::vector<std::pair<std::size_t, std::size_t>> args;
};

// The arguments of [from, to): the runs between commas, empty runs dropped.
std::vector<std::pair<std::size_t, std::size_t>> SplitArgs(const std::vector<Char>& chars, std::size_t from,
                                                           std::size_t to) {
  std::vector<std::pair<std::size_t, std::size_t>> args;
  std::size_t start = from;
  // Runs up to and including `to`, so the last run is closed without a comma after it: "a,,b"
  // gives "a" and "b". Blanks are not trimmed.
  for (std::size_t i = from; i <= to; ++i) {
    if (i == to || chars[i].cp == ',') {
      if (i > start) args.emplace_back(start, i);
      start = i + 1;
    }
  }
  return args;
}

// The tag that the pattern matches at the "{" at `open`, if any. The pattern's backtracking
// reduces to three cases on the character after the longest run of name characters.
std::optional<Tag> MatchTag(const std::vector<Char>& chars, std::size_t open) {
  const std::size_t n = chars.size() - 1;
  const std::size_t nameFrom = open + 1;
  std::size_t runEnd = nameFrom;
  while (runEnd < n && IsTagChar(chars[runEnd].cp)) ++runEnd;
  // "{}" has no name, and a run that reaches the end of the text has no closing brace; neither is
  // a tag.
  if (runEnd == nameFrom || runEnd == n) return std::nullopt;
  const auto argsUntilClose = [&](std::size_t from) -> std::optional<std::size_t> {
    std::size_t i = from;
    while (i < n && (IsTagChar(chars[i].cp) || chars[i].cp == ',')) ++i;
    if (i < n && chars[i].cp == '}') return i;
    return std::nullopt;
  };
  switch (chars[runEnd].cp) {
    case '}':
      return Tag{runEnd + 1, nameFrom, runEnd, {}};
    // Several colons count as one, and "{name:}" is a tag without arguments. The first argument
    // must begin with a name character, so "{name:,a}" is refused.
    case ':': {
      std::size_t from = runEnd;
      while (from < n && chars[from].cp == ':') ++from;
      const auto close = argsUntilClose(from);
      if (!close || (*close > from && !IsTagChar(chars[from].cp))) return std::nullopt;
      return Tag{*close + 1, nameFrom, runEnd, SplitArgs(chars, from, *close)};
    }
    // "{ab,c}" gives the name "a" with the arguments "b" and "c". "{a,c}" is no tag, since its
    // name would be left empty.
    case ',': {
      // The name gives up its last character, which begins the first argument.
      if (runEnd - nameFrom < 2) return std::nullopt;
      const auto close = argsUntilClose(runEnd - 1);
      if (!close) return std::nullopt;
      return Tag{*close + 1, nameFrom, runEnd - 1, SplitArgs(chars, runEnd - 1, *close)};
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

void Utilities::SetMainThread() { Platform::MainThread::Record(); }

void Utilities::CheckMainThread(std::string_view methodName) { Platform::MainThread::Check(methodName); }

std::string Utilities::GetAppInfo() {
  const auto environment = Platform::ServiceLocator::GetAppEnvironment();
  // Before the screens exist there is no current one to ask, so CloseApplication stands in for it.
  const auto screen = AppManager::HasScreens() ? AppManager::Screens()->CurrentScreen() : ScreenName::CloseApplication;
  std::string info;
  info += Platform::Format("Timestamp: {0:G}", Platform::Time::Now()) + "\n";
  info += Platform::Format("Platform: {0}", TovixTools::Utils::ToStringSpaced(environment->CurrentPlatform())) + "\n";
  info += Platform::Format("Version: {0}", environment->Version()) + "\n";
  info += Platform::Format("Screen: {0}", Platform::ToString(screen)) + "\n";
  return info;
}

// Works on bytes, so a character outside ASCII becomes one escape per UTF-8 byte: "é" gives
// "%C3%A9". `keep` adds characters to leave as they are, but only ASCII ones count, as a lone byte
// of a longer character must not pass through.
std::string Utilities::EncodeUriComponent(std::string_view text, std::string_view keep) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size());
  for (const char c : text) {
    // Unsigned, because a negative char would give a negative index into kHex.
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') ||
                            std::string_view("-_.!~*'()").find(c) != std::string_view::npos ||
                            (byte < 0x80 && keep.find(c) != std::string_view::npos);
    if (unreserved) {
      encoded.push_back(c);
    } else {
      encoded.push_back('%');
      encoded.push_back(kHex[byte >> 4]);
      encoded.push_back(kHex[byte & 0x0F]);
    }
  }
  return encoded;
}

// Maps one code point to one code point, without regard to language or neighbouring letters. The
// byte length may change, so positions in the input need not hold in the result.
std::string Utilities::ToLower(std::string_view text) {
  std::string lower;
  lower.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t cp = Platform::DecodeUtf8(text, pos);
    Platform::AppendUtf8(lower, static_cast<char32_t>(u_tolower(static_cast<UChar32>(cp))));
  }
  return lower;
}

// A hashtag runs from "#" to the next white space and keeps its "#"; repeated tags are all
// returned.
std::vector<std::string> Utilities::GetHashtags(std::string_view text) {
  const auto chars = Decode(text);
  const std::size_t n = chars.size() - 1;
  std::vector<std::string> tags;
  std::size_t searchFrom = 0;
  for (std::size_t h = 0; h < n; ++h) {
    if (chars[h].cp != '#') continue;
    // "^" or a white space that no earlier match took.
    if (h != 0 && (h - 1 < searchFrom || !IsSpace(chars[h - 1].cp))) continue;
    std::size_t end = h + 1;
    while (end < n && !IsSpace(chars[end].cp)) ++end;
    // At least two UTF-16 units must follow the "#": "#a" is dropped, "#ab" and "#" with a single
    // emoji are kept.
    if (chars[end].unit - chars[h + 1].unit < 2) continue;
    tags.emplace_back(Slice(text, chars, h, end));
    searchFrom = end;
    // The loop's increment then continues at the white space that ended the tag, which may
    // introduce the next one: "#ab #cd" gives both.
    h = end - 1;
  }
  return tags;
}

std::vector<Data::ParseResult> Utilities::ParseSearch(std::string_view search) {
  std::vector<Data::ParseResult> results;
  std::size_t start = 0;
  // `start` may equal the size after a trailing comma; that last empty term falls to the length
  // check. The final term sets `start` past the size and ends the loop.
  while (start <= search.size()) {
    const auto comma = std::min(search.find(',', start), search.size());
    const auto term = Trim(search.substr(start, comma - start));
    start = comma + 1;
    // In "ann, bo" the first term is searched and the second, two units long after trimming, is
    // dropped.
    if (Platform::Utf16Length(term) <= 2) continue;
    Data::ParseResult result;
    std::optional<Data::PhoneNum> phone;
    if (Data::PhoneNum::TryParse(term, phone)) {
      result.phone = phone;
      results.push_back(std::move(result));
      continue;
    }
    const auto emails = AppManager::Emails();
    if (emails->TryParseAddress(term, result.parsedAddress)) {
      result.unparsedAddress = result.parsedAddress->Address;
      result.name = result.parsedAddress->DisplayName;
    } else {
      // The term is no complete address, so whatever address or name can be drawn from it is used;
      // a term that yields neither adds no result.
      emails->TryExtractAddress(term, result.unparsedAddress, result.name);
      if (result.unparsedAddress.empty() && result.name.empty()) continue;
    }
    results.push_back(std::move(result));
  }
  return results;
}

// Takes the text by value so that it lives in the coroutine's frame: `chars` holds positions into
// it that are still used after each co_await. Replacements are awaited one at a time, in text
// order, and are not searched for tags themselves.
Platform::Task<std::string> Utilities::ReplaceTags(std::string text, ReplaceFunc replaceFunc) {
  const auto chars = Decode(text);
  const std::size_t n = chars.size() - 1;
  std::string output;
  output.reserve(text.size());
  std::size_t copied = 0;  // characters of `text` already in `output`
  for (std::size_t open = 0; open < n; ++open) {
    if (chars[open].cp != '{') continue;
    const auto tag = MatchTag(chars, open);
    // `open` moves on by one character only, so in "{a{b}" the inner "{b}" is still found.
    if (!tag) continue;
    TagMatch match{std::string(Slice(text, chars, open, tag->end)),
                   std::string(Slice(text, chars, tag->nameFrom, tag->nameTo)), chars[open].unit,
                   chars[tag->end].unit - chars[open].unit};
    std::vector<std::string> args;
    for (const auto& [from, to] : tag->args) args.emplace_back(Slice(text, chars, from, to));
    // Adds the plain text since the last tag. In "Hi {name}!" this is characters 0 to 2; `copied`
    // then becomes 9 and the final Slice adds the "!".
    output += Slice(text, chars, copied, open);
    const auto replacement = co_await Platform::ReleaseContext(replaceFunc(match, args));
    if (replacement.success) {
      output += replacement.value;
    } else {
      Platform::Log::Warning(Platform::Format("Unrecognized tag: {0}", match.Name));
      // A tag the callback does not know stays in the text unchanged.
      output += match.Value;
    }
    copied = tag->end;
    open = tag->end - 1;
  }
  output += Slice(text, chars, copied, n);
  co_return output;
}

}  // namespace Kelvora::App
