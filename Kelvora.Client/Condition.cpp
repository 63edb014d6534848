/*
 * Turns a comparison into the SQL text "left operator right" and records the tables it refers to.
 * The constructors set the three parts and then call Finish, which derives comparisonText_, the
 * text that GetHashCode uses. CheckNull, ListRight and ArrayElement supply the parts for null
 * tests and array comparisons. The & and | operators wrap the left condition in a WhereQuery and
 * leave the combining to that class.
 */
#include "Kelvora.Client/Condition.h"

#include <algorithm>
#include <utility>

#include "Kelvora.Client/Utilities.h"
#include "Kelvora.Client/WhereQuery.h"
#include "Kelvora.Core/internal/TextHash.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Kelvora::Client {

const std::map<ConditionOp, std::string>& Condition::OperatorStrings() {
  static const std::map<ConditionOp, std::string> strings{
      {ConditionOp::Equal, "="},         {ConditionOp::NotEqual, "!="},
      {ConditionOp::Greater, ">"},       {ConditionOp::Less, "<"},
      {ConditionOp::GreaterEqual, ">="}, {ConditionOp::LessEqual, "<="},
      {ConditionOp::Like, "LIKE"},       {ConditionOp::NotLike, "NOT LIKE"},
      {ConditionOp::ILike, "ILIKE"},     {ConditionOp::NotILike, "NOT ILIKE"},
  };
  return strings;
}

// The constructors that take a ConditionOp call this while initializing, so a value without an
// entry throws and no condition is created.
const std::string& Condition::OperatorText(ConditionOp oper) {
  const auto& strings = OperatorStrings();
  const auto it = strings.find(oper);
  if (it == strings.end()) {
    throw Platform::KeyNotFoundException(
        Platform::Format("The given key '{0}' was not present in the dictionary.", Platform::ToString(oper)));
  }
  return it->second;
}

Condition::Condition(const ColumnInfo& left, const ColumnInfo& right, ConditionOp oper)
    : left_(left.ToString()), right_(right.ToString()), oper_(OperatorText(oper)) {
  referencedTables_.push_back(left.TableAbbr());
  // Two columns of the same table list it once: ma.id compared with ma.city records just "ma".
  if (right.TableAbbr() != left.TableAbbr()) referencedTables_.push_back(right.TableAbbr());
  Finish();
}

Condition::Condition(const ColumnInfo& left, std::string right, ConditionOp oper)
    : Condition(left, std::move(right), OperatorText(oper)) {}

// Plain text names no table, so referencedTables_ stays empty here.
Condition::Condition(std::string left, std::string right, ConditionOp oper)
    : left_(std::move(left)), right_(std::move(right)), oper_(OperatorText(oper)) {
  Finish();
}

Condition::Condition(std::string left, std::string right, ConditionOp oper, const std::vector<std::string>& tables)
    : left_(std::move(left)), right_(std::move(right)), oper_(OperatorText(oper)) {
  for (const auto& table : tables) {
    // Repeats are dropped and the first occurrence sets the order: a, b, a becomes a, b.
    if (std::find(referencedTables_.begin(), referencedTables_.end(), table) == referencedTables_.end())
      referencedTables_.push_back(table);
  }
  Finish();
}

// Takes the operator as raw text, which lets CheckNull pass "IS" and "IS NOT", for which
// OperatorStrings has no entry.
Condition::Condition(const ColumnInfo& left, std::string right, std::string oper)
    : left_(left.ToString()), right_(std::move(right)), oper_(std::move(oper)), referencedTables_{left.TableAbbr()} {
  Finish();
}

// Needs all three parts in place, so it is the last step of the constructors that set them.
void Condition::Finish() { comparisonText_ = Utilities::RemoveSafeStringGuard(ToString()); }

// SQL needs IS here, because a comparison with = NULL yields NULL and never true.
ConditionPtr Condition::CheckNull(const ColumnInfo& column, bool not_) {
  return std::shared_ptr<Condition>(new Condition(column, "NULL", not_ ? "IS NOT" : "IS"));
}

// With ANY one matching element is enough; with ALL every element must match.
std::string Condition::ListRight(const std::string& arrayText, bool all) {
  return Platform::Format("{0} ({1})", all ? "ALL" : "ANY", Utilities::ToSafeSqlString(arrayText));
}

std::string Condition::ArrayElement(std::int64_t value) { return Utilities::ToSqlString(value); }

// Quotes keep commas, braces and the word NULL as plain text inside a PostgreSQL array literal.
// Backslashes are escaped as well as quotes, or they would swallow the character after them: a"b
// becomes "a\"b".
std::string Condition::ArrayElement(std::string_view value) {
  std::string element = "\"";
  for (char c : value) {
    if (c == '\\' || c == '"') element.push_back('\\');
    element.push_back(c);
  }
  element.push_back('"');
  return element;
}

std::string Condition::ToString() const {
  std::string text;
  text.reserve(left_.size() + oper_.size() + right_.size() + 2);
  text.append(left_).append(1, ' ').append(oper_).append(1, ' ').append(right_);
  return text;
}

// The copy takes over comparisonText_ as it is, without running Finish again.
std::shared_ptr<Condition> Condition::DeepCopy() const { return std::make_shared<Condition>(*this); }

std::int32_t Condition::GetHashCode() const noexcept { return Core::internal::TextHash(comparisonText_); }

WhereQueryPtr operator&(const ConditionPtr& left, const ConditionPtr& right) { return WhereQuery::From(left) & right; }

WhereQueryPtr operator|(const ConditionPtr& left, const ConditionPtr& right) { return WhereQuery::From(left) | right; }

WhereQueryPtr operator&(const ConditionPtr& left, const WhereQueryPtr& right) { return WhereQuery::From(left) & right; }

WhereQueryPtr operator|(const ConditionPtr& left, const WhereQueryPtr& right) { return WhereQuery::From(left) | right; }

}  // namespace Kelvora::Client
