/*
 * Feeds parsed JSON to the value readers and list converters and compares the typed results, then
 * writes values back to check that both directions agree. Reading is strict: a value of the wrong
 * JSON type, out of range or malformed ends in a FormatException and is not coerced. Null is
 * accepted by optional types and by whole lists, and refused by the plain types tried here. List
 * reads take the row's present list as a second argument and refill that object, or make a new one
 * when it is null.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.Client/JsonConverters/JsonValue.h"
#include "Kelvora.Client/JsonConverters/PermissionsFlagsConverter.h"
#include "Kelvora.Client/JsonConverters/RegistrableListConverter.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Testing/ZonePin.h"

namespace Kelvora::Client::JsonConverters {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using PF = PermissionsFlags;

TEST(JsonConverters, PermissionsFlagsReadBothWireForms) {
  struct Case {
    const char* json;
    std::optional<PF> expected;
  };
  // The last array element is bit 0 and each one before it is worth twice as much. In
  // [true,false,false,false,false,true] the first counts 32 and the last 1, which gives 33,
  // EditPermissions and View. The shorter [true,false] is 2, ViewPermissions. As a number, 12 is 4
  // + 8, Add and Edit.
  const Case cases[] = {
      {"[false,false,false,false,false,true]", PF::View},
      {"[true,false,false,false,false,true]", PF::EditPermissions | PF::View},
      {"[true,true,true,true,true,true]", PF::All},
      {"[true]", PF::View},
      {"[true,false]", PF::ViewPermissions},
      {"[true,false,false,false,false,false,false,false]", static_cast<PF>(128)},  // 8th bit taken as it is
      {"12", PF::Add | PF::Edit},
      {"0", PF::None},
      {"255", static_cast<PF>(255)},
      {"null", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(PermissionsFlagsConverter::ReadJson(json::parse(c.json)), c.expected);
    // ordered_json is a separate type from json, so the converter has to work for both.
    EXPECT_EQ(PermissionsFlagsConverter::ReadJson(ordered_json::parse(c.json)), c.expected);
  }
}

TEST(JsonConverters, PermissionsFlagsRejectOtherForms) {
  // Nine elements exceed the eight bits, and an empty array is refused, not read as None. Numbers
  // must be whole and within 0 to 255, and array elements must be booleans, so 1, 0 and null fail
  // there.
  for (const char* text : {"[true,true,true,true,true,true,true,true,true]", "[]", "{}", "{\"a\":1}", "256", "-1",
                           "1.5", "\"12\"", "true", "[1,0]", "[true,null]"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW((void)PermissionsFlagsConverter::ReadJson(json::parse(text)), Platform::FormatException);
  }
  // A flags column that cannot be empty refuses null; its optional form takes it.
  EXPECT_THROW((void)JsonValue<PF>::Read(json(nullptr)), Platform::FormatException);
  EXPECT_EQ(JsonValue<std::optional<PF>>::Read(json(nullptr)), std::nullopt);
  EXPECT_EQ(ToJson<json>(PF::EditPermissions | PF::View), json(33));  // written as the number
}

// CanConvert matches the exact type, so the optional form is refused although ReadJson itself can
// return an empty optional. WriteJson throws; values are written through ToJson and WriteMember
// instead.
TEST(JsonConverters, ConvertersOnlyRead) {
  EXPECT_TRUE(PermissionsFlagsConverter::CanConvert<PF>());
  EXPECT_FALSE(PermissionsFlagsConverter::CanConvert<std::optional<PF>>());
  EXPECT_TRUE(RegistrableListConverter::CanConvert<RegistrableList<float>>());
  EXPECT_FALSE(RegistrableListConverter::CanConvert<std::vector<float>>());
  EXPECT_FALSE(PermissionsFlagsConverter::CanWrite());
  EXPECT_FALSE(RegistrableListConverter::CanWrite());
  EXPECT_THROW(PermissionsFlagsConverter::WriteJson(), Platform::NotSupportedException);
  EXPECT_THROW(RegistrableListConverter::WriteJson(), Platform::NotSupportedException);
}

TEST(JsonConverters, FlagsListElementsTakeEitherForm) {
  // The outer array is the list and the inner one a single flags value, so the two elements become
  // View and 4 + 8, Add and Edit.
  auto list = RegistrableListConverter::ReadJson<PF>(json::parse("[[false,false,false,false,false,true],12]"), nullptr);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->Snapshot(), (std::vector<PF>{PF::View, PF::Add | PF::Edit}));
}

TEST(JsonConverters, ListReadIntoRowWithoutListMakesANewOne) {
  auto list = RegistrableListConverter::ReadJson<std::int64_t>(json::parse("[1,2,3]"), nullptr);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->Snapshot(), (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(list->OnChange().HandlerCount(), 1u);  // only the count relay: ready to be wired
  // With no list to keep, null stays a null pointer and no empty list is made.
  EXPECT_EQ(RegistrableListConverter::ReadJson<std::int64_t>(json(nullptr), nullptr), nullptr);
}

TEST(JsonConverters, ListReadIntoExistingListRefillsItInPlaceSilently) {
  auto existing = std::make_shared<RegistrableList<std::int32_t>>(std::vector<std::int32_t>{7, 8});
  int records = 0;
  // Counts change records. A refill must raise none, or values that were just read would look like
  // changes made to the list.
  Platform::Subscription s = existing->OnChange().Subscribe([&](const auto&) { ++records; });

  auto result = RegistrableListConverter::ReadJson<std::int32_t>(json::parse("[1,2,3]"), existing);
  // The same object has to come back, because whoever holds the list or subscribed to it would
  // otherwise be left with a stale one.
  EXPECT_EQ(result, existing);
  EXPECT_EQ(existing->Snapshot(), (std::vector<std::int32_t>{1, 2, 3}));

  result = RegistrableListConverter::ReadJson<std::int32_t>(json(nullptr), existing);
  EXPECT_EQ(result, existing);  // null empties the list and keeps it
  EXPECT_EQ(existing->Count(), 0);
  EXPECT_EQ(records, 0);
}

TEST(JsonConverters, BadListValuesFailAndLeaveTheListAsItWas) {
  auto existing = std::make_shared<RegistrableList<std::int16_t>>(std::vector<std::int16_t>{5});
  // [1,"2"] and [1,null] begin with a good element, so the whole array must be converted before
  // the list is touched. 40000 is above the 16-bit limit of 32767. A quoted array is text and not
  // a list.
  for (const char* text : {"{}", "3", "\"[1]\"", "[1,\"2\"]", "[1,null]", "[40000]", "[1.5]", "[true]"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW((void)RegistrableListConverter::ReadJson<std::int16_t>(json::parse(text), existing),
                 Platform::FormatException);
    EXPECT_EQ(existing->Snapshot(), (std::vector<std::int16_t>{5}));
  }
}

TEST(JsonConverters, ElementFormsOfEveryListType) {
  // A null element and an empty text stay two different values.
  auto texts = RegistrableListConverter::ReadJson<std::optional<std::string>>(json::parse(R"(["a",null,""])"), nullptr);
  EXPECT_EQ(texts->Snapshot(), (std::vector<std::optional<std::string>>{"a", std::nullopt, ""}));

  // JSON has no literal for NaN or infinity, so they travel as texts. The whole number 2 is
  // accepted as a float.
  auto floats = RegistrableListConverter::ReadJson<float>(json::parse(R"([1.5,2,"NaN","-Infinity"])"), nullptr);
  const auto f = floats->Snapshot();
  ASSERT_EQ(f.size(), 4u);
  EXPECT_EQ(f[0], 1.5f);
  EXPECT_EQ(f[1], 2.0f);
  // NaN is unequal even to itself, so it can't be checked with EXPECT_EQ.
  EXPECT_TRUE(std::isnan(f[2]));
  EXPECT_EQ(f[3], -std::numeric_limits<float>::infinity());
  // 1e39 fits a double but exceeds the largest float, about 3.4e38. It has to fail instead of
  // turning into infinity.
  EXPECT_THROW((void)RegistrableListConverter::ReadJson<float>(json::parse("[1e39]"), nullptr),
               Platform::FormatException);

  auto wide = RegistrableListConverter::ReadJson<std::int64_t>(json::parse("[9223372036854775807,-5]"), nullptr);
  EXPECT_EQ(wide->Snapshot(), (std::vector<std::int64_t>{INT64_MAX, -5}));
  // One above INT64_MAX. The parser keeps it as an unsigned number, and a plain cast would wrap it
  // to a negative key.
  EXPECT_THROW((void)RegistrableListConverter::ReadJson<std::int64_t>(json::parse("[9223372036854775808]"), nullptr),
               Platform::FormatException);
  EXPECT_THROW((void)RegistrableListConverter::ReadJson<std::int32_t>(json::parse("[2147483648]"), nullptr),
               Platform::FormatException);
}

TEST(JsonConverters, ListsAndFloatsWriteWhatTheyRead) {
  // Keeps members in the order they were written, so the dumped text can be compared as a whole.
  ordered_json object = ordered_json::object();
  auto floats = std::make_shared<RegistrableList<float>>(
      std::vector<float>{1.1f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()});
  std::shared_ptr<RegistrableList<std::int64_t>> none;
  WriteMember(object, "weightList", floats);
  WriteMember(object, "sphereList", none);
  // 1.1f must be written in its short float form; widened to double it would show as 1.10000002384
  // and more digits. A list pointer that is null is written as null, not as an empty array.
  EXPECT_EQ(object.dump(), R"({"weightList":[1.1,"NaN","Infinity"],"sphereList":null})");

  std::shared_ptr<RegistrableList<float>> back;
  ReadMember(object, "weightList", back);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Get(0), 1.1f);
  EXPECT_TRUE(std::isnan(back->Get(1)));
  EXPECT_EQ(back->Get(2), std::numeric_limits<float>::infinity());
}

TEST(JsonConverters, DurationsReadBothForms) {
  using Platform::TimeSpan;
  struct Case {
    const char* text;
    std::int64_t ticks;
  };
  // Two forms are read: days before a dot with hours after it, or plain hours that may pass 23,
  // such as 36:00:00. A leading minus covers the whole value, so -25:30:00.25 is minus the sum of
  // 25 hours, 30 minutes and a quarter second.
  const Case cases[] = {
      {"00:30:00", 30 * TimeSpan::TicksPerMinute},
      {"1.02:03:04.5000000", TimeSpan(1, 2, 3, 4, 500).Ticks()},
      {"-1.02:03:04", -TimeSpan(1, 2, 3, 4).Ticks()},
      {"36:00:00", 36 * TimeSpan::TicksPerHour},
      {"-25:30:00.25", -(25 * TimeSpan::TicksPerHour + 30 * TimeSpan::TicksPerMinute + TimeSpan::TicksPerSecond / 4)},
      {"1000:00:01", 1000 * TimeSpan::TicksPerHour + TimeSpan::TicksPerSecond},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(JsonValue<TimeSpan>::Read(json(c.text)).Ticks(), c.ticks);
  }
  // Hours may run on, but minutes and seconds stop at 59. Eight fraction digits are finer than a
  // tick of 100 nanoseconds, and the huge hour count would overflow 64-bit ticks.
  for (const char* bad : {"36:60:00", "36:00:60", "abc", "36:00:00.12345678", "99999999999999:00:00", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW((void)JsonValue<TimeSpan>::Read(json(bad)), Platform::FormatException);
  }
  EXPECT_THROW((void)JsonValue<TimeSpan>::Read(json(90)), Platform::FormatException);
  const TimeSpan span(1, 2, 3, 4, 500);
  // The fraction is written with all seven digits, so 500 milliseconds become .5000000.
  EXPECT_EQ(ToJson<json>(span), json("1.02:03:04.5000000"));
  EXPECT_EQ(JsonValue<TimeSpan>::Read(ToJson<json>(-span)), -span);
}

TEST(JsonConverters, DateTimesKeepTheirInstantUnderPinnedZones) {
  using Platform::DateTime;
  using Platform::DateTimeKind;
  // One zone lies behind UTC and one ahead by a half-hour offset, so a swapped sign or an offset
  // cut to whole hours would show.
  for (const char* zone : {"America/New_York", "Asia/Kolkata"}) {
    SCOPED_TRACE(zone);
    // Pinned anew in each round and before any DateTime is made, since local conversions depend on
    // the zone in force.
    Platform::Testing::ZonePin pinned(zone);
    const DateTime local(2026, 7, 4, 15, 4, 5, 250, DateTimeKind::Local);
    const json written = ToJson<json>(local);
    EXPECT_EQ(written.get<std::string>().back(), 'Z');  // written as UTC
    const DateTime back = JsonValue<DateTime>::Read(written);
    EXPECT_EQ(back.Kind(), DateTimeKind::Local);
    // In New York 15:04:05 on this summer day is 19:04:05 UTC, in Kolkata 09:34:05 UTC. Reading
    // must turn that back into the same local time with its 250 milliseconds.
    EXPECT_EQ(back, local);
    EXPECT_EQ(back.ToUniversalTime(), local.ToUniversalTime());

    // The service's zone-less text is UTC; an explicit offset names its own instant.
    const DateTime utc(2026, 1, 2, 3, 4, 5, DateTimeKind::Utc);
    EXPECT_EQ(JsonValue<DateTime>::Read(json("2026-01-02T03:04:05")).ToUniversalTime(), utc);
    EXPECT_EQ(JsonValue<DateTime>::Read(json("2026-01-02T03:04:05Z")).ToUniversalTime(), utc);
    // 05:04:05 at two hours ahead is 03:04:05 UTC, the same instant as the two texts above.
    EXPECT_EQ(JsonValue<DateTime>::Read(json("2026-01-02T05:04:05+02:00")).ToUniversalTime(), utc);
  }
  EXPECT_THROW((void)JsonValue<Platform::DateTime>::Read(json("yesterday")), Platform::FormatException);
  EXPECT_THROW((void)JsonValue<Platform::DateTime>::Read(json(nullptr)), Platform::FormatException);
  EXPECT_EQ(JsonValue<std::optional<Platform::DateTime>>::Read(json(nullptr)), std::nullopt);
}

TEST(JsonConverters, ScalarFormsAndFailures) {
  EXPECT_EQ(JsonValue<std::int16_t>::Read(json(-32768)), -32768);
  EXPECT_THROW((void)JsonValue<std::int16_t>::Read(json(32768)), Platform::FormatException);
  EXPECT_TRUE(JsonValue<bool>::Read(json(true)));
  // Numbers are not taken as booleans, not even 1.
  EXPECT_THROW((void)JsonValue<bool>::Read(json(1)), Platform::FormatException);
  EXPECT_THROW((void)JsonValue<std::int32_t>::Read(json(nullptr)), Platform::FormatException);
  EXPECT_EQ(JsonValue<std::optional<std::int32_t>>::Read(json(nullptr)), std::nullopt);
  // An empty text is a value of its own and does not become an empty optional.
  EXPECT_EQ(JsonValue<std::optional<std::string>>::Read(json("")), std::string());
  EXPECT_THROW((void)JsonValue<std::string>::Read(json(nullptr)), Platform::FormatException);
  try {
    (void)JsonValue<std::int32_t>::Read(json::parse(R"({"long":")" + std::string(200, 'x') + "\"}"));
    ADD_FAILURE();
  } catch (const Platform::FormatException& e) {
    // The bad value alone has 200 letters, so a message under 120 characters proves that it was
    // cut. The target type must still be named.
    EXPECT_LT(e.Message().size(), 120u);  // the value is shortened in the message
    EXPECT_THAT(e.Message(), ::testing::HasSubstr("Int32"));
  }
}

}  // namespace
}  // namespace Kelvora::Client::JsonConverters
