/*
 * Splits typed text into prefix, area code and number, and carries these parts to and from phone
 * rows. CanParse and both Parse forms rest on TryParse, so they accept the same texts;
 * CreateDbData likewise fills its row through Store. The constructor takes its parts unchecked, so
 * the digit counts hold for parsed numbers but not for ones built by hand.
 */
#include "Kelvora.App/Data/PhoneNum.h"

#include <algorithm>
#include <functional>

#include "Kelvora.Client/DbRow.h"
#include "Kelvora.Client/DbStatusMasterKeys.h"
#include "Kelvora.Client/Tables/DbMemberPhones.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Kelvora::App::Data {

PhoneNum::PhoneNum(std::string prefixCode, std::string areaCode, std::string number)
    : prefixCode_(std::move(prefixCode)), areaCode_(std::move(areaCode)), number_(std::move(number)) {}

// The result is emptied first, so a failed parse never leaves an earlier number in it.
bool PhoneNum::TryParse(std::string_view s, std::optional<PhoneNum>& result) {
  result.reset();
  std::string digits;
  // Digits are gathered from the end and turned round below: "+1 (555) 123-4567" is first held as
  // "76543215551".
  for (auto it = s.rbegin(); it != s.rend(); ++it) {
    const char c = *it;
    if (c >= '0' && c <= '9')
      digits.push_back(c);
    else if (c != '-' && c != '+' && c != '.' && c != '(' && c != ')' && c != ' ')
      return false;
  }
  // Counted after the separators are gone, so an empty text or one of separators alone fails here
  // with 0 digits.
  if (digits.size() != 10 && digits.size() != 11) return false;
  std::reverse(digits.begin(), digits.end());
  // Either 0 or 1. "15551234567" gives 1, hence "1", "555" and "1234567"; "5551234567" gives 0 and
  // takes the default prefix.
  const auto split = digits.size() - 10;
  result.emplace(split == 0 ? std::string("1") : digits.substr(0, split), digits.substr(split, 3),
                 digits.substr(split + 3));
  return true;
}

bool PhoneNum::CanParse(std::string_view s) {
  std::optional<PhoneNum> ignored;
  return TryParse(s, ignored);
}

PhoneNum PhoneNum::Parse(std::string_view s) {
  std::optional<PhoneNum> result;
  if (!TryParse(s, result)) throw Platform::FormatException(Platform::Format("Cannot parse {0} to PhoneNum", s));
  return *result;
}

PhoneNum PhoneNum::Parse(const std::string* s) {
  // Only a null pointer is reported this way; an empty string goes on and fails with
  // FormatException.
  if (s == nullptr) throw Platform::ArgumentNullException("s");
  return Parse(std::string_view(*s));
}

std::string PhoneNum::ToString() const { return "+" + prefixCode_ + areaCode_ + number_; }

std::shared_ptr<Client::Tables::DbMemberPhones> PhoneNum::CreateDbData() const {
  auto row = Client::DbRow::Create<Client::Tables::DbMemberPhones>(Client::DbStatusMasterKeys::Active);
  Store(row.get());
  return row;
}

void PhoneNum::Store(Client::Tables::DbMemberPhones* dbData) const {
  if (dbData == nullptr) throw Platform::ArgumentNullException("dbData");
  dbData->SetPhonePrefixCode(prefixCode_);
  dbData->SetAreaCode(areaCode_);
  dbData->SetPhoneNumber(number_);
}

std::int32_t PhoneNum::GetHashCode() const noexcept {
  const auto hash = [](const std::string& text) { return static_cast<std::uint32_t>(std::hash<std::string>{}(text)); };
  // Unsigned, because the products overflow and signed overflow is undefined. The same three parts
  // decide equality, so equal numbers hash alike.
  std::uint32_t h = hash(prefixCode_);
  h = (h * 397U) ^ hash(areaCode_);
  h = (h * 397U) ^ hash(number_);
  return static_cast<std::int32_t>(h);
}

bool operator==(const PhoneNum& a, const PhoneNum& b) noexcept {
  return a.prefixCode_ == b.prefixCode_ && a.areaCode_ == b.areaCode_ && a.number_ == b.number_;
}

bool operator==(const PhoneNum& a, const Client::Tables::DbMemberPhones* row) {
  // The null test must come first, as the later terms read the row.
  return row != nullptr && row->AreaCode() == a.areaCode_ && row->PhoneNumber() == a.number_ &&
         row->PhonePrefixCode() == a.prefixCode_;
}

}  // namespace Kelvora::App::Data
