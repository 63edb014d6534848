/*
 * Checks the text helpers: enum and type names, positional formatting, UTF-16 lengths, number text
 * and exception text. The fixture types sit in a named namespace so that the type name test can
 * show the qualifier being dropped. The number checks run under a global locale with a decimal
 * comma, to show that neither writing nor parsing follows it, and that test puts the C++ locale
 * back before it ends.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <locale>

#include "Platform/Core/DateTime.h"
#include "Platform/Core/EnumNames.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Core/NumberText.h"
#include "Platform/Core/TypeName.h"
#include "Platform/Core/Utf16.h"

namespace CoreTextFixture {
// The values leave gaps on purpose: 3 has no name and prints as a number, and 7 is a value, not a
// position in the list.
enum class Color { Red = 0, DarkGreen = 1, Blue = 7 };
PLATFORM_ENUM_NAMES(Color, Red, DarkGreen, Blue)

enum class Rights { None = 0, Read = 1, Write = 2, Admin = 4 };
// Single bits, so that 3 splits into Read and Write. 8 matches no named bit and falls back to its
// number.
PLATFORM_FLAGS_ENUM_NAMES(Rights, None, Read, Write, Admin)

struct Holder {
  enum class Keys { Active = 1, Deleted = -1 };
  PLATFORM_NESTED_ENUM_NAMES(Keys, Active, Deleted)
};

template <typename T>
struct Box {};
}  // namespace CoreTextFixture

namespace {

// In an unnamed namespace, whose compiler-made qualifier must also be absent from the type name.
struct Unnamed {};
using namespace CoreTextFixture;

TEST(EnumNames, ToStringParseAndFormat) {
  EXPECT_EQ(Platform::ToString(Color::DarkGreen), "DarkGreen");
  EXPECT_EQ(Platform::ToString(static_cast<Color>(3)), "3");
  EXPECT_EQ(Platform::ParseEnum<Color>("Blue"), Color::Blue);
  EXPECT_EQ(Platform::ParseEnum<Color>("7"), Color::Blue);
  // Names are matched with case, and the Try form returns empty where ParseEnum throws.
  EXPECT_FALSE(Platform::TryParseEnum<Color>("blue"));
  EXPECT_THROW(Platform::ParseEnum<Color>("Purple"), Platform::ArgumentException);
  EXPECT_EQ(Platform::ToString(Holder::Keys::Deleted), "Deleted");
  EXPECT_EQ(fmt::format("{}", Holder::Keys::Active), "Active");
  EXPECT_EQ(Platform::EnumValues<Color>().size(), 3u);
  EXPECT_EQ(Platform::ToString(static_cast<Rights>(3)), "Read, Write");
  EXPECT_EQ(Platform::ToString(Rights::None), "None");
  EXPECT_EQ(Platform::ToString(static_cast<Rights>(8)), "8");
}

TEST(TypeName, UnqualifiedClassNames) {
  EXPECT_EQ(Platform::TypeName<Holder>(), "Holder");
  EXPECT_EQ(Platform::TypeName<Box<Holder>>(), "Box<Holder>");
  EXPECT_EQ(Platform::TypeName<Platform::InvalidOperationException>(), "InvalidOperationException");
  struct Local {};
  EXPECT_EQ(Platform::TypeName<Box<Local>>(), "Box<Local>");
  EXPECT_EQ(Platform::TypeName<Unnamed>(), "Unnamed");
}

TEST(Format, PositionalTextsAndZeroPadding) {
  EXPECT_EQ(Platform::Format("{0}.{1}", "ma", "city"), "ma.city");
  EXPECT_EQ(Platform::Format("Item {0} ({1})", 3, "x"), "Item 3 (x)");
  // The zeros after the colon set a minimum width: seven of them turn 42 into 0000042. The dollar
  // signs are plain text.
  EXPECT_EQ(Platform::Format("$o{0:0000000}$", 42), "$o0000042$");
  EXPECT_EQ(Platform::Format("{0}:{1:00}", 7, 5), "7:05");
  EXPECT_EQ(Platform::Format("{{literal}} {0}", 1), "{literal} 1");
  EXPECT_EQ(Platform::Format("A {0} with the given {1} was not found.", "row", "key"),
            "A row with the given key was not found.");
}

TEST(Utf16, CountsCodeUnits) {
  struct Case { const char* text; std::size_t units; };
  // The emoji lies outside the basic plane and takes a surrogate pair, so the last text counts 1 +
  // 2 + 1 = 4 units.
  for (auto [text, units] : {Case{"", 0}, Case{"abc", 3}, Case{"é", 1}, Case{"日本", 2}, Case{"a😀b", 4}}) {
    EXPECT_EQ(Platform::Utf16Length(text), units) << text;
    EXPECT_EQ(Platform::FromUtf16(Platform::ToUtf16(text)), text);
  }
  // Start and length count code units: from 1, three units cover the pair and the "b". A start
  // beyond the end gives empty text, not an exception.
  EXPECT_EQ(Platform::Utf16Substring("a😀bc", 1, 3), "😀b");
  EXPECT_EQ(Platform::Utf16Substring("a😀bc", 3), "bc");
  EXPECT_EQ(Platform::Utf16Substring("abc", 5, 2), "");
  EXPECT_EQ(Platform::Utf16Length("\xff\xfe"), 2u);  // malformed bytes count one each
}

// A global locale that writes numbers the way much of the world does: "1.234,5".
struct CommaDecimal : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // A byte of value 3, not the digit character: digits are grouped in threes.
  std::string do_grouping() const override { return "\3"; }
};

TEST(NumberText, UnchangedUnderCommaDecimalLocale) {
  // Kept as a lambda because the same checks run under the C++ locale and again under the C one.
  auto check = [] {
    EXPECT_EQ(Platform::ToInvariantString(1234.5), "1234.5");
    EXPECT_EQ(Platform::ToInvariantString(-0.25), "-0.25");
    EXPECT_EQ(Platform::ToInvariantString(std::int64_t{-1234567}), "-1234567");
    // Number text carries enough digits to read back as the same double, so the rounding error of
    // the sum stays visible.
    EXPECT_EQ(Platform::ToInvariantString(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(Platform::ToInvariantString(1e300 * 1e300), "Infinity");
    EXPECT_EQ(Platform::ToInvariantString(std::nan("")), "NaN");
    EXPECT_EQ(Platform::Format("{0} {1}", 1234.5, 1234567), "1234.5 1234567");
    EXPECT_EQ(Platform::TryParseDouble("1234.5"), 1234.5);
    EXPECT_FALSE(Platform::TryParseDouble("1234,5"));
    EXPECT_EQ(Platform::DateTime(2026, 12, 25, 15, 4, 5).ToString("G"), "12/25/2026 3:04:05 PM");
  };
  // The new locale owns the facet and deletes it with its last copy, so the bare new needs no
  // delete.
  std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
  check();
  // Also the C library's locale, when a comma-decimal one is installed on this machine.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
    // setlocale returns null and changes nothing when the locale is not installed. One that works
    // is enough.
    if (std::setlocale(LC_ALL, name)) {
      check();
      break;
    }
  }
  std::setlocale(LC_ALL, "C");
  std::locale::global(previous);
}

TEST(NumberText, CurrencyForm) {
  struct Case {
    double value;
    const char* text;
  };
  // The literals are split because a hex escape swallows every hex digit after it, so a following
  // 0 would join \xA4. Rounding goes by the stored binary value: 0.125 is an exact tie and goes up
  // to 0.13, while 2.675 is stored slightly lower and gives 2.67. A negative amount that rounds to
  // zero loses its parentheses.
  for (const auto& [value, text] : {Case{0, "\xC2\xA4" "0.00"}, Case{12.5, "\xC2\xA4" "12.50"},
                                    Case{1234567.891, "\xC2\xA4" "1,234,567.89"}, Case{999.999, "\xC2\xA4" "1,000.00"},
                                    Case{0.125, "\xC2\xA4" "0.13"}, Case{2.675, "\xC2\xA4" "2.67"},
                                    Case{-3, "(\xC2\xA4" "3.00)"}, Case{-1234.5, "(\xC2\xA4" "1,234.50)"},
                                    Case{-0.001, "\xC2\xA4" "0.00"}, Case{std::nan(""), "NaN"}})
    EXPECT_EQ(Platform::ToCurrencyString(value), text) << value;
  EXPECT_EQ(Platform::ToCurrencyString(19.99F), "\xC2\xA4" "19.99");
}

TEST(NumberText, ParsesWholeTextOnly) {
  EXPECT_EQ(Platform::TryParseInt64("-42"), -42);
  EXPECT_EQ(Platform::TryParseInt64("+7"), 7);
  // The last text has twenty digits, more than a 64-bit integer can hold; it must be refused, not
  // wrapped or clamped.
  for (const char* bad : {"", " 1", "1 ", "1.0", "0x10", "99999999999999999999"})
    EXPECT_FALSE(Platform::TryParseInt64(bad)) << bad;
}

TEST(Exceptions, CarryTextParameterAndValue) {
  Platform::ArgumentOutOfRangeException e("fromIndex", "Index was out of range.", "7");
  EXPECT_EQ(e.Message(), "Index was out of range.");
  EXPECT_STREQ(e.what(), "Index was out of range.");
  EXPECT_EQ(e.ParamName(), "fromIndex");
  EXPECT_EQ(e.ActualValue(), "7");
  EXPECT_EQ(Platform::DescribeException(std::make_exception_ptr(Platform::KeyNotFoundException("k"))),
            "KeyNotFoundException: k");
}

}  // namespace
