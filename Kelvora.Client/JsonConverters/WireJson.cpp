#include "Kelvora.Client/JsonConverters/WireJson.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <vector>

#include "Kelvora.Client/JsonConverters/ActionItemConverter.h"
#include "Kelvora.Client/JsonConverters/JsonValue.h"
#include "Kelvora.Client/JsonConverters/WireMembers.h"
#include "Kelvora.Client/PermissionsFlags.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/ActionItem.h"
#include "Platform/Async/ThreadPool.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Core/TimeSpan.h"

namespace Kelvora::Client::JsonConverters {

namespace {

namespace od = simdjson::ondemand;

// A fault inside one member of a row object: the member's name travels up to the row reader.
struct MemberFault {
  std::string member;
  std::string detail;
};

// Parsers are shared by all threads: a read takes one that is free (its buffers kept from earlier
// texts, so a large answer does not touch fresh memory each time, whichever worker reads it) or
// makes one, and gives it back when done. A text read inside another (a cache entry's row) takes
// a parser of its own. At most kKeptParsers are kept, enough for an answer read in runs on every
// worker; a parser given back beyond that is dropped. Each parser comes with a text buffer of its
// own, for a run of rows copied out of an answer.
class ParserLease {
 public:
  ParserLease() {
    Pool& pool = ThePool();
    {
      std::lock_guard lock(pool.mutex);
      if (!pool.free.empty()) {
        kept_ = std::move(pool.free.back());
        pool.free.pop_back();
      }
    }
    if (!kept_) kept_ = std::make_unique<Kept>();
  }
  ~ParserLease() {
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    if (pool.free.size() < kKeptParsers) pool.free.push_back(std::move(kept_));
  }
  ParserLease(const ParserLease&) = delete;
  ParserLease& operator=(const ParserLease&) = delete;

  od::parser& Parser() { return kept_->parser; }
  std::string& Text() { return kept_->text; }

