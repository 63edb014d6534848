// DbFieldMaster: one row of table "fm2", the catalogue entry of one UI field: its name, the
// features it belongs to, its display texts, input limits, visibility by membership, help code
// and an optional JSON value with structured texts or settings. The columns, the tuple and the
// JSON form come from the generated base (schema.json); this class reads the limit and the JSON
// value.
//
//   field->GetMaxCharacters();                              // InvalidOperationException when NULL
//   auto info = field->GetJsonValue<SendDisplayInfo>();     // T{} when the field has no JSON value
//   CatalogueFormat(field->Value1().value_or(""), count);   // catalogue texts as formats: never fails
//
// The app only reads field rows; the seed writes a JSON value that names rows it made itself
// (SetJsonValue, sent as a column update). Rows are held as std::shared_ptr. Not locked: setters
// raise their events on the calling thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Kelvora.Client/Tables/CatalogueJson.h"
#include "Kelvora.Client/Tables/Generated/DbFieldMasterBase.h"

namespace Kelvora::Client::Tables {

class DbFieldMaster final : public DbFieldMasterBase {
 public:
  // "{0} on field {1} is NULL but was accessed." ({0} the column, {1} the field's name).
  static constexpr std::string_view NullColumnFormat = "{0} on field {1} is NULL but was accessed.";

  explicit DbFieldMaster(Passkey key) : DbFieldMasterBase(key) {}

  // The maximum input length; InvalidOperationException (NullColumnFormat with "maxCharacters")
  // when the field has none.
  [[nodiscard]] std::int32_t GetMaxCharacters() const;

  // The JSON value read as T by CatalogueJson (member names in any case); T{} when the field has
  // none. FormatException when it does not fit T. Nothing is cached: callers keep the result.
  template <typename T>
  [[nodiscard]] T GetJsonValue() const {
    if (!jsonValue) return T{};
    return CatalogueJson::Parse<T>(*jsonValue);
  }
  // Stores the JSON value's text (not checked as JSON) and raises the column's change.
  void SetJsonValue(std::optional<std::string> value);
};

}  // namespace Kelvora::Client::Tables
