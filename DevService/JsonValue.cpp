#include "DevService/JsonValue.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>

#include "Platform/Core/Exceptions.h"
#include "Platform/Core/TimeSpan.h"

namespace DevService {
namespace {

using Json = nlohmann::ordered_json;

// Seconds as extract(epoch) writes them ("5430.500000", "-90") to the duration text.
std::string DurationText(std::string_view seconds) {
  bool negative = !seconds.empty() && seconds[0] == '-';
  if (negative) seconds.remove_prefix(1);
  std::int64_t ticks = 0;
  std::size_t i = 0;
  for (; i < seconds.size() && seconds[i] != '.'; ++i) {
    if (seconds[i] < '0' || seconds[i] > '9') throw Platform::FormatException("Bad interval value.");
    ticks = ticks * 10 + (seconds[i] - '0');
  }
  ticks *= Platform::TimeSpan::TicksPerSecond;
  std::int64_t scale = Platform::TimeSpan::TicksPerSecond / 10;
  for (++i; i < seconds.size() && scale > 0; ++i, scale /= 10) {
    if (seconds[i] < '0' || seconds[i] > '9') throw Platform::FormatException("Bad interval value.");
    ticks += (seconds[i] - '0') * scale;
  }
  return Platform::TimeSpan(negative ? -ticks : ticks).ToString();
}

void AppendFlags(std::string& out, std::string_view bits) {
  out += '[';
  for (std::size_t i = 0; i < bits.size(); ++i) {
    if (i) out += ',';
    out += bits[i] == '1' ? "true" : "false";
  }
  out += ']';
}

// Arrays whose elements PostgreSQL's JSON writes in their JSON form already: numbers, booleans, texts.
bool ArrayIsJsonAsItIs(ColumnType type) {
  return type != ColumnType::DateTime && type != ColumnType::Flags && type != ColumnType::ActionItem &&
         type != ColumnType::TimeSpan;
}

// to_json of an array column whose element forms differ from PostgreSQL's JSON: rewritten.
void AppendRewrittenArray(std::string& out, ColumnType type, std::string_view json) {
  Json array = Json::parse(json);
  out += '[';
  bool first = true;
  for (const Json& element : array) {
    if (!first) out += ',';
    first = false;
    if (element.is_null()) {
      out += "null";
    } else if (type == ColumnType::ActionItem) {
      AppendJsonString(out, element.dump());
    } else if (type == ColumnType::Flags) {
      AppendFlags(out, element.get_ref<const std::string&>());
    } else if (type == ColumnType::DateTime) {
      JsonWriter(out).DateTime(element.get_ref<const std::string&>());
    } else {
      AppendJsonString(out, element.dump());
    }
  }
  out += ']';
}

// The room a value's text needs at most in any in-place form: six bytes per byte escaped, the
// quotes, and the "Z" of a date-time.
std::size_t MostRoom(std::string_view text) { return text.size() * 6 + 3; }

// A JSON string of text at p (UTF-8 passed through, control characters escaped); the end.
char* StringAt(char* p, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  *p++ = '"';
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u != '"' && u != '\\') {
      *p++ = c;
      continue;
    }
    *p++ = '\\';
    switch (u) {
      case '"':
      case '\\':
        *p++ = c;
        break;
      case '\n':
        *p++ = 'n';
        break;
      case '\r':
        *p++ = 'r';
        break;
      case '\t':
        *p++ = 't';
        break;
      default:
        *p++ = 'u';
        *p++ = '0';
        *p++ = '0';
        *p++ = kHex[u >> 4];
        *p++ = kHex[u & 15];
    }
  }
  *p++ = '"';
  return p;
}