 private:
  static constexpr std::size_t kKeptParsers = 8;
  struct Kept {
    od::parser parser;
    std::string text;
  };
  struct Pool {
    std::mutex mutex;
    std::vector<std::unique_ptr<Kept>> free;
  };
  static Pool& ThePool() {
    // Never destroyed: reads may run while the program ends. Room for every kept parser is
    // reserved, so giving one back never allocates.
    static Pool* pool = [] {
      auto* made = new Pool();
      made->free.reserve(kKeptParsers);
      return made;
    }();
    return *pool;
  }
  std::unique_ptr<Kept> kept_;
};

od::value& V(WireValue& value) { return *static_cast<od::value*>(value.Raw()); }

std::string_view Token(od::value& value) {
  std::string_view token = value.raw_json_token();
  while (!token.empty() &&
         (token.back() == ' ' || token.back() == '\n' || token.back() == '\r' || token.back() == '\t')) {
    token.remove_suffix(1);
  }
  return token;
}

bool IsFormError(simdjson::error_code error) {
  return error == simdjson::INCORRECT_TYPE || error == simdjson::NUMBER_OUT_OF_RANGE || error == simdjson::NUMBER_ERROR;
}

[[noreturn]] void ThrowSyntax(simdjson::error_code error) {
  throw Platform::FormatException(
      Platform::Format("The JSON text is not valid: {0}", std::string_view(simdjson::error_message(error))));
}

// A value of the wrong form throws the converters' text; broken JSON says so.
void Check(simdjson::error_code error, std::string_view token, std::string_view typeName) {
  if (!error) return;
  if (IsFormError(error)) internal::ThrowConversion(token, typeName);
  ThrowSyntax(error);
}

bool IsNull(od::value& value) {
  if (*value.raw_json_token().data() != 'n') return false;  // the common case, without a parse
  bool null = false;
  if (auto error = value.is_null().get(null)) ThrowSyntax(error);
  return null;
}

od::json_type TypeOf(od::value& value) {
  od::json_type type{};
  if (auto error = value.type().get(type)) ThrowSyntax(error);
  return type;
}

// A string value. One without escapes is handed out as it stands in the text (the text was checked
// as UTF-8 and for bare control characters when it was parsed), so it is neither copied nor
// unescaped into the parser's buffer; one with escapes is unescaped.
std::string_view String(od::value& value, std::string_view typeName) {
  const std::string_view token = Token(value);
  if (token.size() >= 2 && token.front() == '"' && token.back() == '"') {
    const std::string_view inner = token.substr(1, token.size() - 2);
    if (std::memchr(inner.data(), '\\', inner.size()) == nullptr) {
      od::raw_json_string raw;
      if (auto error = value.get_raw_json_string().get(raw)) ThrowSyntax(error);  // moves past the value
      return inner;
    }
  }
  std::string_view text;
  Check(value.get_string().get(text), token, typeName);
  return text;
}

// A failed number read leaves the value where it was, so its text is taken only for the fault.
template <typename T>
T Integer(od::value& value, std::string_view typeName) {
  std::int64_t number = 0;
  if (auto error = value.get_int64().get(number)) Check(error, Token(value), typeName);
  if (number < std::numeric_limits<T>::min() || number > std::numeric_limits<T>::max()) {
    internal::ThrowConversion(Token(value), typeName);
  }
  return static_cast<T>(number);
}

// Reads one value of T (no null, unless T itself takes it).
template <typename T>
struct Element;

template <>
struct Element<std::int16_t> {
  static std::int16_t Read(od::value& v) { return Integer<std::int16_t>(v, "Int16"); }
};
template <>
struct Element<std::int32_t> {
  static std::int32_t Read(od::value& v) { return Integer<std::int32_t>(v, "Int32"); }
};
template <>
struct Element<std::int64_t> {
  static std::int64_t Read(od::value& v) { return Integer<std::int64_t>(v, "Int64"); }
};
template <>
struct Element<bool> {
  static bool Read(od::value& v) {
    bool b = false;
    if (auto error = v.get_bool().get(b)) Check(error, Token(v), "Boolean");
    return b;
  }
};
template <>
struct Element<float> {
  static float Read(od::value& v) {
    const std::string_view token = Token(v);
    const od::json_type type = TypeOf(v);
    if (type == od::json_type::number) {
      // Integer text as its integer first (so "-0" is 0, as the tree reads it), then any number.
      double d = 0;
      std::int64_t i = 0;
      std::uint64_t u = 0;
      if (!v.get_int64().get(i)) {
        d = static_cast<double>(i);
      } else if (!v.get_uint64().get(u)) {
        d = static_cast<double>(u);
      } else {
        Check(v.get_double().get(d), token, "Single");
      }
      if (std::isfinite(d) && std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max())) {
        return static_cast<float>(d);
      }
    } else if (type == od::json_type::string) {
      const std::string_view text = String(v, "Single");
      if (text == "NaN") return std::numeric_limits<float>::quiet_NaN();
      if (text == "Infinity") return std::numeric_limits<float>::infinity();
      if (text == "-Infinity") return -std::numeric_limits<float>::infinity();
    }
    internal::ThrowConversion(token, "Single");
  }
};
template <>
struct Element<std::string> {
  static std::string Read(od::value& v) { return std::string(String(v, "String")); }
};
template <>
struct Element<Platform::DateTime> {
  static Platform::DateTime Read(od::value& v) {
    const std::string_view token = Token(v);
    if (TypeOf(v) == od::json_type::string) {
      if (auto parsed = internal::ParseDateTime(String(v, "DateTime"))) return *parsed;
    }
    internal::ThrowConversion(token, "DateTime");
  }
};
template <>
struct Element<Platform::TimeSpan> {
  static Platform::TimeSpan Read(od::value& v) {
    const std::string_view token = Token(v);
    if (TypeOf(v) == od::json_type::string) {
      if (auto parsed = internal::ParseDuration(String(v, "TimeSpan"))) return *parsed;
    }
    internal::ThrowConversion(token, "TimeSpan");
  }
};
// Flags: up to eight booleans (most significant bit first) or a number 0..255.
template <>
struct Element<PermissionsFlags> {
  static PermissionsFlags Read(od::value& v) {
    const std::string_view token = Token(v);
    const od::json_type type = TypeOf(v);
    if (type == od::json_type::array) {
      od::array array;
      Check(v.get_array().get(array), token, "PermissionsFlags");
      std::uint8_t bits = 0;
      std::size_t count = 0;
      for (auto element : array) {
        od::value item;
        if (auto error = element.get(item)) ThrowSyntax(error);
        bool b = false;
        if (++count > 8 || item.get_bool().get(b)) internal::ThrowConversion(token, "PermissionsFlags");
        bits = static_cast<std::uint8_t>((bits << 1) | (b ? 1 : 0));
      }
      if (count == 0) internal::ThrowConversion(token, "PermissionsFlags");
      return static_cast<PermissionsFlags>(bits);
    }
    if (type == od::json_type::number) {
      std::int64_t number = 0;
      if (!v.get_int64().get(number) && number >= 0 && number <= 255) return static_cast<PermissionsFlags>(number);
    }
    internal::ThrowConversion(token, "PermissionsFlags");
  }
};
// An action item: its object, or a string holding the object's text.
template <>
struct Element<Tables::ActionItem> {
  static Tables::ActionItem Read(od::value& v) {
    const std::string_view token = Token(v);
    const od::json_type type = TypeOf(v);
    if (type == od::json_type::string) return ActionItemConverter::FromJsonText(String(v, "ActionItem"));
    if (type == od::json_type::object) {
      od::object object;
      std::string_view text;
      if (auto error = v.get_object().get(object)) ThrowSyntax(error);
      if (auto error = object.raw_json().get(text)) ThrowSyntax(error);
      return ActionItemConverter::FromJsonText(text);
    }
    internal::ThrowConversion(token, "ActionItem");
  }
};
template <typename T>
struct Element<std::optional<T>> {
  static std::optional<T> Read(od::value& v) {
    if (IsNull(v)) return std::nullopt;
    return Element<T>::Read(v);
  }
};

template <typename T>
std::vector<T> Elements(od::value& v) {
  const std::string_view token = Token(v);
  od::array array;
  Check(v.get_array().get(array), token, "an array");
  std::vector<T> out;
  for (auto element : array) {
    od::value item;
    if (auto error = element.get(item)) ThrowSyntax(error);
    out.push_back(Element<T>::Read(item));
  }
  return out;
}

template <typename T>
struct Field {
  static void Read(od::value& v, T& field) { field = Element<T>::Read(v); }
};
// Text columns are assigned in place (a refill reuses the row's buffer).
template <>
struct Field<std::string> {
  static void Read(od::value& v, std::string& field) { field.assign(String(v, "String")); }
};
template <>
struct Field<std::optional<std::string>> {
  static void Read(od::value& v, std::optional<std::string>& field) {
    if (IsNull(v)) {
      field.reset();
    } else if (field) {
      field->assign(String(v, "String"));
    } else {
      field.emplace(String(v, "String"));
    }
  }
};
// An array column: the row's list refilled in place (null empties it), or a new list (null: none).
template <typename T>
struct Field<std::shared_ptr<RegistrableList<T>>> {
  static void Read(od::value& v, std::shared_ptr<RegistrableList<T>>& list) {
    if (IsNull(v)) {
      if (list) list->Populate(std::vector<T>());
      return;
    }
    std::vector<T> items = Elements<T>(v);
    if (list) {
      list->Populate(std::move(items));
    } else {
      list = std::make_shared<RegistrableList<T>>(std::move(items));
    }
  }
};

// Whether the key starting at `key` (just after its opening quote) is `name`, a plain identifier:
// the text holds the name's characters and then the closing quote. The text after a key always
// has the padding's length to read at least (the rest of the text, then its padding); a longer
// name is never taken as met here, and so goes the measured way.
bool KeyIs(const char* key, std::string_view name) noexcept {
  // The closing quote first: a key of another length is told apart without a compare.
  return name.size() < simdjson::SIMDJSON_PADDING && key[name.size()] == '"' &&
         std::memcmp(key, name.data(), name.size()) == 0;
}

// The name of a key starting at `key`: the text up to its closing quote, or, for a key with an
// escape, the key unescaped.
std::string_view KeyName(od::field& field, const char* key) {
  const char* end = key;
  while (*end != '"' && *end != '\\') ++end;
  if (*end == '"') return {key, static_cast<std::size_t>(end - key)};
  std::string_view name;
  if (auto error = field.unescaped_key().get(name)) ThrowSyntax(error);
  return name;
}

// --- writing ---

void WriteText(std::string& out, std::string_view text) {
  if (!simdjson::validate_utf8(text.data(), text.size())) {
    throw Platform::FormatException("A text value is not valid UTF-8 and cannot be written as JSON.");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.data() + plain, i - plain);
    plain = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
  }
  out.append(text.data() + plain, text.size() - plain);
  out += '"';
}

