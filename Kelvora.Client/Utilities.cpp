/*
 * Writes C++ values as PostgreSQL literal text. CreateSqlString takes a column value with its
 * column type and goes to ColumnLiteral for a whole value or ElementLiteral for one array element;
 * both end in the ToSqlString overloads or the text functions, and a value of the wrong kind
 * throws. Text is dollar-quoted with a numbered tag drawn from one mutex-guarded generator shared
 * by the process, which SetTagSource can replace. Two helpers stand apart: one escapes LIKE
 * patterns, the other turns dollar tags back into quotes.
 */
#include "Kelvora.Client/Utilities.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <mutex>
#include <random>
#include <utility>

#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Kelvora::Client::Utilities {
namespace {

// One more than the largest number that fits the seven digits MakeTag writes.
constexpr std::int32_t kTagCount = 10'000'000;

// The one generator of the text encoder, and the source that may replace it in tests.
class TagDraws {
 public:
  static TagDraws& Instance() {
    static TagDraws draws;
    return draws;
  }
  // A replacement source runs while the mutex is held, so it must not itself call ToSafeSqlString
  // or SetTagSource: the mutex is not recursive.
  std::int32_t Draw() {
    std::lock_guard lock(mutex_);
    const std::int32_t n = source_ ? source_() : distribution_(generator_);
    // Brings any number of a replacement source into 0 to 9999999, negative ones too: -1 %
    // 10000000 is -1, and adding kTagCount gives 9999999.
    return ((n % kTagCount) + kTagCount) % kTagCount;
  }
  TagSource Replace(TagSource source) {
    std::lock_guard lock(mutex_);
    // Handing back the former source lets the caller restore it later; with an empty source, Draw
    // uses the generator again.
    return std::exchange(source_, std::move(source));
  }

 private:
  TagDraws() {
    std::random_device device;
    std::seed_seq seed{device(), device(),
                       static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())};
    generator_.seed(seed);
  }
  std::mutex mutex_;
  std::mt19937 generator_;
  std::uniform_int_distribution<std::int32_t> distribution_{0, kTagCount - 1};
  TagSource source_;
};