// A date-time in PostgreSQL's ISO text at p as a JSON string of the ISO form with "Z"; the end.
char* DateTimeAt(char* p, std::string_view text) {
  if (text.size() < 19 || (text[10] != ' ' && text[10] != 'T')) return StringAt(p, text);
  *p++ = '"';
  std::memcpy(p, text.data(), 10);
  p[10] = 'T';
  std::memcpy(p + 11, text.data() + 11, text.size() - 11);
  p += text.size();
  *p++ = 'Z';
  *p++ = '"';
  return p;
}

char* RawAt(char* p, std::string_view text) {
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

// The forms written in place, the value's end; nullptr for the others (durations, flags, arrays
// whose elements are rewritten), which go through Value.
char* InPlaceAt(char* p, const ColumnSchema& column, std::string_view text, bool isNull) {
  if (isNull) return RawAt(p, "null");
  if (column.IsArray) return ArrayIsJsonAsItIs(column.Type) ? RawAt(p, text) : nullptr;
  switch (column.Type) {
    case ColumnType::Int16:
    case ColumnType::Int32:
    case ColumnType::Int64:
      return RawAt(p, text);
    case ColumnType::Float:
    case ColumnType::Double:
      // NaN and the infinities have no JSON number; they go as text.
      return text.find_first_of("NI") != std::string_view::npos ? StringAt(p, text) : RawAt(p, text);
    case ColumnType::Bool:
      return RawAt(p, text == "t" ? std::string_view("true") : std::string_view("false"));
    case ColumnType::DateTime:
      return DateTimeAt(p, text);
    case ColumnType::Text:
    case ColumnType::ActionItem:
      return StringAt(p, text);
    case ColumnType::TimeSpan:
    case ColumnType::Flags:
      break;
  }
  return nullptr;
}

}  // namespace

JsonWriter::JsonWriter(std::string& out) : out_(out), start_(out.size()), used_(out.size()) {}

JsonWriter::~JsonWriter() { Finish(); }

void JsonWriter::Finish() { out_.resize(used_); }

void JsonWriter::Grow(std::size_t size) {
  // By what this writer wrote so far, at most 16 KiB at a time: the zeros that resize writes
  // cover little more than what is written, and a writer of one value adds no more.
  constexpr std::size_t kMaxStep = 16 * 1024;
  out_.resize(used_ + size + std::min(kMaxStep, used_ - start_));
}

void JsonWriter::String(std::string_view text) {
  char* start = Room(MostRoom(text));
  used_ += static_cast<std::size_t>(StringAt(start, text) - start);
}

void JsonWriter::DateTime(std::string_view text) {
  char* start = Room(MostRoom(text));
  used_ += static_cast<std::size_t>(DateTimeAt(start, text) - start);
}

void JsonWriter::Value(const ColumnSchema& column, std::string_view text, bool isNull) {
  char* start = Room(MostRoom(text) + 5);  // "false" and "null" are longer than an empty text
  if (char* end = InPlaceAt(start, column, text, isNull)) {
    used_ += static_cast<std::size_t>(end - start);
    return;
  }
  if (column.IsArray) {
    Finish();
    AppendRewrittenArray(out_, column.Type, text);
    used_ = out_.size();
  } else if (column.Type == ColumnType::TimeSpan) {
    String(DurationText(text));
  } else {
    Finish();
    AppendFlags(out_, text);
    used_ = out_.size();
  }
}

void JsonWriter::Field(std::string_view prefix, const ColumnSchema& column, std::string_view text, bool isNull) {
  char* start = Room(prefix.size() + MostRoom(text) + 5);
  char* end = InPlaceAt(RawAt(start, prefix), column, text, isNull);
  if (end) {
    used_ += static_cast<std::size_t>(end - start);
    return;
  }
  used_ += prefix.size();
  Value(column, text, isNull);
}

void AppendJsonString(std::string& out, std::string_view text) { JsonWriter(out).String(text); }

void AppendJsonValue(std::string& out, const ColumnSchema& column, std::string_view text, bool isNull) {
  JsonWriter(out).Value(column, text, isNull);
}

}  // namespace DevService
