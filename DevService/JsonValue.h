// JsonValue: turns one column value, as PostgreSQL gives it for the select expression of
// RequestSql, into the JSON form the client reads.
//
//   std::string out;
//   DevService::AppendJsonValue(out, column, "2024-03-05 14:07:09", /*isNull=*/false);
//   // out == "\"2024-03-05T14:07:09Z\""
//
// Forms: numbers and booleans as JSON numbers and booleans; date-times as ISO text with "Z"
// (the stored values are UTC); durations "[-][d.]hh:mm:ss[.fffffff]"; permission flags as six
// booleans, most significant first; action items as JSON strings holding the item's JSON
// object; arrays as JSON arrays of those forms; NULL as null. Pure; any thread.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "DevService/Schema.h"

namespace DevService {

// Writes JSON text at the end of a string through a pointer: room is made once per value, not
// per byte, and the string holds exactly what was written once the writer is finished (or gone).
// Appending to the string in between needs Finish first.
class JsonWriter final {
 public:
  explicit JsonWriter(std::string& out);
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;
  ~JsonWriter();

  void Raw(std::string_view text) {
    std::memcpy(Room(text.size()), text.data(), text.size());
    used_ += text.size();
  }
  void Raw(char c) {
    *Room(1) = c;
    ++used_;
  }
  // A JSON string of text (UTF-8 passed through, control characters escaped).
  void String(std::string_view text);
  // A date-time in PostgreSQL's ISO text as a JSON string of the ISO form with "Z".
  void DateTime(std::string_view text);
  // One column value in the form described above.
  void Value(const ColumnSchema& column, std::string_view text, bool isNull);
  // Raw text (a member name and its punctuation), then the value as Value writes it; the common
  // forms are written in place behind a single check for room.
  void Field(std::string_view prefix, const ColumnSchema& column, std::string_view text, bool isNull);
  void Finish();

 private:
  // A pointer to at least `size` writable bytes after what was written.
  char* Room(std::size_t size) {
    if (out_.size() - used_ < size) Grow(size);
    return out_.data() + used_;
  }
  void Grow(std::size_t size);

  std::string& out_;
  std::size_t start_;
  std::size_t used_;
};

void AppendJsonValue(std::string& out, const ColumnSchema& column, std::string_view text, bool isNull);
// A JSON string of text (UTF-8 passed through, control characters escaped).
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace DevService