template <typename T>
void WriteNumber(std::string& out, T value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

template <typename T>
struct Writer;

template <>
struct Writer<std::int16_t> {
  static void Write(std::string& out, std::int16_t v) { WriteNumber(out, v); }
};
template <>
struct Writer<std::int32_t> {
  static void Write(std::string& out, std::int32_t v) { WriteNumber(out, v); }
};
template <>
struct Writer<std::int64_t> {
  static void Write(std::string& out, std::int64_t v) { WriteNumber(out, v); }
};
template <>
struct Writer<bool> {
  static void Write(std::string& out, bool v) { out += v ? "true" : "false"; }
};
template <>
struct Writer<float> {
  static void Write(std::string& out, float v) {
    if (std::isnan(v)) {
      out += "\"NaN\"";
    } else if (std::isinf(v)) {
      out += v > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    } else {
      // The JSON library's own shortest form, so the text matches its dump.
      char buffer[64];
      char* end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, internal::FloatAsDouble(v));
      out.append(buffer, end);
    }
  }
};
template <>
struct Writer<std::string> {
  static void Write(std::string& out, const std::string& v) { WriteText(out, v); }
};
template <>
struct Writer<Platform::DateTime> {
  static void Write(std::string& out, Platform::DateTime v) { WriteText(out, internal::DateTimeText(v)); }
};
template <>
struct Writer<Platform::TimeSpan> {
  static void Write(std::string& out, Platform::TimeSpan v) { WriteText(out, v.ToString()); }
};
template <>
struct Writer<PermissionsFlags> {
  static void Write(std::string& out, PermissionsFlags v) { WriteNumber(out, static_cast<std::uint8_t>(v)); }
};
// Members in the order the JSON library keeps them in a row: Done, ID, Name.
template <>
struct Writer<Tables::ActionItem> {
  static void Write(std::string& out, const Tables::ActionItem& item) {
    out += "{\"Done\":";
    out += item.Done() ? "true" : "false";
    out += ",\"ID\":";
    WriteNumber(out, item.ID());
    out += ",\"Name\":";
    if (item.Name()) {
      WriteText(out, *item.Name());
    } else {
      out += "null";
    }
    out += '}';
  }
};
template <typename T>
struct Writer<std::optional<T>> {
  static void Write(std::string& out, const std::optional<T>& v) {
    if (v) {
      Writer<T>::Write(out, *v);
    } else {
      out += "null";
    }
  }
};
template <typename T>
struct Writer<std::shared_ptr<RegistrableList<T>>> {
  static void Write(std::string& out, const std::shared_ptr<RegistrableList<T>>& list) {
    if (!list) {
      out += "null";
      return;
    }
    out += '[';
    bool first = true;
    for (const T& item : list->Snapshot()) {
      if (!first) out += ',';
      first = false;
      Writer<T>::Write(out, item);
    }
    out += ']';
  }
};

