// IDbDated: a row with a `lastUpdated` column; DbDated: its static helpers.
//
//   row->Updated();                                         // now, without a change event
//   DbDated::GetLastUpdatedColumn<DbProjectMaster>();       // "pm5.lastUpdated"
//
// The client stamps a dated row before an insert and sends the new time with every change.
#pragma once

#include <string>

#include "Kelvora.Client/ColumnInfo.h"
#include "Kelvora.Client/IDbRow.h"
#include "Platform/Core/DateTime.h"

namespace Kelvora::Client {

class IDbDated : public virtual IDbRow {
 public:
  [[nodiscard]] virtual Platform::DateTime LastUpdated() const = 0;
  // The `lastUpdated` column, kind DateTime.
  [[nodiscard]] virtual ColumnInfo LastUpdatedColumn() const = 0;
  // Sets the last-updated time to the current local time without a change event.
  virtual void Updated() = 0;
};

class DbDated final {
 public:
  DbDated() = delete;
  // The qualified last-updated column of table class T (its Abbr and ".lastUpdated").
  template <typename T>
  [[nodiscard]] static std::string GetLastUpdatedColumn() {
    return std::string(T::Abbr) + ".lastUpdated";
  }
};

}  // namespace Kelvora::Client
