/*
 * Keeps a WHERE clause as a flat list of nodes, not a tree: each node carries the connector that
 * joins it to the node before it and the number of parentheses opened and closed around it.
 * Rendering is therefore one pass from front to back. Operators that take a condition go through
 * Append, which extends the left query in place, while those that take two queries go through
 * Combine, which builds a new list from deep copies.
 */
#include "Kelvora.Client/WhereQuery.h"

#include <algorithm>
#include <utility>

#include "Platform/Core/Exceptions.h"

namespace Kelvora::Client {

WhereQuery::WhereQuery(ConditionPtr condition) {
  if (!condition) throw Platform::ArgumentNullException("condition");
  conditions_.emplace_back(std::move(condition), true, 0, 0);
}

WhereQueryPtr WhereQuery::From(const ConditionPtr& condition) {
  return condition ? std::make_shared<WhereQuery>(condition) : nullptr;
}

WhereQueryPtr WhereQuery::DeepCopy() const {
  // make_shared cannot reach the private constructor, hence the plain new.
  auto copy = std::shared_ptr<WhereQuery>(new WhereQuery(EmptyTag{}));
  copy->conditions_.reserve(conditions_.size());
  for (const auto& node : conditions_) copy->conditions_.push_back(node.DeepCopy());
  return copy;
}

void WhereQuery::ConditionNode::Append(const ConditionNode& node, std::string& builder, bool includeAndOr) {
  if (includeAndOr) builder.append(node.and_ ? " AND " : " OR ");
  // A negative count is clamped to 0, because the cast to size_t would turn it into a huge one.
  builder.append(static_cast<std::size_t>(std::max(0, node.startParentheses_)), '(');
  if (node.con_) builder.append(node.con_->ToString());
  builder.append(static_cast<std::size_t>(std::max(0, node.endParentheses_)), ')');
}

bool WhereQuery::ConditionNode::Equals(const ConditionNode& other) const noexcept {
  if (&other == this) return true;
  return and_ == other.and_ && startParentheses_ == other.startParentheses_ &&
         endParentheses_ == other.endParentheses_ && Condition::Equals(con_, other.con_);
}

std::int32_t WhereQuery::ConditionNode::GetHashCode() const noexcept {
  // Signed 32-bit arithmetic with wrap-around, done unsigned.
  std::uint32_t h = and_ ? 1u : 0u;
  h = (h * 397u) ^ static_cast<std::uint32_t>(startParentheses_);
  h = (h * 397u) ^ static_cast<std::uint32_t>(endParentheses_);
  h = (h * 397u) ^ (con_ ? static_cast<std::uint32_t>(con_->GetHashCode()) : 0u);
  return static_cast<std::int32_t>(h);
}

std::string WhereQuery::ToString() const {
  std::string builder = " WHERE ";
  bool first = true;
  for (const auto& node : conditions_) {
    // The first node's connector is stored but not written, so a query whose first node holds OR
    // still starts with its condition.
    ConditionNode::Append(node, builder, !first);
    first = false;
  }
  return builder;
}

std::vector<std::string> WhereQuery::GetReferencedTables() const {
  std::vector<std::string> tables;
  for (const auto& node : conditions_) {
    if (!node.Con()) continue;
    for (const auto& table : node.Con()->ReferencedTables()) {
      if (std::find(tables.begin(), tables.end(), table) == tables.end()) tables.push_back(table);
    }
  }
  return tables;
}

bool WhereQuery::Equals(const WhereQuery* other) const noexcept {
  if (other == nullptr) return false;
  if (other == this) return true;
  if (conditions_.size() != other->conditions_.size()) return false;
  if (conditions_.empty()) return true;
  if (!Condition::Equals(conditions_.front().Con(), other->conditions_.front().Con())) return false;
  for (std::size_t i = 1; i < conditions_.size(); ++i) {
    if (!conditions_[i].Equals(other->conditions_[i])) return false;
  }
  return true;
}

std::int32_t WhereQuery::GetHashCode() const noexcept {
  std::uint32_t h = 0;
  for (const auto& node : conditions_) h = static_cast<std::uint32_t>(node.GetHashCode()) ^ (h * 397u);
  return static_cast<std::int32_t>(h);
}

WhereQueryPtr WhereQuery::Append(const WhereQueryPtr& query, const ConditionPtr& condition, bool and_) {
  // With no query yet, the connector is dropped, and a null condition gives null instead of the
  // exception below.
  if (!query) return From(condition);
  if (!condition) throw Platform::ArgumentNullException("condition");
  // The condition is shared with the caller, not copied. Appending b with OR and then c with AND
  // to a gives "a OR b AND c", which SQL reads as a OR (b AND c).
  query->conditions_.emplace_back(condition, and_, 0, 0);
  return query;
}

// `side` must hold at least one node, since front() and back() are undefined on an empty vector;
// Combine checks this.
void WhereQuery::AppendGroup(const WhereQuery& side, bool and_) {
  const auto& nodes = side.conditions_;
  // A lone node takes both parentheses itself; the code below would add it twice.
  if (nodes.size() == 1) {
    conditions_.push_back(nodes.front().DeepCopySurround(and_));
    return;
  }
  conditions_.push_back(nodes.front().DeepCopyStart(and_));
  for (std::size_t i = 1; i + 1 < nodes.size(); ++i) conditions_.push_back(nodes[i].DeepCopy());
  conditions_.push_back(nodes.back().DeepCopyEnd());
}

WhereQueryPtr WhereQuery::Combine(const WhereQueryPtr& left, const WhereQueryPtr& right, bool and_) {
  // Equal sides collapse into one copy, as x AND x and x OR x both mean x. Copying here too keeps
  // a later append to the result from changing an input.
  if (!left || !right || left->Equals(right.get())) {
    if (left) return left->DeepCopy();
    if (right) return right->DeepCopy();
    return nullptr;
  }
  auto combined = std::shared_ptr<WhereQuery>(new WhereQuery(EmptyTag{}));
  combined->conditions_.reserve(left->conditions_.size() + right->conditions_.size());
  // Both groups receive the connector, but the left one comes first, so only the right one shows
  // it: "a OR b" and "c" joined by AND give "(a OR b) AND (c)".
  if (!left->conditions_.empty()) combined->AppendGroup(*left, and_);
  if (!right->conditions_.empty()) combined->AppendGroup(*right, and_);
  return combined;
}

WhereQueryPtr operator&(const WhereQueryPtr& query, const ConditionPtr& condition) {
  return WhereQuery::Append(query, condition, true);
}
WhereQueryPtr operator|(const WhereQueryPtr& query, const ConditionPtr& condition) {
  return WhereQuery::Append(query, condition, false);
}
WhereQueryPtr operator&(const WhereQueryPtr& query, const WhereQueryPtr& other) {
  return WhereQuery::Combine(query, other, true);
}
WhereQueryPtr operator|(const WhereQueryPtr& query, const WhereQueryPtr& other) {
  return WhereQuery::Combine(query, other, false);
}

std::string ToString(const WhereQueryPtr& query) { return query ? query->ToString() : std::string(); }

}  // namespace Kelvora::Client