// "$o" + seven digits + "$".
std::array<char, 10> MakeTag(std::int32_t n) {
  std::array<char, 10> tag{'$', 'o', '0', '0', '0', '0', '0', '0', '0', '$'};
  // Fills the digits from the right and keeps the leading zeros, so 42 gives $o0000042$. Every tag
  // is thus ten characters long, which RemoveSafeStringGuard relies on.
  for (int i = 8; i >= 2; --i) {
    tag[static_cast<std::size_t>(i)] = static_cast<char>('0' + n % 10);
    n /= 10;
  }
  return tag;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string Chars(const char* first, const char* last) { return std::string(first, last); }

std::string IntegerText(std::int64_t value) {
  // The longest 64-bit value takes 20 characters with its sign, so to_chars cannot run out of
  // room.
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return Chars(buffer, result.ptr);
}

// Removes trailing fraction zeros (and a bare ".") of a fixed-notation number.
void TrimFraction(std::string& text) {
  // Without a point the zeros are part of the number: 100 must not become 1.
  if (text.find('.') == std::string::npos) return;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
}

// A double with at most 15 significant digits, always in positional notation.
std::string FifteenDigits(double value) {
  // Also gives negative zero as "0" rather than "-0".
  if (value == 0) return "0";
  char buffer[400];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  std::string text = Chars(buffer, result.ptr);
  // The general format changes to an exponent below 0.0001 and from 1e15 up; other values are
  // finished here.
  if (text.find('e') == std::string::npos) return text;
  // Exponent form: write the same 15 significant digits positionally.
  const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
  // Decimals needed for 15 significant digits: 0.00001234 has exponent -5, so 19 decimals are
  // written and TrimFraction cuts the zeros back to 0.00001234. From 1e15 up the result would be
  // negative, hence the lower bound of 0.
  const int precision = std::max(0, 14 - exponent);
  result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
  text = Chars(buffer, result.ptr);
  TrimFraction(text);
  return text;
}

// Marked noreturn so that the element functions can end with this call instead of a return.
[[noreturn]] void ThrowTypeError(const ColumnValue& obj, ChangedEventType type) {
  throw Platform::ArgumentException(Platform::Format("A value of kind {0} cannot be written as a {1} column.",
                                                     obj.KindName(), Platform::ToString(type)),
                                    "obj");
}

// The element text of a number, boolean or self-encoded element; NULL for a missing one.
std::string NumberElement(const ColumnValue& v, ChangedEventType type) {
  return std::visit(
      [&](const auto& x) -> std::string {
        using X = std::decay_t<decltype(x)>;
        if constexpr (std::same_as<X, std::monostate>) {
          return "NULL";
        } else if constexpr (SqlNumber<X>) {
          return ToSqlString(x);
        } else if constexpr (std::same_as<X, ColumnValue::SqlLiteral>) {
          // Copied as it stands, with no quoting, so its producer must have encoded it already.
          return x.text;
        } else {
          ThrowTypeError(v, type);
        }
      },
      v.Value());
}

std::string DateTimeElement(const ColumnValue& v, ChangedEventType type) {
  if (v.Holds<Platform::DateTime>()) return ToSqlString(v.Get<Platform::DateTime>());
  if (v.IsMissing()) return "NULL";
  ThrowTypeError(v, type);
}

std::string FlagsElement(const ColumnValue& v, ChangedEventType type) {
  if (v.Holds<PermissionsFlags>()) return ToSqlString(v.Get<PermissionsFlags>());
  if (v.IsMissing()) return "NULL";
  ThrowTypeError(v, type);
}

std::string TextElement(const ColumnValue& v, ChangedEventType type) {
  // An empty string becomes NULL here, just like a missing value.
  if (v.Holds<std::string>()) return ToSafeSqlStringOrNull(v.Get<std::string>());
  if (v.IsMissing()) return "NULL";
  ThrowTypeError(v, type);
}

// A whole number array; one holding floats has its non-finite elements typed where needed.
std::string WholeNumberArray(const ColumnValue& obj, ChangedEventType type, std::string_view nullOrEmpty) {
  if (obj.IsMissing()) return std::string(nullOrEmpty);
  if (!obj.Holds<ColumnValue::Array>()) ThrowTypeError(obj, type);
  const auto& items = obj.Get<ColumnValue::Array>();
  std::vector<std::string> texts;
  texts.reserve(items.size());
  bool floats = false;
  for (const ColumnValue& item : items) {
    // All elements are rendered before joining, because whether 'NaN' needs a cast depends on its
    // neighbours. Only an array with a float element takes that path.
    floats = floats || item.Holds<float>();
    texts.push_back(NumberElement(item, type));
  }
  if (!floats) return internal::ArrayToSqlString(texts, nullOrEmpty, [](const std::string& t) { return t; });
  return internal::FloatArrayToSqlString(std::move(texts), nullOrEmpty);
}

// For kinds whose elements can be written independently of each other. `nullOrEmpty` is the text
// for a missing array, and `element` decides what a missing element becomes.
template <typename F>
std::string WholeArray(const ColumnValue& obj, ChangedEventType type, std::string_view nullOrEmpty, F element) {
  if (obj.IsMissing()) return std::string(nullOrEmpty);
  if (!obj.Holds<ColumnValue::Array>()) ThrowTypeError(obj, type);
  return internal::ArrayToSqlString(obj.Get<ColumnValue::Array>(), nullOrEmpty,
                                    [&](const ColumnValue& item) { return element(item, type); });
}

std::string ColumnLiteral(const ColumnValue& obj, ChangedEventType type) {
  using K = ChangedEventType;
  switch (type) {
    // The two number array types differ only in the text passed for a missing array: '{}' or NULL.
    case K::Array:
      return WholeNumberArray(obj, type, "'{}'");
    case K::ArrayNullable:
      return WholeNumberArray(obj, type, "NULL");
    case K::DateTime:
      if (!obj.Holds<Platform::DateTime>()) ThrowTypeError(obj, type);
      return ToSqlString(obj.Get<Platform::DateTime>());
    case K::DateTimeNullable:
      return DateTimeElement(obj, type);
    case K::DateTimeArrayNullable:
      return WholeArray(obj, type, "NULL", DateTimeElement);
    case K::Flags:
      if (!obj.Holds<PermissionsFlags>()) ThrowTypeError(obj, type);
      return ToSqlString(obj.Get<PermissionsFlags>());
    case K::FlagsArrayNullable:
      return WholeArray(obj, type, "NULL", FlagsElement);
    case K::FlagsNullable:
      return FlagsElement(obj, type);
    case K::Object:
      // NumberElement would accept a missing value and a SqlLiteral, so both are refused
      // beforehand. The nullable case below lets the missing one through as NULL.
      if (obj.IsMissing() || obj.Holds<ColumnValue::SqlLiteral>()) ThrowTypeError(obj, type);
      return NumberElement(obj, type);
    case K::ObjectNullable:
      if (obj.Holds<ColumnValue::SqlLiteral>()) ThrowTypeError(obj, type);
      return NumberElement(obj, type);
    case K::String:
      // A missing value in a column of this type becomes an empty quoted text, not NULL; an empty
      // string does the same.
      if (obj.IsMissing()) return ToSafeSqlString(std::string_view());
      if (!obj.Holds<std::string>()) ThrowTypeError(obj, type);
      return ToSafeSqlString(obj.Get<std::string>());
    case K::StringNullable:
      return TextElement(obj, type);
    case K::StringArray:
      return WholeArray(obj, type, "'{}'", TextElement);
    case K::StringArrayNullable:
      return WholeArray(obj, type, "NULL", TextElement);
    case K::TimeSpan:
      if (!obj.Holds<Platform::TimeSpan>()) ThrowTypeError(obj, type);
      return ToSqlString(obj.Get<Platform::TimeSpan>());
  }
  // Reached only by a type without a case above, since every case returns or throws.
  throw Platform::ArgumentOutOfRangeException("type", "Unknown item type.", Platform::ToString(type));
}

// `type` names the array column while `obj` is a single element, so nullable and plain arrays are
// treated alike and a missing element is NULL in both. Scalar column types throw.
std::string ElementLiteral(const ColumnValue& obj, ChangedEventType type) {
  using K = ChangedEventType;
  switch (type) {
    case K::Array:
    case K::ArrayNullable:
      return NumberElement(obj, type);
    case K::DateTimeArrayNullable:
      return DateTimeElement(obj, type);
    case K::FlagsArrayNullable:
      return FlagsElement(obj, type);
    case K::StringArray:
    case K::StringArrayNullable:
      return TextElement(obj, type);
    default:
      break;
  }
  throw Platform::ArgumentOutOfRangeException("type", "Unknown array type.", Platform::ToString(type));
}

}  // namespace

