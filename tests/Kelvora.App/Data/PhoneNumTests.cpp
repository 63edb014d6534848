/*
 * Splits phone texts into a prefix, an area code and a number, and compares the result with phone
 * rows. The last seven digits are the number, the three before them the area code, and an eleventh
 * digit the prefix, which becomes 1 when absent. TryParse and CanParse must agree on the same
 * texts, while Parse reports bad input by throwing. Rows made by CreateDbData are then compared
 * with the phone from both sides, and a last test looks at the connection description limits.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App/Data/DescLimits.h"
#include "Kelvora.App/Data/PhoneNum.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.Client/DbRow.h"
#include "Kelvora.Client/Tables/DbMemberPhones.h"
#include "Platform/Core/Exceptions.h"

namespace Kelvora::App::Data {
namespace {

using Client::DbStatusMasterKeys;
using Client::Tables::DbMemberPhones;

TEST(PhoneNum, ParsesTenOrElevenDigitsFromTheRight) {
  struct Case {
    const char* text;
    const char* printed;  // nullptr: does not parse
  };
  // "4455512345" has ten digits, so its leading 44 is no prefix: it splits into 445, 551 and 2345
  // and gets the default 1. "+44 20 7946 0958" has twelve digits and is refused. Spaces, dots,
  // dashes, brackets and a plus are skipped, but a slash or a letter makes the text invalid.
  for (const auto& c : std::vector<Case>{{"+1 (555) 123-4567", "+15551234567"},
                                         {"555.123.4567", "+15551234567"},
                                         {"7 495 123 4567", "+74951234567"},
                                         {"4455512345", "+14455512345"},
                                         {"555-1234", nullptr},
                                         {"+44 20 7946 0958", nullptr},
                                         {"555/123/4567", nullptr},
                                         {"555 123 4567x", nullptr},
                                         {"\xD9\xA5\xD9\xA5\xD9\xA5 123 4567", nullptr},  // Arabic-Indic digits
                                         {"", nullptr}}) {
    std::optional<PhoneNum> phone;
    EXPECT_EQ(PhoneNum::TryParse(c.text, phone), c.printed != nullptr) << c.text;
    EXPECT_EQ(PhoneNum::CanParse(c.text), c.printed != nullptr) << c.text;
    if (c.printed) {
      EXPECT_EQ(phone->ToString(), c.printed);
    } else {
      // A refused text leaves the optional empty, so no half-parsed phone can be read from it.
      EXPECT_FALSE(phone.has_value());
    }
  }
  const auto phone = PhoneNum::Parse("7 495 123 4567");
  EXPECT_EQ(phone.PrefixCode(), "7");
  EXPECT_EQ(phone.AreaCode(), "495");
  EXPECT_EQ(phone.Number(), "1234567");

  try {
    (void)PhoneNum::Parse(static_cast<const std::string*>(nullptr));
    // Reached only if Parse returned. Without it, a Parse that accepts null would pass unnoticed.
    FAIL();
  } catch (const Platform::ArgumentNullException& e) {
    EXPECT_EQ(e.ParamName(), "s");
  }
  try {
    (void)PhoneNum::Parse("abc");
    FAIL();
  } catch (const Platform::FormatException& e) {
    EXPECT_EQ(e.Message(), "Cannot parse abc to PhoneNum");
  }
}

TEST(PhoneNum, EqualsAPhoneRowOnEitherSide) {
  const auto phone = PhoneNum::Parse("555 123 4567");
  const auto row = phone.CreateDbData();
  EXPECT_EQ(row->Status(), DbStatusMasterKeys::Active);
  EXPECT_EQ(row->PhonePrefixCode(), "1");
  EXPECT_TRUE(phone == row);
  EXPECT_TRUE(*row == phone);
  EXPECT_FALSE(phone != *row);
  // Changes one of the three parts, which is enough to make the two unequal.
  row->SetAreaCode("556");
  EXPECT_FALSE(phone == row);
  EXPECT_TRUE(*row != phone);
  // A null row compares as unequal instead of throwing, on either side. Store has nowhere to write
  // in that case and throws.
  const std::shared_ptr<DbMemberPhones> none;
  EXPECT_FALSE(phone == none);
  EXPECT_TRUE(none != phone);
  EXPECT_THROW(phone.Store(static_cast<DbMemberPhones*>(nullptr)), Platform::ArgumentNullException);

  // The phone was parsed without a prefix, yet equals one built with "1". The default is therefore
  // part of the value, and so of the hash code, which equal phones must share.
  EXPECT_EQ(phone, PhoneNum("1", "555", "1234567"));
  EXPECT_NE(phone, PhoneNum("2", "555", "1234567"));
  EXPECT_EQ(phone.GetHashCode(), PhoneNum("1", "555", "1234567").GetHashCode());
}

TEST(DescLimits, TheConnectionLimitsStartUnset) {
  const DescLimits& limits = Settings::PendConnectionLimits();
  // Tests presence and not value: a limit set to 0 would fail here as well.
  EXPECT_FALSE(limits.ShortMinChars || limits.ShortMaxChars || limits.LongMinChars || limits.LongMaxChars);
}

}  // namespace
}  // namespace Kelvora::App::Data