// Reads the document's top value through `onValue`, then requires the text to end there.
template <typename F>
void ReadDocument(od::parser& parser, const simdjson::padded_string_view& input, std::string_view table, F&& onValue) {
  try {
    od::document document;
    if (auto error = parser.iterate(input).get(document)) ThrowSyntax(error);
    onValue(document);
    const char* rest = nullptr;
    if (document.current_location().get(rest) != simdjson::OUT_OF_BOUNDS) {
      throw Platform::FormatException("The JSON text is not valid: there is more text after its value.");
    }
  } catch (const MemberFault& fault) {
    ThrowRowFault(table, fault.member, fault.detail);
  } catch (const Platform::FormatException& e) {
    ThrowRowFault(table, {}, e.Message());
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const simdjson::simdjson_error& e) {
    ThrowRowFault(table, {}, e.what());
  } catch (const std::exception& e) {
    // A row that its table's own checks refuse.
    ThrowRowFault(table, {}, e.what());
  }
}

// Reads `input` as a JSON array and hands each element to `onRow`.
void ReadArray(od::parser& parser, const simdjson::padded_string_view& input, std::string_view table,
               FunctionRef<void(WireValue&)> onRow) {
  ReadDocument(parser, input, table, [&](od::document& document) {
    od::array array;
    if (auto error = document.get_array().get(array)) {
      if (error == simdjson::INCORRECT_TYPE) throw Platform::FormatException("The answer is not a JSON array.");
      ThrowSyntax(error);
    }
    for (auto element : array) {
      od::value value;
      if (auto error = element.get(value)) ThrowSyntax(error);
      WireValue wire(&value);
      onRow(wire);
    }
  });
}

