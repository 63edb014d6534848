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
  static constexpr char kHex[] = "0123456789abcdef";
  char* const start = Room(text.size() * 6 + 2);  // "\u00XX" at most for a byte
  char* p = start;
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
  used_ += static_cast<std::size_t>(p - start);
}

void JsonWriter::DateTime(std::string_view text) {
  if (text.size() < 19 || (text[10] != ' ' && text[10] != 'T')) {
    String(text);
    return;
  }
  char* p = Room(text.size() + 3);
  *p++ = '"';
  std::memcpy(p, text.data(), 10);
  p[10] = 'T';
  std::memcpy(p + 11, text.data() + 11, text.size() - 11);
  p += text.size();
  *p++ = 'Z';
  *p = '"';
  used_ += text.size() + 3;
}

void JsonWriter::Value(const ColumnSchema& column, std::string_view text, bool isNull) {
  if (isNull) {
    Raw("null");
    return;
  }
  if (column.IsArray) {
    if (ArrayIsJsonAsItIs(column.Type)) {
      Raw(text);
    } else {
      Finish();
      AppendRewrittenArray(out_, column.Type, text);
      used_ = out_.size();
    }
    return;
  }
  switch (column.Type) {
    case ColumnType::Int16:
    case ColumnType::Int32:
    case ColumnType::Int64:
      Raw(text);
      return;
    case ColumnType::Float:
    case ColumnType::Double:
      // NaN and the infinities have no JSON number; they go as text.
      if (text.find_first_of("NI") != std::string_view::npos) {
        String(text);
      } else {
        Raw(text);
      }
      return;
    case ColumnType::Bool:
      Raw(text == "t" ? std::string_view("true") : std::string_view("false"));
      return;
    case ColumnType::DateTime:
      DateTime(text);
      return;
    case ColumnType::TimeSpan:
      String(DurationText(text));
      return;
    case ColumnType::Flags:
      Finish();
      AppendFlags(out_, text);
      used_ = out_.size();
      return;
    case ColumnType::Text:
    case ColumnType::ActionItem:
      String(text);
      return;
  }
}

void AppendJsonString(std::string& out, std::string_view text) { JsonWriter(out).String(text); }

void AppendJsonValue(std::string& out, const ColumnSchema& column, std::string_view text, bool isNull) {
  JsonWriter(out).Value(column, text, isNull);
}

}  // namespace DevService
