/*
 * Pins the SQL text that conditions and WHERE queries render, along with their equality, hashing,
 * copying and table lists. A condition is one comparison; `&` and `|` join conditions into a
 * query, and ToString puts " WHERE " in front. Appending a condition changes the query on the
 * left, while joining two queries builds a new one. Text and list literals carry a tag, so a test
 * that compares such text holds a TagSequence in scope to fix the tag beforehand.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "Kelvora.Client/Condition.h"
#include "Kelvora.Client/Utilities.h"
#include "Kelvora.Client/WhereQuery.h"
#include "Platform/Core/Exceptions.h"
#include "tests/Kelvora.Client/TagSequence.h"

namespace Kelvora::Client {
namespace {

using Testing::TagSequence;

// The prefixes me, mrm and ma are what ReferencedTables reports, so a test can tell which column
// contributed a table.
const ColumnInfo kParent("me", "parentID", ChangedEventType::Object);
const ColumnInfo kStatus("me", "status", ChangedEventType::Object);
const ColumnInfo kRoleKey("mrm", "memberRoleID", ChangedEventType::Object);
const ColumnInfo kCity("ma", "city", ChangedEventType::StringNullable);

// Both sides are written as given, without quotes: Text("a", "1") renders as a = 1. It serves the
// tests where only the joining matters.
ConditionPtr Text(const std::string& left, const std::string& right) {
  return Condition::Make(left, right, ConditionOp::Equal);
}

TEST(Condition, OperandsTextsAndTables) {
  // The second argument is the negation: true gives IS NOT NULL, false gives IS NULL.
  auto isNotNull = Condition::CheckNull(kCity, true);
  EXPECT_EQ(isNotNull->ToString(), "ma.city IS NOT NULL");
  EXPECT_THAT(isNotNull->ReferencedTables(), testing::ElementsAre("ma"));
  EXPECT_EQ(Condition::CheckNull(kCity, false)->ToString(), "ma.city IS NULL");

  // Two columns report both tables, the left operand's first; two columns of one table report it
  // once.
  auto join = Condition::Make(ColumnInfo("ma", "parentID", ChangedEventType::Object), kRoleKey, ConditionOp::Equal);
  EXPECT_EQ(join->ToString(), "ma.parentID = mrm.memberRoleID");
  EXPECT_THAT(join->ReferencedTables(), testing::ElementsAre("ma", "mrm"));
  EXPECT_THAT(Condition::Make(kParent, kStatus, ConditionOp::Less)->ReferencedTables(), testing::ElementsAre("me"));

  auto texts = Text("1", "1");
  EXPECT_TRUE(texts->ReferencedTables().empty());
  EXPECT_TRUE((texts & Text("2", "2"))->GetReferencedTables().empty());

  const std::pair<ConditionOp, const char*> ops[] = {
      {ConditionOp::Equal, "="},         {ConditionOp::NotEqual, "!="},
      {ConditionOp::Greater, ">"},       {ConditionOp::Less, "<"},
      {ConditionOp::GreaterEqual, ">="}, {ConditionOp::LessEqual, "<="},
      {ConditionOp::Like, "LIKE"},       {ConditionOp::NotLike, "NOT LIKE"},
      {ConditionOp::ILike, "ILIKE"},     {ConditionOp::NotILike, "NOT ILIKE"}};
  for (const auto& [op, text] : ops) {
    EXPECT_EQ(Condition::Make(kParent, "12", op)->ToString(), std::string("me.parentID ") + text + " 12");
  }
  // The value 10 stands for no operator, and Make itself refuses it, before any text is asked for.
  EXPECT_THROW((void)Condition::Make(kParent, "12", static_cast<ConditionOp>(10)), Platform::KeyNotFoundException);
}

TEST(Condition, ListsAreOneEncodedArrayLiteral) {
  // With this sequence in scope each list below gets the tag o0000001, so the expected text can be
  // written out in full.
  TagSequence tags({1});
  // The last argument picks the quantifier: false gives ANY, true gives ALL. In SQL, != ALL holds
  // when the column differs from each element, the same as NOT IN.
  EXPECT_EQ(Condition::Create(kRoleKey, std::vector<std::int64_t>{3, 5, 8}, ConditionOp::Equal, false)->ToString(),
            "mrm.memberRoleID = ANY ($o0000001${3,5,8}$o0000001$)");
  EXPECT_EQ(Condition::Create(kRoleKey, std::vector<std::int32_t>{-1}, ConditionOp::NotEqual, true)->ToString(),
            "mrm.memberRoleID != ALL ($o0000001${-1}$o0000001$)");
  // An empty list is still a complete literal, {}, which ANY matches against nothing.
  EXPECT_EQ(Condition::Create("me.email", std::vector<std::string>{}, ConditionOp::ILike, false)->ToString(),
            "me.email ILIKE ANY ($o0000001${}$o0000001$)");
  // A quote or backslash cannot end the element or the literal.
  auto texts = Condition::Create(ColumnInfo("me", "email", ChangedEventType::String),
                                 std::vector<std::string>{R"(a"b)", R"(c\d)", "e,f}"}, ConditionOp::ILike, false);
  // Text elements stand in double quotes, with a backslash before a quote or backslash: a"b
  // becomes "a\"b" and c\d becomes "c\\d". The comma and brace in e,f} need only the quotes.
  EXPECT_EQ(texts->ToString(), R"(me.email ILIKE ANY ($o0000001${"a\"b","c\\d","e,f}"}$o0000001$))");
  EXPECT_THAT(texts->ReferencedTables(), testing::ElementsAre("me"));
}

TEST(Condition, EqualityAndHashIgnoreLiteralTags) {
  ConditionPtr a, b;
  {
    TagSequence tags({1});
    a = Condition::Make(kCity, Utilities::ToSqlString("Oslo"), ConditionOp::Equal);
  }
  {
    TagSequence tags({9'999'999});
    b = Condition::Make(kCity, Utilities::ToSqlString("Oslo"), ConditionOp::Equal);
  }
  // The tags 1 and 9,999,999 make the texts differ although the value is the same. Equality and
  // hash have to look past the tag, or a condition built twice would not match itself.
  EXPECT_NE(a->ToString(), b->ToString());
  EXPECT_TRUE(*a == *b);
  EXPECT_EQ(a->GetHashCode(), b->GetHashCode());
  EXPECT_FALSE(*a == *Condition::Make(kCity, Utilities::ToSqlString("Bergen"), ConditionOp::Equal));
  EXPECT_TRUE(Condition::Equals(nullptr, nullptr));
  EXPECT_FALSE(Condition::Equals(a, nullptr));
  auto copy = a->DeepCopy();
  // This compares pointers: the copy is a separate object, and the next check compares the
  // contents.
  EXPECT_NE(copy, a);
  EXPECT_TRUE(*copy == *a);
  EXPECT_EQ(copy->ReferencedTables(), a->ReferencedTables());
}

TEST(WhereQuery, AppendingChangesTheLeftQueryInPlace) {
  auto query = WhereQuery::From(Text("me.parentID", "4201"));
  // The text is taken before the append, because the append alters `query` itself and returns the
  // same pointer.
  const auto before = ToString(query);
  auto result = query & Condition::Make(kStatus, "1", ConditionOp::GreaterEqual);
  EXPECT_EQ(result, query);
  EXPECT_EQ(before, " WHERE me.parentID = 4201");
  EXPECT_EQ(ToString(query), " WHERE me.parentID = 4201 AND me.status >= 1");
  // No parentheses: SQL precedence applies to the appended condition.
  EXPECT_EQ(ToString((Text("a", "1") & Text("b", "2")) | Text("c", "3")), " WHERE a = 1 AND b = 2 OR c = 3");
  // AND binds tighter than OR, so SQL reads this as a = 1 OR (b = 2 AND c = 3), not in the order
  // of the calls.
  EXPECT_EQ(ToString((Text("a", "1") | Text("b", "2")) & Text("c", "3")), " WHERE a = 1 OR b = 2 AND c = 3");
  // A condition against a query converts the condition: the two are combined.
  EXPECT_EQ(ToString(Text("a", "1") | (Text("b", "2") & Text("c", "3"))), " WHERE (a = 1) OR (b = 2 AND c = 3)");
  // A null query on the left gives the condition's own query.
  EXPECT_EQ(ToString(WhereQueryPtr() & Text("a", "1")), " WHERE a = 1");
  EXPECT_EQ(ToString(WhereQueryPtr()), "");
  // From turns a null condition into a null query, where the constructor throws.
  EXPECT_EQ(WhereQuery::From(nullptr), nullptr);
}

TEST(WhereQuery, NullConditionsAreRefused) {
  try {
    WhereQuery query(nullptr);
    ADD_FAILURE();
  } catch (const Platform::ArgumentNullException& e) {
    EXPECT_EQ(e.ParamName(), "condition");
  }
  // A null condition is an error when appended, whereas a null query on either side of a join
  // counts as empty.
  EXPECT_THROW((void)(WhereQuery::From(Text("a", "1")) & ConditionPtr()), Platform::ArgumentNullException);
}

TEST(WhereQuery, CombiningParenthesisesEachSide) {
  auto A = Text("A", "1"), B = Text("B", "2"), C = Text("C", "3"), D = Text("D", "4");
  struct Case {
    WhereQueryPtr query;
    std::string expected;
  };
  // Both queries serve as operands below, so a join that altered one of its sides would show in
  // the checks after the loop.
  auto ab = A & B;
  auto abOrC = ab | WhereQuery::From(C);
  // Joining two different queries wraps each side once, even a single condition, and the wrapping
  // nests: (ab | C) & D gives ((A = 1 AND B = 2) OR (C = 3)) AND (D = 4). A null side adds neither
  // text nor parentheses.
  const Case cases[] = {
      {WhereQuery::From(A) & WhereQuery::From(B), " WHERE (A = 1) AND (B = 2)"},
      {WhereQuery::From(A) | WhereQuery::From(B), " WHERE (A = 1) OR (B = 2)"},
      {ab, " WHERE A = 1 AND B = 2"},
      {abOrC, " WHERE (A = 1 AND B = 2) OR (C = 3)"},
      {abOrC & WhereQuery::From(D), " WHERE ((A = 1 AND B = 2) OR (C = 3)) AND (D = 4)"},
      {(A & B & C) | WhereQuery::From(D), " WHERE (A = 1 AND B = 2 AND C = 3) OR (D = 4)"},
      {WhereQueryPtr() & WhereQuery::From(D), " WHERE D = 4"},
      {WhereQueryPtr() | WhereQueryPtr(), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ToString(c.query), c.expected);
  // Neither side changed.
  EXPECT_EQ(ToString(ab), " WHERE A = 1 AND B = 2");
  EXPECT_EQ(ToString(abOrC), " WHERE (A = 1 AND B = 2) OR (C = 3)");
}

TEST(WhereQuery, CombiningEqualQueriesGivesACopyOfTheLeft) {
  auto left = Text("A", "1") & Text("B", "2");
  auto right = Text("A", "1") & Text("B", "2");
  // X AND X means X, so the result is the left text without parentheses. It is still a new object,
  // and appending to it leaves `left` alone.
  auto combined = left & right;
  EXPECT_NE(combined, left);
  EXPECT_EQ(ToString(combined), " WHERE A = 1 AND B = 2");
  auto withNull = left | WhereQueryPtr();
  EXPECT_NE(withNull, left);
  EXPECT_TRUE(WhereQuery::Equals(withNull, left));
}

TEST(WhereQuery, EqualityHashAndDeepCopy) {
  WhereQueryPtr a, b;
  {
    TagSequence tags({1});
    a = Condition::Make(kCity, Utilities::ToSqlString("Oslo"), ConditionOp::Equal) & Text("x", "1");
  }
  {
    TagSequence tags({2});
    b = Condition::Make(kCity, Utilities::ToSqlString("Oslo"), ConditionOp::Equal) & Text("x", "1");
  }
  EXPECT_TRUE(*a == *b);
  EXPECT_EQ(a->GetHashCode(), b->GetHashCode());
  // This one differs in the city value and in the joining operator; the next has fewer conditions.
  EXPECT_FALSE(*a == *(Condition::Make(kCity, "1", ConditionOp::Equal) | Text("x", "1")));
  EXPECT_FALSE(*a == *WhereQuery::From(Text("x", "1")));
  EXPECT_TRUE(WhereQuery::Equals(nullptr, nullptr));
  EXPECT_FALSE(WhereQuery::Equals(a, nullptr));
  // Compiling is the test: the set needs a std::hash for WhereQuery.
  std::unordered_set<WhereQuery> unused;  // hashable
  (void)unused;

  auto copy = a->DeepCopy();
  EXPECT_TRUE(*copy == *a);
  (void)(copy & Text("y", "2"));
  // The append above changed `copy` in place. Finding no y = 2 in `a` shows that the two do not
  // share their conditions.
  EXPECT_EQ(ToString(a).find("y = 2"), std::string::npos);
  EXPECT_FALSE(*copy == *a);
}

TEST(WhereQuery, ReferencedTablesInNodeOrderOnce) {
  auto query = Condition::Make(ColumnInfo("ma", "parentID", ChangedEventType::Object), kRoleKey, ConditionOp::Equal) &
               Condition::CheckNull(kCity, false);
  query = query | Condition::Make(kParent, "1", ConditionOp::Equal);
  // Tables come in order of first use: the join gives ma and mrm, the city test repeats ma, and
  // the last condition adds me.
  EXPECT_THAT(query->GetReferencedTables(), testing::ElementsAre("ma", "mrm", "me"));
}

}  // namespace
}  // namespace Kelvora::Client