// An answer is read in runs when it holds at least two runs of about this much text.
constexpr std::size_t kRunBytes = 256 * 1024;

bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Up to `count` runs of whole rows of an answer written as the service writes it,
// [{"Key":...},{"Key":...},...], each cut before a row that opens with the first row's first key:
// the texts between the cuts, without the commas cut at. Empty when the text is not of that form
// or has no place to cut. In JSON text, "},{"Key": can stand only between two objects (inside a
// string its quote would be escaped), but those may be nested ones: a cut there leaves a run that
// is not whole, which fails when it is read. Runs that all read as arrays join into the answer's
// array, so a reader that checks every run reads exactly what reading the whole text would.
std::vector<std::string_view> RowRuns(std::string_view text, std::size_t count) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  if (count < 2 || text.size() < 2 || text.front() != '[' || text.back() != ']') return {};
  const std::string_view body = text.substr(1, text.size() - 2);
  const std::size_t keyEnd = body.starts_with("{\"") ? body.find('"', 2) : std::string_view::npos;
  if (keyEnd == std::string_view::npos || keyEnd + 1 >= body.size() || body[keyEnd + 1] != ':' ||
      body.substr(2, keyEnd - 2).find('\\') != std::string_view::npos) {
    return {};
  }
  const std::string rowStart = "},{" + std::string(body.substr(1, keyEnd + 1));  // },{"Key":
  std::vector<std::string_view> runs;
  std::size_t start = 0;
  for (std::size_t k = 1; k < count; ++k) {
    const std::size_t at = body.find(rowStart, std::max(start, body.size() / count * k));
    if (at == std::string_view::npos) break;
    runs.push_back(body.substr(start, at + 1 - start));  // up to the row's closing brace
    start = at + 2;                                       // from the next row's opening brace
  }
  if (!runs.empty()) runs.push_back(body.substr(start));
  return runs;
}

}  // namespace

std::size_t WireLayout::SortedPosition(std::string_view name) const noexcept {
  const auto at = std::lower_bound(sorted.begin(), sorted.end(), name,
                                   [&](std::uint8_t index, std::string_view n) { return names[index] < n; });
  if (at == sorted.end() || names[*at] != name) return sorted.size();
  return static_cast<std::size_t>(at - sorted.begin());
}

int WireLayout::Find(std::string_view name) const noexcept {
  const std::size_t position = SortedPosition(name);
  return position == sorted.size() ? -1 : sorted[position];
}

