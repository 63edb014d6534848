// WireJson: rows read straight from the JSON text of a service answer or a cache file, and
// written straight into text, without building a JSON tree. The generated table classes use
// it; RowType offers it per class.
//
//   JsonConverters::ReadRowArray(answerText, "DbMemberEmails", [&](WireValue& object) { ... });
//   ColumnMask present = JsonConverters::ReadRowObject(object, layout, &ReadColumn, row);
//   JsonConverters::ReadWire(value, city);    // one column value, by its field type
//   JsonConverters::WriteWire(out, city);     // appends the value's JSON text to `out`
//
// Reading keeps every rule of JsonValue<T> (JsonValue.h): integers in the type's range and never
// fractional, floats also as "NaN"/"Infinity"/"-Infinity", zone-less times as UTC, flags as up to
// eight booleans or a number 0..255, action items as an object or a string holding one, text
// lists with nulls, a missing member leaving its field alone. Members come in any order; unknown
// ones are skipped; a member given twice is read twice, so the last one wins. Any fault (text
// that is not JSON, truncated or with a bad escape, a value of the wrong form) throws
// Platform::FormatException naming the table and the member.
//
// Writing gives exactly the text that the JSON library's compact dump gives for the same values
// (members in byte order of their names, the library's shortest float form, the same escapes),
// so stored files and comparisons keep their bytes.
//
// Any thread: each read takes a parser of its own from a shared pool (their buffers are kept).
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace Kelvora::Client::JsonConverters {

// One JSON value of the text being read; valid only inside the call that hands it out.
class WireValue {
 public:
  explicit WireValue(void* value) noexcept : value_(value) {}
  [[nodiscard]] void* Raw() const noexcept { return value_; }

 private:
  void* value_;
};

// The columns of one row that a read met, by column index.
inline constexpr std::size_t kMaxWireColumns = 128;
using ColumnMask = std::bitset<kMaxWireColumns>;

// A table's member names: `names` in column order, `sorted` the column indexes in byte order of
// the names (for members that do not come in column order), and `positions` each column's place
// in `sorted` (may be left empty: reading then follows name order less closely).
struct WireLayout {
  std::span<const std::string_view> names;
  std::span<const std::uint8_t> sorted;
  std::span<const std::uint8_t> positions = {};

  // The column index of a member name, or -1.
  [[nodiscard]] int Find(std::string_view name) const noexcept;
  // The name's place in `sorted`, or sorted.size().
  [[nodiscard]] std::size_t SortedPosition(std::string_view name) const noexcept;
};

// A borrowed callable, for the readers' callbacks (no allocation, no template in the reader).
template <typename Signature>
class FunctionRef;
template <typename R, typename... A>
class FunctionRef<R(A...)> {
 public:
  template <typename F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef>) FunctionRef(F&& f)
  noexcept  // NOLINT
      : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))), call_([](void* o, A... a) -> R {
          return (*static_cast<std::remove_reference_t<F>*>(o))(std::forward<A>(a)...);
        }) {}
  R operator()(A... a) const { return call_(object_, std::forward<A>(a)...); }

 private:
  void* object_;
  R (*call_)(void*, A...);
};

// Reads the column `index` of `row` from `value`.
using ColumnReader = void (*)(void* row, std::size_t index, WireValue& value);
// The reader of a table class T (any class with ReadWireColumn), `row` being a T*.
template <typename T>
void ReadColumnOf(void* row, std::size_t index, WireValue& value) {
  static_cast<T*>(row)->ReadWireColumn(index, value);
}

// The spare capacity after a text's characters that lets ReadRowArray read the text in place.
inline constexpr std::size_t kReadAhead = 64;

// Parses `text` as a JSON array and hands each element (which must be an object) to `onRow`.
// Read in place when `text` has the parser's spare capacity (PadForReading), else from a copy.
void ReadRowArray(const std::string& text, std::string_view table, FunctionRef<void(WireValue&)> onRow);
// As ReadRowArray, for an answer of row objects: a large one is read in runs of whole rows at
// once on the thread pool. `runs(count)` is told how many runs there are before any row is read,
// and `onRow(run, object)` gets the rows of each run in order (the runs at the same time, so
// `onRow` must let two runs in at once). When any run fails, `runs(1)` is told again and the whole
// text is read as run 0: the fault reported is the first one in the text, as ReadRowArray's.
void ReadRowArrayInRuns(const std::string& text, std::string_view table, FunctionRef<void(std::size_t count)> runs,
                        FunctionRef<void(std::size_t run, WireValue&)> onRow);
// Gives `text` the spare capacity that ReadRowArray reads in place (its characters stay as they are).
void PadForReading(std::string& text);
// Parses `text` as one JSON object and hands it to `onRow`.
void ReadRowText(std::string_view text, std::string_view table, FunctionRef<void(WireValue&)> onRow);
// Reads the members of a row object through `read`; returns the columns met.
ColumnMask ReadRowObject(WireValue& object, const WireLayout& layout, ColumnReader read, void* row);

// A column value from JSON, by field type (the types of the generated columns).
template <typename T>
void ReadWire(WireValue& value, T& field);

// The value's JSON text, appended to `out`.
template <typename T>
void WriteWire(std::string& out, const T& value);

// A member name and its colon (names are plain identifiers): "name":
inline void WriteName(std::string& out, std::string_view name, bool first) {
  out += first ? "{\"" : ",\"";
  out += name;
  out += "\":";
}

// Throws FormatException "Could not read a {table} row: {detail}", naming the member when given.
[[noreturn]] void ThrowRowFault(std::string_view table, std::string_view member, std::string_view detail);

}  // namespace Kelvora::Client::JsonConverters
