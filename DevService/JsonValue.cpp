#include "DevService/JsonValue.h"

#include <cstdint>
#include <nlohmann/json.hpp>

#include "Platform/Core/Exceptions.h"
#include "Platform/Core/TimeSpan.h"

namespace DevService {
namespace {

using Json = nlohmann::ordered_json;

// "2024-03-05 14:07:09.5" (DateStyle ISO) or "2024-03-05T14:07:09.5" (to_json) to the ISO form
// with "Z"; "infinity" and the like stay as they are.
std::string DateTimeText(std::string_view text) {
  std::string iso(text);
  if (iso.size() >= 19 && (iso[10] == ' ' || iso[10] == 'T')) {
    iso[10] = 'T';
    iso += 'Z';
  }
  return iso;
}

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

void AppendScalar(std::string& out, ColumnType type, std::string_view text) {
  switch (type) {
    case ColumnType::Int16:
    case ColumnType::Int32:
    case ColumnType::Int64:
      out += text;
      return;
    case ColumnType::Float:
    case ColumnType::Double:
      // NaN and the infinities have no JSON number; they go as text.
      if (text.find_first_of("NI") != std::string_view::npos) {
        AppendJsonString(out, text);
      } else {
        out += text;
      }
      return;
    case ColumnType::Bool:
      out += text == "t" ? "true" : "false";
      return;
    case ColumnType::DateTime:
      AppendJsonString(out, DateTimeText(text));
      return;
    case ColumnType::TimeSpan:
      AppendJsonString(out, DurationText(text));
      return;
    case ColumnType::Flags:
      AppendFlags(out, text);
      return;
    case ColumnType::Text:
    case ColumnType::ActionItem:
      AppendJsonString(out, text);
      return;
  }
}

// to_json of an array column; the element forms that differ from PostgreSQL's JSON are rewritten.
void AppendArray(std::string& out, ColumnType type, std::string_view json) {
  switch (type) {
    case ColumnType::DateTime:
    case ColumnType::Flags:
    case ColumnType::ActionItem:
    case ColumnType::TimeSpan:
      break;
    default:
      out += json;  // numbers, booleans and texts are already in their JSON form
      return;
  }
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
      AppendJsonString(out, DateTimeText(element.get_ref<const std::string&>()));
    } else {
      AppendJsonString(out, element.dump());
    }
  }
  out += ']';
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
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
        if (u < 0x20) {
          out += "\\u00";
          out += kHex[u >> 4];
          out += kHex[u & 15];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void AppendJsonValue(std::string& out, const ColumnSchema& column, std::string_view text, bool isNull) {
  if (isNull) {
    out += "null";
  } else if (column.IsArray) {
    AppendArray(out, column.Type, text);
  } else {
    AppendScalar(out, column.Type, text);
  }
}

}  // namespace DevService
