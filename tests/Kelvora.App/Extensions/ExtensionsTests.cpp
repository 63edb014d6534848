/*
 * Runs the Extensions helpers on small fixed inputs: typed reads from an argument list, text, date
 * and range helpers, role names, task fan-out, a paced loop, durations and role photos. Pure
 * helpers are called directly, often from a table of cases with the expected answer beside the
 * input. Work that needs the app's loop uses a fixture and is pumped with driver.RunUntil before
 * its result is read, so a failure inside a task surfaces only at Result or SyncWait. Photo tests
 * judge the outcome by what the fake photo slot recorded in photos->requests.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <exception>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Shell/ScreenName.h"
#include "Kelvora.Client/DbRowColumns.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/RowType.h"
#include "Kelvora.Client/Tables/DbESRBMaster.h"
#include "Kelvora.Client/Tables/DbFieldMaster.h"
#include "Kelvora.Client/Tables/DbMemberPhotos.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbProjectActivity.h"
#include "Platform/Async/SyncWait.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Async/UnhandledFailures.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Media/Sprite.h"
#include "tests/Kelvora.App/AppTestSupport.h"
#include "tests/Kelvora.App/ShellTest.h"
#include "tests/Kelvora.Client/Client/FakeTransport.h"

namespace Kelvora::App {
namespace {

using Client::DbRow;
using Client::RowType;
using Client::Tables::DbESRBMaster;
using Client::Tables::DbFieldMaster;
using Data::Args;
using Platform::DateTime;
using ::testing::ElementsAre;

std::shared_ptr<DbFieldMaster> Field(std::int64_t key) { return Testing::FieldRow({{"rowID", key}}); }

// A small hierarchy unrelated to DbRow, so that matching an object to its base is also shown for
// objects that are not rows. The virtual destructor makes it polymorphic.
struct Animal {
  virtual ~Animal() = default;
};
struct Dog final : Animal {};

// Folds the exception's type and message into one string, so a single comparison checks both. A
// call that does not throw gives "no failure", which then shows up as a mismatch. Exceptions
// outside Platform::Exception pass through and fail the test.
template <typename T>
std::string ExtractFailure(const Args& args, int index) {
  try {
    (void)Extensions::Extract<T>(args, index);
  } catch (const Platform::Exception& e) {
    return std::string(e.TypeName()) + ": " + e.Message();
  }
  return "no failure";
}

TEST(ExtensionsExtract, ReadsByPositionAndExactType) {
  // The numbers in the checks below are positions in args: 0 Int64, 1 Int32, 2 and 3 rows, 4 null,
  // 5 an enum, 6 a string, 7 a Dog. Adding an entry in the middle shifts them.
  const auto field = Field(3);
  // Declared as the base on purpose: the entry's static type is DbRow while the object is a
  // DbFieldMaster.
  const std::shared_ptr<DbRow> asRow = Field(4);
  // The integer widths are spelled out because matching is exact, with no widening from 32 to 64
  // bits.
  const Args args{std::int64_t{4203},  std::int32_t{5},        field, asRow, nullptr, ScreenName::LWHome,
                  std::string("text"), std::make_shared<Dog>()};

  EXPECT_EQ(Extensions::Extract<std::int64_t>(args), 4203);
  // Starts at 1 so that the 0 checked below proves a failed read resets the out value.
  std::int64_t wide = 1;
  EXPECT_FALSE(Extensions::TryExtract(args, wide, 1));  // a 32-bit 5 is no 64-bit integer
  EXPECT_EQ(wide, 0);
  // The same mismatch that makes TryExtract answer false makes Extract throw, naming the stored
  // type first and the requested one second.
  EXPECT_EQ(ExtractFailure<std::int64_t>(args, 1), "InvalidCastException: Data type: Int32, expected Int64");
  EXPECT_EQ(Extensions::Extract<std::int32_t>(args, 1), 5);

  std::shared_ptr<DbRow> base;
  EXPECT_TRUE(Extensions::TryExtract(args, base, 2));  // a row matches its base
  EXPECT_EQ(base, field);
  EXPECT_EQ(Extensions::Extract<std::shared_ptr<DbFieldMaster>>(args, 3)->RowID(), 4);  // by its run-time class
  // Sharing the base DbRow is not enough: one table's row does not read as another's.
  EXPECT_EQ(ExtractFailure<std::shared_ptr<DbESRBMaster>>(args, 2),
            "InvalidCastException: Data type: DbFieldMaster, expected DbESRBMaster");
  // A null entry carries no type of its own, so the message says null in its place.
  EXPECT_EQ(ExtractFailure<std::string>(args, 4), "InvalidCastException: Data type: null, expected String");
  EXPECT_EQ(Extensions::Extract<ScreenName>(args, 5), ScreenName::LWHome);
  // An enum entry is not read as an integer either.
  EXPECT_EQ(ExtractFailure<std::int32_t>(args, 5), "InvalidCastException: Data type: ScreenName, expected Int32");
  EXPECT_EQ(Extensions::Extract<std::string>(args, 6), "text");
  EXPECT_NE(Extensions::Extract<std::shared_ptr<Animal>>(args, 7), nullptr);  // any object matches its base

  // Two entries have positions 0 and 1, so 2 is the first one past the end.
  const Args two{1, 2};
  EXPECT_EQ(ExtractFailure<std::int32_t>(two, 2),
            "IndexOutOfRangeException: There was no data at the given index in the collection.");
  std::int32_t value = 9;
  EXPECT_FALSE(Extensions::TryExtract(two, value, 2));
  // TryExtract answers just false; the code tells an index past the end from a wrong type.
  EXPECT_EQ(Extensions::ExtractWithCode(two, value, 2), Extensions::ExtractCode::OutOfRange);
  // A negative index is a caller's mistake, not absent data, so even the Try form throws.
  EXPECT_THROW((void)Extensions::TryExtract(two, value, -1), Platform::ArgumentOutOfRangeException);
  // A missing list differs from a short one: it throws even from TryExtract. The catch is written
  // out because the parameter name is checked too.
  try {
    (void)Extensions::TryExtract(Args::Missing(), value);
    FAIL();
  } catch (const Platform::ArgumentNullException& e) {
    EXPECT_EQ(e.ParamName(), "data");
  }
}

TEST(ExtensionsHelpers, DatesTextsAndRanges) {
  // 59.9 seconds tells cutting from rounding: 10:41:59.900 must become 10:41, where rounding would
  // give 10:42.
  const DateTime t(2026, 3, 4, 10, 41, 59, 900, Platform::DateTimeKind::Utc);
  const auto minute = Extensions::ToMinute(t);
  EXPECT_EQ(minute, DateTime(2026, 3, 4, 10, 41, 0, 0));
  // The expected value above names no kind, so keeping Utc is checked on its own.
  EXPECT_EQ(minute.Kind(), Platform::DateTimeKind::Utc);
  EXPECT_EQ(Extensions::ToShortDateString(std::nullopt), "--");
  // Month first, with no zero padding.
  EXPECT_EQ(Extensions::ToShortDateString(t), "3/4/2026");

  // start and expected count UTF-16 units from the beginning of the text, not bytes and not from
  // start.
  struct Case {
    const char* text;
    const char* value;
    int start;
    int expected;
  };
  // In "xabab" the matches stand at 1 and 3: from 2 the answer is 3, and from 4 only "b" is left,
  // so -1. The emoji takes four bytes in UTF-8 yet moves "ab" to 2. Its literal is split because
  // "ab" would otherwise be read as more hex digits of the last escape. The final row shows that
  // case matters.
  for (const auto& c : std::vector<Case>{{"xabab", "ab", 2, 3},
                                         {"xabab", "ab", 4, -1},
                                         {"xabab", "ab", 0, 1},
                                         {"ab", "abc", 0, -1},
                                         {"\xF0\x9F\x98\x80"
                                          "ab",
                                          "ab", 0, 2},  // an emoji counts two units
                                         {"AB", "ab", 0, -1}})
    EXPECT_EQ(Extensions::IndexOf(c.text, c.value, c.start), c.expected) << c.text << " / " << c.value;
  // An empty search text is refused, not found at the start.
  EXPECT_THROW((void)Extensions::IndexOf("x", "", 0), Platform::ArgumentException);

  const std::vector<int> three{1, 2, 3};
  EXPECT_THAT(Extensions::GetRange(three, 1), ElementsAre(2, 3));
  // A start equal to the size is still valid and leaves nothing; one further throws.
  EXPECT_TRUE(Extensions::GetRange(three, 3).empty());
  EXPECT_THROW((void)Extensions::GetRange(three, 4), Platform::ArgumentOutOfRangeException);
  EXPECT_THROW((void)Extensions::GetRange(three, -1), Platform::ArgumentOutOfRangeException);

  auto texture = std::make_shared<Platform::Texture>(8, 4);
  const auto sprite = Extensions::CreateSprite(texture);
  // The sprite covers the whole texture, with its pivot at the centre given as fractions.
  EXPECT_EQ(sprite->GetRect(), (Platform::Sprite::Rect{0, 0, 8, 4}));
  EXPECT_EQ(sprite->GetPivot(), (Platform::Sprite::Pivot{0.5F, 0.5F}));
  // Works on the texture in place, without keeping its proportions: 8 by 4 becomes 2 by 3. The
  // filter mode is changed as well.
  Extensions::Scale(*texture, 2, 3);
  EXPECT_EQ(texture->Width(), 2);
  EXPECT_EQ(texture->Height(), 3);
  EXPECT_EQ(texture->GetFilterMode(), Platform::FilterMode::Trilinear);
}

TEST(ExtensionsNames, OrganisationNamesCountFromTheSecondRoleAndRecordsFollowTheSameRule) {
  struct Case {
    std::int64_t id;
    std::optional<std::string> orgName, lastName, nickname;
    const char* full;
    const char* shortName;
  };
  // ID 4200 is a first role, 4201 and 4202 later ones. A non-empty organisation name replaces the
  // person's name there; an empty or missing one falls back to it. A nickname affects only the
  // short name, where it wins over the organisation: "Annie" beside the full name "Acme".
  const Case cases[] = {
      // the member's first role never counts as an organisation
      {4200, "Acme", "Lee", std::nullopt, "Ann Lee", "Ann"},
      {4201, "Acme", "Lee", std::nullopt, "Acme", "Acme"},
      {4202, "Acme", "Lee", "", "Acme", "Acme"},  // an empty nickname does not count
      {4202, "Acme", "Lee", "Annie", "Acme", "Annie"},
      {4201, "", "Lee", std::nullopt, "Ann Lee", "Ann"},
      {4202, std::nullopt, std::nullopt, std::nullopt, "Ann ", "Ann"},  // a missing last name keeps its blank
      {4202, std::nullopt, "", std::nullopt, "Ann ", "Ann"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.full);
    auto role = DbRow::Create<Client::Tables::DbMemberRoleMaster>(Client::DbStatusMasterKeys::Active);
    role->SetMemberRoleID(c.id);
    role->SetFirstName("Ann");
    role->SetLastName(c.lastName);
    role->SetOrgName(c.orgName);
    role->SetNickname(c.nickname);
    role->SetRoleName("Designer");
    // The expectation is derived: an organisation name is in use exactly when the full name equals
    // it. A missing name compares unequal to any text, so those rows expect false.
    EXPECT_EQ(Extensions::HasOrgName(*role), c.full == c.orgName);
    EXPECT_EQ(Extensions::GetFullName(*role), c.full);
    EXPECT_EQ(Extensions::GetShortName(*role), c.shortName);
    EXPECT_EQ(Extensions::GetNameAndRole(*role), std::string(c.full) + "\r\nDesigner");

    using Client::Tables::DbMemberRoleMaster;
    // The same values as bare columns, without a row object, must give the same full name.
    Client::DbRowColumns record;
    record.Add(DbMemberRoleMaster::MemberRoleIDColumn(), c.id);
    record.Add(DbMemberRoleMaster::FirstNameColumn(), "Ann");
    record.Add(DbMemberRoleMaster::LastNameColumn(), c.lastName);  // a missing one is null
    record.Add(DbMemberRoleMaster::OrgNameColumn(), c.orgName);
    EXPECT_EQ(Extensions::GetFullName(record), c.full);
  }
}

TEST(ExtensionsSelect, StartsEveryTaskFirstAndKeepsSourceOrder) {
  std::vector<Platform::TaskCompletionSource<std::string>> sources(3);
  std::vector<int> started;
  // Notes each call and returns a task that is still pending, so the check below can tell whether
  // later items waited for earlier ones.
  auto all = Extensions::Select(std::vector<int>{0, 1, 2}, [&](int i) {
    started.push_back(i);
    return sources[static_cast<std::size_t>(i)].GetTask();
  });
  EXPECT_THAT(started, ElementsAre(0, 1, 2));
  // Finishing in the order 2, 0, 1 would give c, a, b if results were gathered as they arrive.
  sources[2].SetResult("c");
  sources[0].SetResult("a");
  sources[1].SetResult("b");
  EXPECT_THAT(Platform::SyncWait(std::move(all)), ElementsAre("a", "b", "c"));

  // Over a task, and flattened.
  auto many = Extensions::SelectMany(Platform::Task<std::vector<int>>::FromResult({2, 1}), [](int n) {
    // Gives n copies of n, so 2 and 1 flatten to 2, 2, 1. The parentheses matter: they choose the
    // count-and-value constructor.
    return Platform::Task<std::vector<int>>::FromResult(std::vector<int>(static_cast<std::size_t>(n), n));
  });
  EXPECT_THAT(Platform::SyncWait(std::move(many)), ElementsAre(2, 2, 1));

  // A failure is reported once every task has ended.
  Platform::TaskCompletionSource<int> slow;
  auto failing = Extensions::Select(std::vector<int>{0, 1}, [&](int i) {
    // Item 0 has failed before item 1 ends, so the combined task must still be open until slow
    // gets its result.
    if (i == 0) return Platform::Task<int>::FromException(std::make_exception_ptr(Platform::IOException("down")));
    return slow.GetTask();
  });
  EXPECT_FALSE(failing.IsCompleted());
  slow.SetResult(1);
  EXPECT_THROW((void)Platform::SyncWait(std::move(failing)), Platform::IOException);
}

class ExtensionsLoop : public Testing::AppTest {};

TEST_F(ExtensionsLoop, DelayedForEachEndsWithItsDependency) {
  auto owner = Platform::GameObject::Create("List");
  std::vector<int> seen;
  // Destroying the owner while item 2 is handled stops the loop before item 3.
  auto loop = Extensions::DelayedForEach(std::vector<int>{1, 2, 3, 4}, owner, [&](int item) {
    seen.push_back(item);
    if (item == 2) Platform::Destroy(owner);
  });
  driver.RunUntil([&] { return loop.IsCompleted(); });
  // Stopping early counts as a normal end, not a failure. The task is already complete, so
  // SyncWait only collects its outcome.
  EXPECT_NO_THROW(Platform::SyncWait(std::move(loop)));
  EXPECT_THAT(seen, ElementsAre(1, 2));

  auto other = Platform::GameObject::Create("Other");
  // Times ten, because seen still holds 1 and 2 from the first loop.
  auto all = Extensions::DelayedForEach(std::vector<int>{1, 2, 3}, other, [&](int item) { seen.push_back(item * 10); });
  driver.RunUntil([&] { return all.IsCompleted(); });
  EXPECT_THAT(seen, ElementsAre(1, 2, 10, 20, 30));

  // An exception from the action ends up in the loop's task: the driver runs on undisturbed and
  // SyncWait rethrows it.
  auto failing = Extensions::DelayedForEach(std::vector<int>{1, 2}, other, [](int item) {
    if (item == 2) throw Platform::InvalidOperationException("bad item");
  });
  driver.RunUntil([&] { return failing.IsCompleted(); });
  EXPECT_THROW(Platform::SyncWait(std::move(failing)), Platform::InvalidOperationException);
}

class ExtensionsClock : public Testing::AppTest {
 protected:
  // Pins the current time at 12:34:25 on day 26, so activities without an end have a fixed
  // duration.
  ExtensionsClock() { Platform::Time::SetWallClock(At(12, 34, 25)); }
  // Day 26 is the pinned day; the rows that pass 25 start on the day before.
  static DateTime At(int hour, int minute, int second, int day = 26) {
    return DateTime(2026, 12, day, hour, minute, second, Platform::DateTimeKind::Utc);
  }
};

TEST_F(ExtensionsClock, DurationIsWholeHoursAndTwoDigitMinutesToTheEndOrToNow) {
  struct Case {
    const char* name;
    DateTime start;
    std::optional<DateTime> end;
    const char* text;
  };
  // From 11:29:00 to the pinned 12:34:25 is 1:05:25, shown as 1:05 since seconds are dropped.
  // Hours run past 24 instead of turning into days: 9:00 on day 25 to 10:03 on day 26 is 25:03. A
  // negative span shows as 0:00.
  for (const auto& c : std::vector<Case>{
           {"running", At(11, 29, 0), std::nullopt, "1:05"},
           {"just started", At(12, 34, 25), std::nullopt, "0:00"},
           {"running for 59 seconds", At(12, 33, 26), std::nullopt, "0:00"},
           {"running for 27 hours and 5 minutes", At(9, 29, 25, 25), std::nullopt, "27:05"},
           {"seconds cut", At(10, 0, 0), At(10, 59, 59), "0:59"},
           {"padded minutes", At(10, 0, 0), At(12, 7, 30), "2:07"},
           {"over a day", At(9, 0, 0, 25), At(10, 3, 0), "25:03"},
           {"ended before it started", At(10, 0, 0), At(9, 58, 0), "0:00"},
           {"starts after now", At(12, 40, 0), std::nullopt, "0:00"},
       }) {
    SCOPED_TRACE(c.name);
    auto activity = DbRow::Create<Client::Tables::DbProjectActivity>(Client::DbStatusMasterKeys::Active);
    activity->SetStartTime(c.start);
    activity->SetEndTime(c.end);
    EXPECT_EQ(Extensions::GetDurationString(*activity), c.text);
  }
}

class ExtensionsPhotos : public Testing::ShellTest {
 protected:
  std::shared_ptr<Client::KelvoraClient> client =
      std::make_shared<Client::KelvoraClient>(std::make_shared<Client::Testing::FakeTransport>());
  std::shared_ptr<Platform::Image> image = Platform::GameObject::Create("Photo")->AddComponent<Platform::Image>();
};

TEST_F(ExtensionsPhotos, ARolesPhotoIsAskedForByItsStoragePathOnlyWhenItHasOne) {
  EXPECT_EQ(Extensions::ToExtension(Data::PhotoType::Png), ".png");
  EXPECT_EQ(Extensions::ToExtension(Data::PhotoType::Jpg), ".jpg");
  // A member photo without album, and a sphere icon of the system-images role.
  struct PathCase {
    std::int64_t role;
    const char* album;
    std::int32_t num;
    Data::PhotoType type;
    const char* path;
  };
  // The path is role, album and number, and an empty album drops its part together with the slash.
  // The extension comes from the type passed in, not from the row.
  for (const auto& c : {PathCase{501, "", 3, Data::PhotoType::Jpg, "501/3.jpg"},
                        PathCase{700, "Spheres", 5, Data::PhotoType::Png, "700/Spheres/5.png"}}) {
    const auto stored = Testing::ReadRow<Client::Tables::DbMemberPhotos>(
        {{"rowID", 1}, {"parentID", c.role}, {"num", c.num}, {"photoAlbum", c.album}, {"status", 1}});
    EXPECT_EQ(Extensions::GetPath(*stored, c.type), c.path);
  }

  auto role = Client::Tables::DbMemberRoleMaster::Create(*client, 502, Client::DbStatusMasterKeys::Active);
  auto none = Extensions::GetPhotoAsync(role, image);
  ASSERT_TRUE(none.IsCompleted());  // nothing to load: done at once, the image untouched
  none.Result();
  EXPECT_TRUE(photos->requests.empty());

  // No album: the path has no album part.
  auto photo = Testing::ReadRow<Client::Tables::DbMemberPhotos>({{"rowID", 9002}, {"parentID", 502}, {"status", 1}});
  // The photo is looked up through the role's own list, so it must be in there before the role's
  // photo ID leads to it.
  Platform::SyncWait(role->MemberPhotosList()->Add(photo));
  photo->SetNum(4);
  role->SetMemberPhotoID(9002);
  auto shown = Extensions::GetPhotoAsync(role, image);
  driver.RunUntil([&] { return shown.IsCompleted(); });
  shown.Result();
  // Asserted, not just expected, because the next lines index the first request.
  ASSERT_EQ(photos->requests.size(), 1U);
  EXPECT_EQ(photos->requests[0].first, "502/4.jpg");
  EXPECT_EQ(photos->requests[0].second, image);

  // An id the role's list cannot find fails as the list does; the fire-and-forget form hands
  // the failure to the unhandled-failure sink.
  role->SetMemberPhotoID(9003);
  auto missing = Extensions::GetPhotoAsync(role, image);
  driver.RunUntil([&] { return missing.IsCompleted(); });
  EXPECT_THROW(missing.Result(), Platform::KeyNotFoundException);
  EXPECT_THROW(Platform::SyncWait(Extensions::GetPhotoAsync(nullptr, image)), Platform::ArgumentNullException);
  // Still the one earlier request: neither the unknown ID nor the null role got as far as the
  // photo slot.
  EXPECT_EQ(photos->requests.size(), 1U);
}

// The fire-and-forget form: the caller learns nothing, but a failure is not lost. It reaches
// the unhandled-failure sink on the caller's (main) thread, where the awaits resumed.
TEST_F(ExtensionsPhotos, AFailedPhotoStartedWithoutAwaitReachesTheUnhandledFailureSinkOnTheCallersThread) {
  auto role = Client::Tables::DbMemberRoleMaster::Create(*client, 503, Client::DbStatusMasterKeys::Active);
  role->SetMemberPhotoID(9004);  // not in the role's (empty) photo list
  // The handler's thread is the very thing under test, so the list is guarded instead of assuming
  // it.
  std::mutex mutex;
  std::vector<std::pair<std::exception_ptr, std::thread::id>> reported;
  const auto token = Platform::UnhandledFailures::Subscribe([&](std::exception_ptr failure) {
    std::lock_guard lock(mutex);
    reported.emplace_back(failure, std::this_thread::get_id());
  });
  Extensions::GetPhoto(role, image);
  // There is no task to wait for, so the report itself is awaited. The lock is taken only inside
  // the predicate: held across RunUntil, it would block the handler that has to add the report.
  driver.RunUntil([&] {
    std::lock_guard lock(mutex);
    return !reported.empty();
  });
  std::lock_guard lock(mutex);
  ASSERT_EQ(reported.size(), 1U);
  EXPECT_EQ(reported[0].second, std::this_thread::get_id());
  // Rethrown because an exception_ptr does not show its type otherwise.
  EXPECT_THROW(std::rethrow_exception(reported[0].first), Platform::KeyNotFoundException);
  EXPECT_TRUE(photos->requests.empty());
}

}  // namespace
}  // namespace Kelvora::App
