// PhoneNum: a telephone number as country prefix, three-digit area code and seven-digit number.
//
//   PhoneNum::Parse("+1 (555) 123-4567").ToString();    // "+15551234567"
//   std::optional<PhoneNum> phone;
//   if (PhoneNum::TryParse(text, phone)) phone->Store(*row);   // sets prefix, area code, number
//   if (*phone == *row) { ... }                           // the row holds the same three parts
//
// Parsing keeps the ASCII digits and drops "-", "+", ".", "(", ")" and spaces; anything else
// fails it. Ten digits get the prefix "1"; eleven split as one prefix digit, area code, number.
// Thread rule: an immutable value; any thread (Store changes the row on the caller's thread).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Kelvora::Client::Tables {
class DbMemberPhones;
}  // namespace Kelvora::Client::Tables

namespace Kelvora::App::Data {

class PhoneNum final {
 public:
  PhoneNum(std::string prefixCode, std::string areaCode, std::string number);

  [[nodiscard]] static bool TryParse(std::string_view s, std::optional<PhoneNum>& result);
  [[nodiscard]] static bool CanParse(std::string_view s);
  // Throws FormatException "Cannot parse {0} to PhoneNum" when the text does not parse.
  [[nodiscard]] static PhoneNum Parse(std::string_view s);
  // A missing text throws ArgumentNullException("s").
  [[nodiscard]] static PhoneNum Parse(const std::string* s);

  [[nodiscard]] const std::string& PrefixCode() const noexcept { return prefixCode_; }
  [[nodiscard]] const std::string& AreaCode() const noexcept { return areaCode_; }
  [[nodiscard]] const std::string& Number() const noexcept { return number_; }

  // "+{0}{1}{2}".
  [[nodiscard]] std::string ToString() const;
  // A new, unregistered phone row with status Active, filled by Store.
  [[nodiscard]] std::shared_ptr<Client::Tables::DbMemberPhones> CreateDbData() const;
  // Sets the row's PhonePrefixCode, AreaCode and PhoneNumber, in this order. A null row throws
  // ArgumentNullException("dbData").
  void Store(Client::Tables::DbMemberPhones* dbData) const;
  void Store(Client::Tables::DbMemberPhones& dbData) const { Store(&dbData); }

  // ((hash(prefix) * 397) ^ hash(area code)) * 397 ^ hash(number), 32-bit wrapping.
  [[nodiscard]] std::int32_t GetHashCode() const noexcept;

  friend bool operator==(const PhoneNum& a, const PhoneNum& b) noexcept;
  // Equal when the row exists and holds the same area code, number and prefix.
  friend bool operator==(const PhoneNum& a, const Client::Tables::DbMemberPhones* row);
  friend bool operator==(const PhoneNum& a, const Client::Tables::DbMemberPhones& row) { return a == &row; }
  friend bool operator==(const PhoneNum& a, const std::shared_ptr<Client::Tables::DbMemberPhones>& row) {
    return a == row.get();
  }

 private:
  std::string prefixCode_;
  std::string areaCode_;
  std::string number_;
};

}  // namespace Kelvora::App::Data
