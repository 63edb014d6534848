// IDbRow and IDbRowOf<T>: the role every table row takes, and the key in its own width.
//
//   void Show(IDbRow& any) { DbRow& row = any.AsRow(); ... }
//   std::int16_t key = status->RowID();           // a lookup row with a 16-bit key
//
// Row interfaces are abstract classes inherited virtually, so a table class may take several
// roles that share a base (a deliverable is both a child and a parent).
#pragma once

namespace Kelvora::Client {

class DbRow;

class IDbRow {
 public:
  virtual ~IDbRow() = default;
  // The row itself as the row base.
  [[nodiscard]] virtual DbRow& AsRow() = 0;
  [[nodiscard]] virtual const DbRow& AsRow() const = 0;

 protected:
  IDbRow() = default;
  IDbRow(const IDbRow&) = default;
  IDbRow& operator=(const IDbRow&) = default;
};

// A row whose key is read in its own width T (std::int64_t, std::int32_t or std::int16_t).
template <typename T>
class IDbRowOf : public virtual IDbRow {
 public:
  [[nodiscard]] virtual T RowID() const = 0;
};

}  // namespace Kelvora::Client