void ThrowRowFault(std::string_view table, std::string_view member, std::string_view detail) {
  if (member.empty()) throw Platform::FormatException(Platform::Format("Could not read a {0} row: {1}", table, detail));
  throw Platform::FormatException(
      Platform::Format("Could not read a {0} row: member \"{1}\": {2}", table, member, detail));
}

static_assert(kReadAhead == simdjson::SIMDJSON_PADDING);

void PadForReading(std::string& text) {
  if (text.capacity() < text.size() + kReadAhead) text.reserve(text.size() + kReadAhead);
}

void ReadRowArray(const std::string& text, std::string_view table, FunctionRef<void(WireValue&)> onRow) {
  std::string copy;
  const std::string* source = &text;
  if (text.capacity() < text.size() + simdjson::SIMDJSON_PADDING) {
    copy.reserve(text.size() + simdjson::SIMDJSON_PADDING);
    copy = text;
    source = &copy;
  }
  ParserLease lease;
  ReadArray(lease.Parser(), simdjson::padded_string_view(source->data(), source->size(), source->capacity()), table,
            onRow);
}

void ReadRowArrayInRuns(const std::string& text, std::string_view table, FunctionRef<void(std::size_t count)> runs,
                        FunctionRef<void(std::size_t run, WireValue&)> onRow) {
  // A small answer is read whole, without a look at the pool.
  if (const std::size_t most = text.size() / kRunBytes; most > 1) {
    Platform::ThreadPool& pool = Platform::ThreadPool::Instance();
    const std::vector<std::string_view> cut = RowRuns(text, std::min(pool.ThreadCount(), most));
    if (cut.size() > 1) {
      runs(cut.size());
      try {
        pool.ParallelFor(cut.size(), [&](std::size_t run) {
          ParserLease lease;
          std::string& copy = lease.Text();
          copy.reserve(cut[run].size() + 2 + simdjson::SIMDJSON_PADDING);
          copy.assign(1, '[').append(cut[run]).push_back(']');
          ReadArray(lease.Parser(), simdjson::padded_string_view(copy.data(), copy.size(), copy.capacity()), table,
                    [&](WireValue& object) { onRow(run, object); });
        });
        return;
      } catch (const Platform::FormatException&) {
        // Read again whole below: the fault reported is then the first one in the text.
      }
    }
  }
  runs(1);
  ReadRowArray(text, table, [&](WireValue& object) { onRow(0, object); });
}

void ReadRowText(std::string_view text, std::string_view table, FunctionRef<void(WireValue&)> onRow) {
  const simdjson::padded_string padded(text);
  ParserLease lease;
  ReadDocument(lease.Parser(), padded, table, [&](od::document& document) {
    od::value value;
    if (auto error = document.get_value().get(value)) ThrowSyntax(error);
    WireValue wire(&value);
    onRow(wire);
  });
}

ColumnMask ReadRowObject(WireValue& object, const WireLayout& layout, ColumnReader read, void* row) {
  od::object members;
  if (auto error = V(object).get_object().get(members)) {
    if (error == simdjson::INCORRECT_TYPE) throw Platform::FormatException("A row must be a JSON object.");
    ThrowSyntax(error);
  }
  ColumnMask present;
  const std::size_t count = layout.names.size();
  std::size_t next = 0;        // the column after the last one met, for members in column order
  std::size_t nextSorted = 0;  // likewise in name order
  for (auto result : members) {
    if (auto error = result.error()) ThrowSyntax(error);
    od::field& field = result.value_unsafe();  // used where it stands, not copied
    // The key as it stands in the text (a closed string: the parse checked that): the expected
    // names are compared with it in place, and only another key is measured or unescaped.
    const char* key = reinterpret_cast<const char*>(field.key().raw());
    // Both cursors move to the member met, so members in either order are met by one compare.
    int index = -1;
    if (next < count && KeyIs(key, layout.names[next])) {
      index = static_cast<int>(next);
      if (!layout.positions.empty()) nextSorted = layout.positions[next] + std::size_t{1};
    } else if (nextSorted < count && KeyIs(key, layout.names[layout.sorted[nextSorted]])) {
      index = layout.sorted[nextSorted++];
    } else if (const std::size_t position = layout.SortedPosition(KeyName(field, key)); position < count) {
      index = layout.sorted[position];
      nextSorted = position + 1;
    }
    if (index < 0) continue;  // not a column: skipped
    next = static_cast<std::size_t>(index) + 1;
    WireValue wire(&field.value());
    try {
      read(row, static_cast<std::size_t>(index), wire);
    } catch (const Platform::FormatException& e) {
      throw MemberFault{std::string(layout.names[static_cast<std::size_t>(index)]), e.Message()};
    }
    present.set(static_cast<std::size_t>(index));
  }
  return present;
}

