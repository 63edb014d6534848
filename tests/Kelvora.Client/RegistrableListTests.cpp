/*
 * Runs RegistrableList through its mutations and reads, and checks both the content left behind
 * and the change records raised on the way. A Recorder subscribed to the list turns records into
 * short strings, so a table of cases can compare a whole delivery sequence at once. Other tests
 * subscribe handlers of their own to keep copies of records, to change the list from inside a
 * delivery, or to throw. Subscriptions are locals declared after the list and after whatever their
 * handlers write to, so they are destroyed first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.Client/RegistrableList.h"
#include "Platform/Core/Exceptions.h"

namespace Kelvora::Client {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Ints = RegistrableList<std::int64_t>;

// Every record a list raises, as text in delivery order: "Count 3" (OldCount), "Add 0 7"
// (Index, Item), "SetList 3", "SetItem 1 5<-2" (Index, Item<-OldItem).
template <typename T>
class Recorder {
 public:
  // The handler captures this, so a Recorder has to stay where it was built: a copy or a moved one
  // would leave the handler writing to the old object. Changes made before construction are not
  // recorded.
  explicit Recorder(RegistrableList<T>& list)
      : token_(list.OnChange().Subscribe(
            [this](const typename RegistrableList<T>::ChangedEventInfo& r) { entries.push_back(Text(r)); })) {}

  // The kind picks the readers, because a record throws when asked for a value its kind lacks:
  // OldCount exists for Count and SetList, OldItem for SetItem only. The default branch serves
  // Add, Insert, Remove and Move.
  static std::string Text(const typename RegistrableList<T>::ChangedEventInfo& r) {
    std::string name = Platform::ToString(r.Type());
    switch (r.Type()) {
      case ListEventType::Count:
      case ListEventType::SetList:
        return name + " " + std::to_string(r.OldCount());
      case ListEventType::SetItem:
        return name + " " + std::to_string(r.Index()) + " " + ElementText(r.Item()) + "<-" + ElementText(r.OldItem());
      default:
        return name + " " + std::to_string(r.Index()) + " " + ElementText(r.Item());
    }
  }

  std::vector<std::string> entries;

 private:
  // The branches must be if constexpr, since std::to_string takes no strings and a discarded
  // branch is not instantiated. Missing text and the text "null" come out the same, so a case that
  // tells them apart cannot use both.
  static std::string ElementText(const T& v) {
    if constexpr (std::same_as<T, std::optional<std::string>>) {
      return v ? *v : "null";
    } else if constexpr (std::same_as<T, std::string>) {
      return v;
    } else {
      return std::to_string(v);
    }
  }
  // Declared after entries: members are destroyed in reverse order, so the token goes while the
  // vector its handler fills still exists.
  Platform::Subscription token_;
};

// Each mutation and the records every handler after the count relay receives, in order.
struct MutationCase {
  // Shown through SCOPED_TRACE, so a failure in the shared loop names its case.
  std::string name;
  std::vector<std::int64_t> start;
  // May hold expectations of its own, as the Remove and RemoveAll cases do for the returned value.
  std::function<void(Ints&)> mutate;
  std::vector<std::int64_t> after;
  std::vector<std::string> records;
};

TEST(RegistrableList, EachMutationRaisesItsRecordsInOrder) {
  // A change of length raises Count with the old count and then its own record, so adding 9 to
  // three items gives "Count 3", "Add 3 9". Move keeps the length and raises one record with the
  // target index and the moved item. Insert at the end still reports Insert, not Add. RemoveAll
  // works from the back, so the twos in 1, 2, 3, 2 go at index 3 and then at index 1.
  const std::vector<MutationCase> cases = {
      {"Add on empty", {}, [](Ints& l) { l.Add(7); }, {7}, {"Count 0", "Add 0 7"}},
      {"Add on three", {1, 2, 3}, [](Ints& l) { l.Add(9); }, {1, 2, 3, 9}, {"Count 3", "Add 3 9"}},
      {"Insert at front", {1, 2}, [](Ints& l) { l.Insert(0, 5); }, {5, 1, 2}, {"Count 2", "Insert 0 5"}},
      {"Insert at end", {1, 2}, [](Ints& l) { l.Insert(2, 5); }, {1, 2, 5}, {"Count 2", "Insert 2 5"}},
      {"RemoveAt", {1, 2, 3}, [](Ints& l) { l.RemoveAt(1); }, {1, 3}, {"Count 3", "Remove 1 2"}},
      {"Remove present", {4, 5, 4}, [](Ints& l) { EXPECT_TRUE(l.Remove(4)); }, {5, 4}, {"Count 3", "Remove 0 4"}},
      {"Remove absent", {4, 5}, [](Ints& l) { EXPECT_FALSE(l.Remove(6)); }, {4, 5}, {}},
      {"Move forward", {10, 20, 30}, [](Ints& l) { l.Move(0, 2); }, {20, 30, 10}, {"Move 2 10"}},
      {"Move back", {10, 20, 30}, [](Ints& l) { l.Move(2, 0); }, {30, 10, 20}, {"Move 0 30"}},
      {"Move to itself", {10, 20, 30}, [](Ints& l) { l.Move(1, 1); }, {10, 20, 30}, {}},
      {"Set different", {1, 2, 3}, [](Ints& l) { l.Set(1, 5); }, {1, 5, 3}, {"SetItem 1 5<-2"}},
      {"Set equal", {1, 2, 3}, [](Ints& l) { l.Set(1, 2); }, {1, 2, 3}, {}},
      {"Clear three", {1, 2, 3}, [](Ints& l) { l.Clear(); }, {}, {"Count 3", "SetList 3"}},
      {"Clear empty", {}, [](Ints& l) { l.Clear(); }, {}, {}},
      {"SetItems equal",
       {1, 2, 3},
       [](Ints& l) {
         // A different vector with equal elements counts as no change, so neither Count nor
         // SetList is raised.
         l.SetItems({1, 2, 3});
       },
       {1, 2, 3},
       {}},
      {"SetItems one differs",
       {1, 2, 3},
       [](Ints& l) {
         // One differing element replaces the whole content: a single SetList instead of a
         // SetItem, with Count ahead of it although the length stays 3.
         l.SetItems({1, 9, 3});
       },
       {1, 9, 3},
       {"Count 3", "SetList 3"}},
      {"SetItems longer",
       {1},
       [](Ints& l) {
         // Both records carry the count from before the call, 1, not the new length 2.
         l.SetItems({1, 2});
       },
       {1, 2},
       {"Count 1", "SetList 1"}},
      {"SetItems to empty",
       {1, 2},
       [](Ints& l) { l.SetItems(std::vector<std::int64_t>{}); },
       {},
       {"Count 2", "SetList 2"}},
      {"Populate",
       {1, 2, 3},
       [](Ints& l) {
         // Populate replaces the content as SetItems does but silently: 1, 2, 3 becomes 8, 9 and
         // no handler hears of it.
         l.Populate({8, 9});
       },
       {8, 9},
       {}},
      {"RemoveAll none",
       {1, 3},
       [](Ints& l) { EXPECT_EQ(l.RemoveAll([](std::int64_t v) { return v == 2; }), 0); },
       {1, 3},
       {}},
      {"RemoveAll the twos",
       {1, 2, 3, 2},
       [](Ints& l) { EXPECT_EQ(l.RemoveAll([](std::int64_t v) { return v == 2; }), 2); },
       {1, 3},
       {"Count 4", "Remove 3 2", "Count 3", "Remove 1 2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Ints list(c.start);
    // Subscribed after the list has its start content, so the entries hold only what mutate
    // causes.
    Recorder<std::int64_t> recorder(list);
    c.mutate(list);
    EXPECT_EQ(list.Snapshot(), c.after);
    EXPECT_EQ(recorder.entries, c.records);
  }
}

TEST(RegistrableList, ConstructionRaisesNothingAndColumnStartsEmpty) {
  Ints list{1, 2, 3};
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Column().Name(), "");
  EXPECT_EQ(list.Column().TableAbbr(), "");
  EXPECT_EQ(list.OnChange().HandlerCount(), 1u);  // the count relay alone
}

TEST(RegistrableList, BadIndexesFailBeforeAnythingChanges) {
  Ints list{10, 20, 30};
  Recorder<std::int64_t> recorder(list);
  // Passes only when the call throws ArgumentOutOfRangeException with the expected parameter name.
  // Another exception type is not caught here and fails the test by escaping.
  auto expectParam = [](const std::function<void()>& f, const std::string& param) {
    try {
      f();
      ADD_FAILURE() << "no failure for " << param;
    } catch (const Platform::ArgumentOutOfRangeException& e) {
      EXPECT_EQ(e.ParamName(), param);
    }
  };
  // Both indexes are out of range here, which fixes the order of the checks: fromIndex is reported
  // first.
  expectParam([&] { list.Move(3, 5); }, "fromIndex");
  expectParam([&] { list.Move(-1, 0); }, "fromIndex");
  // Unlike Insert, Move has no position past the end: with three items the last valid target is 2.
  expectParam([&] { list.Move(0, 3); }, "toIndex");
  // Index 3 would be valid, as it equals the count and means append; 4 is the first one refused.
  expectParam([&] { list.Insert(4, 1); }, "index");
  expectParam([&] { list.Insert(-1, 1); }, "index");
  expectParam([&] { list.RemoveAt(3); }, "index");
  expectParam([&] { list.Set(3, 1); }, "index");
  expectParam([&] { (void)list.Get(-1); }, "index");
  EXPECT_EQ(list.Snapshot(), (std::vector<std::int64_t>{10, 20, 30}));
  EXPECT_THAT(recorder.entries, IsEmpty());
}

TEST(RegistrableList, RecordReadersCheckTheKind) {
  Ints list{1, 2, 3};
  // Holds copies, so the readers are called after delivery has ended and not from inside a
  // handler.
  std::vector<Ints::ChangedEventInfo> records;
  Platform::Subscription s = list.OnChange().Subscribe([&](const Ints::ChangedEventInfo& r) { records.push_back(r); });
  list.Clear();
  list.Add(4);
  // ASSERT and not EXPECT, because the lines below index up to records[3].
  ASSERT_EQ(records.size(), 4u);  // Count, SetList, Count, Add
  const auto& setList = records[1];
  const auto& add = records[3];
  EXPECT_EQ(setList.Type(), ListEventType::SetList);
  // Compares addresses: the record refers to the list that raised it, not to a copy.
  EXPECT_EQ(&setList.List(), &list);
  // Returns the exception's text, or "no failure" when nothing was thrown, so a missing check
  // shows up as a plain mismatch.
  auto message = [](const std::function<void()>& f) -> std::string {
    try {
      f();
    } catch (const Platform::InvalidOperationException& e) {
      return e.Message();
    }
    return "no failure";
  };
  EXPECT_EQ(message([&] { (void)setList.Index(); }),
            "SetList and Count events have no associated Index. Did you mean to access OldCount?");
  EXPECT_EQ(message([&] { (void)records[0].Item(); }), "SetList and Count events have no associated Item.");
  EXPECT_EQ(message([&] { (void)add.OldCount(); }),
            "Only SetList and Count events have an associated OldCount. Did you mean to access Index?");
  EXPECT_EQ(message([&] { (void)add.OldItem(); }), "Only SetItem events have an associated OldItem.");
  EXPECT_EQ(message([&] { (void)add.StoredList(); }), "Only SetList events have an associated StoredList.");
  EXPECT_EQ(add.Index(), 0);
  EXPECT_EQ(add.Item(), 4);
}

TEST(RegistrableList, SetItemRecordReadsTheListAtDelivery) {
  Ints list{1, 2, 3};
  std::optional<Ints::ChangedEventInfo> kept;
  Platform::Subscription s = list.OnChange().Subscribe([&](const Ints::ChangedEventInfo& r) {
    // Keeps the first SetItem only; without the check on kept, the second Set would overwrite the
    // record under study.
    if (r.Type() == ListEventType::SetItem && !kept) kept = r;
  });
  // Index 2 goes from 3 to 7 here and to 8 below, which gives Item, OldItem and StoredItem three
  // different values to tell apart.
  list.Set(2, 7);
  ASSERT_TRUE(kept);
  list.Set(2, 8);
  EXPECT_EQ(kept->Item(), 8);        // read through the list
  EXPECT_EQ(kept->OldItem(), 3);     // what that change replaced
  EXPECT_EQ(kept->StoredItem(), 7);  // what that change stored
  list.Clear();
  EXPECT_EQ(kept->Item(), 7);  // the list no longer reaches Index: the value that change stored
}

TEST(RegistrableList, SetListRecordKeepsTheContentItLeft) {
  Ints list{1, 2, 3};
  std::vector<Ints::ChangedEventInfo> kept;
  Platform::Subscription s = list.OnChange().Subscribe([&](const Ints::ChangedEventInfo& r) {
    if (r.Type() == ListEventType::SetList) kept.push_back(r);
  });
  list.SetItems({4, 5});
  list.Add(6);
  list.Clear();
  // SetItems and Clear raise one SetList each; the Add between them raises none.
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].StoredList(), (std::vector<std::int64_t>{4, 5}));  // not the 4, 5, 6 that followed
  EXPECT_TRUE(kept[1].StoredList().empty());
}

TEST(RegistrableList, FloatEqualityTreatsNaNAsEqualAndZerosAsEqual) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  RegistrableList<float> list{nan, 0.0f, 1.5f};
  Recorder<float> recorder(list);
  // NaN is not equal to itself under ==, so a plain comparison would report a change here.
  list.Set(0, nan);
  // The opposite trap: the two zeros differ in their bits, so a bytewise comparison would report a
  // change.
  list.Set(1, -0.0f);
  list.SetItems({nan, 0.0f, 1.5f});
  EXPECT_THAT(recorder.entries, IsEmpty());
  EXPECT_EQ(list.IndexOf(nan), 0);
  list.Set(2, 2.5f);
  EXPECT_EQ(recorder.entries.size(), 1u);
}

TEST(RegistrableList, MissingTextEqualsOnlyMissingText) {
  using Texts = RegistrableList<std::optional<std::string>>;
  Texts list{std::nullopt, std::string(""), std::string("a")};
  Recorder<std::optional<std::string>> recorder(list);
  // The missing text at index 0 must not match, so the search goes on to the empty text at 1.
  EXPECT_EQ(list.IndexOf(std::string("")), 1);
  EXPECT_EQ(list.IndexOf(std::nullopt), 0);
  list.Set(0, std::nullopt);
  EXPECT_THAT(recorder.entries, IsEmpty());
  list.Set(1, std::nullopt);  // empty text and missing text differ
  list.Clear();
  // The first entry ends right after the arrow because the replaced value was empty text.
  EXPECT_THAT(recorder.entries, ElementsAre("SetItem 1 null<-", "Count 3", "SetList 3"));
}

TEST(RegistrableList, RemoveAllHandlersMayReadAndChangeTheListOnTheSameThread) {
  Ints list{1, 2, 3, 2};
  std::vector<std::string> seen;
  Platform::Subscription s = list.OnChange().Subscribe([&](const Ints::ChangedEventInfo& r) {
    // Re-entrant reads under the walk's hold: the count after this one removal.
    seen.push_back(Platform::ToString(r.Type()) + " count=" + std::to_string(list.Count()));
    // The removal of 3 leaves 1, 2, so 40 lands at index 2, a position the backward walk has
    // already passed. The walk goes on at index 1.
    if (r.Type() == ListEventType::Remove && r.Item() == 3) list.Add(40);  // never matched: not 2
  });
  const auto removed = list.RemoveAll([](std::int64_t v) { return v == 2 || v == 3; });
  EXPECT_EQ(removed, 3);
  EXPECT_EQ(list.Snapshot(), (std::vector<std::int64_t>{1, 40}));
  // A Count record arrives after the change is made: the first one already sees 3 items, not 4.
  // Records of the nested Add are delivered in full before the walk continues.
  EXPECT_THAT(seen, ElementsAre("Count count=3", "Remove count=3",    // 2 at 3
                                "Count count=2", "Remove count=2",    // 3 at 2, then Add 40
                                "Count count=3", "Add count=3",       // the handler's Add
                                "Count count=2", "Remove count=2"));  // 2 at 1
}

TEST(RegistrableList, RemoveAllSurvivesAHandlerThatShortensTheList) {
  Ints list{1, 2, 3, 4};
  bool once = false;
  Platform::Subscription s = list.OnChange().Subscribe([&](const Ints::ChangedEventInfo& r) {
    if (r.Type() == ListEventType::Remove && !once) {
      // Set before RemoveAt, because that call raises a Remove which enters this handler again.
      once = true;
      list.RemoveAt(0);  // from inside the walk: positions above the new count are skipped
    }
  });
  // The walk removes 4, the handler then removes 1, leaving 2, 3. Index 2 no longer exists and is
  // skipped, then 3 and 2 go. The result is 3 because the handler's own removal is not counted.
  EXPECT_EQ(list.RemoveAll([](std::int64_t) { return true; }), 3);
  EXPECT_EQ(list.Count(), 0);
}

TEST(RegistrableList, FailingHandlerStopsDeliveryButTheChangeStays) {
  Ints list;
  std::vector<std::string> later;
  // Subscribed before the second handler, so its throw comes first and cuts that one off.
  Platform::Subscription failing = list.OnChange().Subscribe([](const Ints::ChangedEventInfo& r) {
    if (r.Type() == ListEventType::Count) throw Platform::InvalidOperationException("boom");
  });
  Platform::Subscription after = list.OnChange().Subscribe(
      [&](const Ints::ChangedEventInfo& r) { later.push_back(Platform::ToString(r.Type())); });
  // The handler's exception passes through Add to the caller, so a throwing Add does not mean that
  // the item was refused.
  EXPECT_THROW(list.Add(1), Platform::InvalidOperationException);
  EXPECT_EQ(list.Snapshot(), (std::vector<std::int64_t>{1}));
  EXPECT_THAT(later, IsEmpty());  // neither Count nor the Add itself
}

TEST(RegistrableList, ReadsHandOutCopies) {
  Ints list{3, 1, 4};
  auto snapshot = list.Snapshot();
  list.Add(5);
  EXPECT_EQ(snapshot.size(), 3u);
  EXPECT_TRUE(list.Contains(4));
  EXPECT_FALSE(list.Contains(9));
  EXPECT_EQ(list.FindIndex([](std::int64_t v) { return v > 3; }), 2);
  EXPECT_EQ(list.FindIndex([](std::int64_t v) { return v > 9; }), -1);
  EXPECT_EQ(list[1], 1);
  std::vector<std::int64_t> target(6, 0);
  // Four items from index 2 fill a target of six exactly. Starting at 3 leaves room for three,
  // which fails as a bad argument, while a negative start fails as out of range.
  list.CopyTo(target, 2);
  EXPECT_EQ(target, (std::vector<std::int64_t>{0, 0, 3, 1, 4, 5}));
  EXPECT_THROW(list.CopyTo(target, 3), Platform::ArgumentException);
  EXPECT_THROW(list.CopyTo(target, -1), Platform::ArgumentOutOfRangeException);
}

}  // namespace
}  // namespace Kelvora::Client