namespace internal {

// Beside whole numbers PostgreSQL would read a bare 'NaN' as an integer and reject it. So 1, 'NaN'
// becomes 1, 'NaN'::real, while 1.5, 'NaN' stays unchanged because the point already makes the
// array numeric. Nothing is altered until all texts have been looked at.
void TypeNonFiniteFloats(std::vector<std::string>& texts) {
  const auto nonFinite = [](const std::string& t) { return t == "'NaN'" || t == "'Infinity'" || t == "'-Infinity'"; };
  bool any = false;
  for (const auto& text : texts) {
    if (text.find('.') != std::string::npos) return;  // a numeric[] array: 'NaN' reads as a number
    any = any || nonFinite(text);
  }
  if (!any) return;
  for (auto& text : texts) {
    if (nonFinite(text)) text += "::real";
  }
}

std::string FloatArrayToSqlString(std::vector<std::string> texts, std::string_view nullOrEmpty) {
  TypeNonFiniteFloats(texts);
  return ArrayToSqlString(texts, nullOrEmpty, [](const std::string& t) { return t; });
}

}  // namespace internal

TagSource SetTagSource(TagSource source) { return TagDraws::Instance().Replace(std::move(source)); }

std::string ToSafeSqlString(std::string_view str) {
  if (str.find('\0') != std::string_view::npos) {
    throw Platform::ArgumentException("PostgreSQL text cannot contain the character U+0000.", "str");
  }
  std::array<char, 10> tag{};
  std::string_view tagText;
  // Draws again until the tag suits the text. There is no limit on the attempts, so a replacement
  // source must not keep returning a number that collides.
  for (;;) {
    tag = MakeTag(TagDraws::Instance().Draw());
    tagText = std::string_view(tag.data(), tag.size());
    // The text must not hold the tag, nor end with the tag less its closing "$" (which the
    // closing tag would complete one character early).
    if (str.find(tagText) == std::string_view::npos && !str.ends_with(tagText.substr(0, tagText.size() - 1))) break;
  }
  std::string out;
  out.reserve(str.size() + 2 * tag.size());
  // Dollar quoting has no escapes, so the text goes in byte for byte: it's becomes
  // $o0000042$it's$o0000042$.
  out.append(tagText).append(str).append(tagText);
  return out;
}