void ReadMembers(WireValue& object, FunctionRef<void(std::string_view name, WireValue& value)> onMember) {
  od::object members;
  if (auto error = V(object).get_object().get(members)) {
    if (error == simdjson::INCORRECT_TYPE) internal::ThrowConversion(Token(V(object)), "an object");
    ThrowSyntax(error);
  }
  for (auto field : members) {
    std::string_view name;
    if (auto error = field.unescaped_key().get(name)) ThrowSyntax(error);
    od::value value;
    if (auto error = field.value().get(value)) ThrowSyntax(error);
    WireValue wire(&value);
    onMember(name, wire);
  }
}

std::string_view RawJson(WireValue& value) {
  od::value& v = V(value);
  std::string_view text;
  const od::json_type type = TypeOf(v);
  if (type == od::json_type::object) {
    od::object object;
    if (auto error = v.get_object().get(object)) ThrowSyntax(error);
    if (auto error = object.raw_json().get(text)) ThrowSyntax(error);
  } else if (type == od::json_type::array) {
    od::array array;
    if (auto error = v.get_array().get(array)) ThrowSyntax(error);
    if (auto error = array.raw_json().get(text)) ThrowSyntax(error);
  } else {
    text = Token(v);
  }
  return text;
}

template <typename T>
void ReadWire(WireValue& value, T& field) {
  Field<T>::Read(V(value), field);
}

template <typename T>
void WriteWire(std::string& out, const T& value) {
  Writer<T>::Write(out, value);
}

#define KELVORA_WIRE_TYPE(...)                                   \
  template void ReadWire<__VA_ARGS__>(WireValue&, __VA_ARGS__&); \
  template void WriteWire<__VA_ARGS__>(std::string&, const __VA_ARGS__&);
#define KELVORA_WIRE_SCALAR(...)                \
  KELVORA_WIRE_TYPE(__VA_ARGS__)                \
  KELVORA_WIRE_TYPE(std::optional<__VA_ARGS__>) \
  KELVORA_WIRE_TYPE(std::shared_ptr<RegistrableList<__VA_ARGS__>>)

KELVORA_WIRE_SCALAR(std::int16_t)
KELVORA_WIRE_SCALAR(std::int32_t)
KELVORA_WIRE_SCALAR(std::int64_t)
KELVORA_WIRE_SCALAR(float)
KELVORA_WIRE_SCALAR(PermissionsFlags)
KELVORA_WIRE_TYPE(bool)
KELVORA_WIRE_TYPE(std::optional<bool>)
KELVORA_WIRE_TYPE(std::string)
KELVORA_WIRE_TYPE(std::optional<std::string>)
KELVORA_WIRE_TYPE(std::shared_ptr<RegistrableList<std::optional<std::string>>>)
KELVORA_WIRE_TYPE(Platform::DateTime)
KELVORA_WIRE_TYPE(std::optional<Platform::DateTime>)
KELVORA_WIRE_TYPE(Platform::TimeSpan)
KELVORA_WIRE_TYPE(std::optional<Platform::TimeSpan>)
KELVORA_WIRE_TYPE(std::shared_ptr<RegistrableList<Tables::ActionItem>>)

#undef KELVORA_WIRE_SCALAR
#undef KELVORA_WIRE_TYPE

}  // namespace Kelvora::Client::JsonConverters
