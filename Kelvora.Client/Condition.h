// Condition: one comparison of a WHERE text, "left operator right", and the tables that its
// column operands name.
//
//   auto byParent = Condition::Make(DbMemberEmails::ParentIDColumn(), Utilities::ToSqlString(4201L),
//                                   ConditionOp::Equal);                  // me.parentID = 4201
//   auto join = Condition::Make(childParentColumn, parentKeyColumn, ConditionOp::Equal);
//   auto noCity = Condition::CheckNull(cityColumn, false);               // ma.city IS NULL
//   auto anyOf = Condition::Create(emailColumn, patterns, ConditionOp::ILike, false);
//   WhereQueryPtr query = byParent & noCity;                              // a new query (WhereQuery.h)
//
// Text operands are SQL placed unchanged: a column expression, fixed SQL text, or a literal
// made by Utilities' encoders. A value from the user or from data must reach a condition only
// through those encoders (or Create, which encodes its list itself).
// Immutable after construction: may be shared between threads. Held as std::shared_ptr.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <vector>

#include "Kelvora.Client/ColumnInfo.h"
#include "Kelvora.Client/ConditionOp.h"
#include "TovixTools/IDeepCopyable.h"

namespace Kelvora::Client {

class Condition;
class WhereQuery;
using ConditionPtr = std::shared_ptr<Condition>;
using WhereQueryPtr = std::shared_ptr<WhereQuery>;

// The element types of Condition::Create's lists: 32- and 64-bit numbers and texts.
template <typename T>
concept ConditionListValue =
    std::same_as<T, std::int32_t> || std::same_as<T, std::int64_t> || std::convertible_to<const T&, std::string_view>;

class Condition final : public TovixTools::IDeepCopyable<Condition> {
 public:
  // Two columns; both tables are recorded (left first).
  Condition(const ColumnInfo& left, const ColumnInfo& right, ConditionOp oper);
  // A column against SQL text; the column's table is recorded.
  Condition(const ColumnInfo& left, std::string right, ConditionOp oper);
  // Two SQL texts; no table is recorded.
  Condition(std::string left, std::string right, ConditionOp oper);
  // Two SQL texts over columns of `tables` (abbreviations, recorded in this order, each once),
  // for an expression that a column descriptor cannot stand for.
  Condition(std::string left, std::string right, ConditionOp oper, const std::vector<std::string>& tables);
  Condition(const Condition& other) = default;

  template <typename... Args>
  [[nodiscard]] static ConditionPtr Make(Args&&... args) {
    return std::make_shared<Condition>(std::forward<Args>(args)...);
  }

  // "column IS NULL", or "column IS NOT NULL" when `not_`.
  [[nodiscard]] static ConditionPtr CheckNull(const ColumnInfo& column, bool not_);

  // `left oper ANY (literal)` (ALL when `all`): the literal is the PostgreSQL array text of the
  // values ({3,5,8}; texts as "..." with \ and " escaped), itself dollar-quoted.
  template <std::ranges::input_range R>
  requires ConditionListValue<std::ranges::range_value_t<R>>
  [[nodiscard]] static ConditionPtr Create(const ColumnInfo& left, const R& values, ConditionOp oper, bool all) {
    return std::shared_ptr<Condition>(new Condition(left, ListRight(ArrayText(values), all), OperatorText(oper)));
  }
  template <std::ranges::input_range R>
  requires ConditionListValue<std::ranges::range_value_t<R>>
  [[nodiscard]] static ConditionPtr Create(std::string left, const R& values, ConditionOp oper, bool all) {
    return Make(std::move(left), ListRight(ArrayText(values), all), oper);
  }

  // The operator texts; an operator outside the map throws KeyNotFoundException.
  [[nodiscard]] static const std::map<ConditionOp, std::string>& OperatorStrings();

  [[nodiscard]] const std::vector<std::string>& ReferencedTables() const noexcept { return referencedTables_; }
  // "{0} {1} {2}": left, operator, right.
  [[nodiscard]] std::string ToString() const;
  [[nodiscard]] std::shared_ptr<Condition> DeepCopy() const override;

  // Equal when the renderings match once the literal tags are replaced by quotes.
  [[nodiscard]] bool Equals(const Condition* other) const noexcept {
    return other != nullptr && (other == this || other->comparisonText_ == comparisonText_);
  }
  [[nodiscard]] static bool Equals(const ConditionPtr& a, const ConditionPtr& b) noexcept {
    return a ? a->Equals(b.get()) : b == nullptr;
  }
  friend bool operator==(const Condition& a, const Condition& b) noexcept { return a.Equals(&b); }
  [[nodiscard]] std::int32_t GetHashCode() const noexcept;

 private:
  Condition(const ColumnInfo& left, std::string right, std::string oper);
  void Finish();

  static const std::string& OperatorText(ConditionOp oper);
  static std::string ListRight(const std::string& arrayText, bool all);
  static std::string ArrayElement(std::int64_t value);
  static std::string ArrayElement(std::string_view value);
  template <typename R>
  static std::string ArrayText(const R& values) {
    std::string text = "{";
    bool first = true;
    for (const auto& value : values) {
      if (!first) text.push_back(',');
      first = false;
      if constexpr (std::convertible_to<decltype(value), std::string_view>) {
        text.append(ArrayElement(std::string_view(value)));
      } else {
        text.append(ArrayElement(static_cast<std::int64_t>(value)));
      }
    }
    text.push_back('}');
    return text;
  }

  std::string left_;
  std::string right_;
  std::string oper_;
  std::vector<std::string> referencedTables_;
  std::string comparisonText_;  // the rendering with literal tags replaced by quotes
};

// A new query of `left` extended by `right` with AND (&) or OR (|).
[[nodiscard]] WhereQueryPtr operator&(const ConditionPtr& left, const ConditionPtr& right);
[[nodiscard]] WhereQueryPtr operator|(const ConditionPtr& left, const ConditionPtr& right);
// A condition against a query: the condition's query combined with `right` (WhereQuery.h).
[[nodiscard]] WhereQueryPtr operator&(const ConditionPtr& left, const WhereQueryPtr& right);
[[nodiscard]] WhereQueryPtr operator|(const ConditionPtr& left, const WhereQueryPtr& right);

}  // namespace Kelvora::Client

template <>
struct std::hash<Kelvora::Client::Condition> {
  std::size_t operator()(const Kelvora::Client::Condition& c) const noexcept {
    return static_cast<std::uint32_t>(c.GetHashCode());
  }
};