std::string ToSafeSqlStringOrNull(std::string_view str) {
  return str.empty() ? std::string("NULL") : ToSafeSqlString(str);
}

std::string EscapeLikePattern(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Backslash is the default escape character of LIKE and so needs escaping itself; 50%_a
    // becomes 50\%\_a. The result is still plain text and has to be quoted before it goes into a
    // statement.
    if (c == '\\' || c == '%' || c == '_') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// Replaces each tag with a single quote, without checking that tags pair up. Text between them is
// copied unchanged, so a quote inside is not doubled and the result need not be a valid literal.
std::string RemoveSafeStringGuard(std::string_view str) {
  std::string out;
  out.reserve(str.size());
  std::size_t i = 0;
  while (i < str.size()) {
    // The length test comes before the look at later characters, which keeps every index in range.
    if (str[i] == '$' && i + 10 <= str.size() && str[i + 1] == 'o' && str[i + 9] == '$') {
      bool digits = true;
      for (std::size_t k = i + 2; k < i + 9; ++k) digits = digits && IsDigit(str[k]);
      if (digits) {
        out.push_back('\'');
        i += 10;
        continue;
      }
    }
    // Moves on by one character only, so a tag that starts right after a stray '$' is still found.
    out.push_back(str[i]);
    ++i;
  }
  return out;
}

std::string ToSqlString(bool value) { return value ? "True" : "False"; }
std::string ToSqlString(std::int16_t value) { return IntegerText(value); }
std::string ToSqlString(std::int32_t value) { return IntegerText(value); }
std::string ToSqlString(std::int64_t value) { return IntegerText(value); }

std::string ToSqlString(float value) {
  if (std::isnan(value)) return "'NaN'";
  if (std::isinf(value)) return value > 0 ? "'Infinity'" : "'-Infinity'";
  char buffer[64];
  // Fixed format without a precision writes the shortest digits that read back as the same float,
  // never an exponent. A whole value has no point, 1.0f giving "1", which is why
  // TypeNonFiniteFloats has to look for one.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return Chars(buffer, result.ptr);
}

std::string ToSqlString(Platform::DateTime date) { return Platform::Format("'{0:s}'", date.ToUniversalTime()); }

std::string ToSqlStringOrNull(const std::optional<Platform::DateTime>& date) {
  return date ? ToSqlString(*date) : std::string("NULL");
}

std::string ToSqlString(Platform::TimeSpan time) {
  // Written as an ISO 8601 duration in minutes: 90 seconds give 'PT1.5M'. FifteenDigits keeps very
  // short spans free of an exponent.
  const double minutes = static_cast<double>(time.Ticks()) / static_cast<double>(Platform::TimeSpan::TicksPerMinute);
  return "'PT" + FifteenDigits(minutes) + "M'";
}

std::string ToSqlString(PermissionsFlags flags) {
  const auto bits = static_cast<unsigned>(flags);
  std::string out = "B'";
  // Six bits, highest first, so the value 5 gives B'000101'; higher bits are not written.
  for (int bit = 5; bit >= 0; --bit) out.push_back((bits >> bit) & 1u ? '1' : '0');
  out.push_back('\'');
  return out;
}

std::string ToSqlStringOrNull(const std::optional<PermissionsFlags>& flags) {
  return flags ? ToSqlString(*flags) : std::string("NULL");
}

std::string ToSqlString(DbStatusMasterKeys key) { return IntegerText(static_cast<std::int16_t>(key)); }

std::string CreateSqlString(const ColumnValue& obj, ChangedEventType type, bool arrayItem) {
  // With `arrayItem` set, `obj` is one element of the array column that `type` names; otherwise it
  // is the column's whole value.
  return arrayItem ? ElementLiteral(obj, type) : ColumnLiteral(obj, type);
}

}  // namespace Kelvora::Client::Utilities
