// WhereQuery: a chain of conditions joined by AND and OR with explicit parentheses, rendered
// after " WHERE ".
//
//   WhereQueryPtr q = parentIs4201 & isActive;        // " WHERE me.parentID = 4201 AND me.status >= 1"
//   q = q | other;                                     // appends to q itself (every holder sees it)
//   WhereQueryPtr both = q & WhereQuery::From(c);      // two queries: a new, parenthesised query
//   ToString(q);                                       // the text; "" for a null query
//
// Appending a condition (query & condition, query | condition) changes the left query in place
// and returns it; no parentheses are added, so SQL precedence applies. Combining two queries
// (query & query) never changes either side. DeepCopy gives an independent query.
// Not locked: a query that is appended to must not be read by another thread meanwhile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.Client/Condition.h"
#include "TovixTools/IDeepCopyable.h"

namespace Kelvora::Client {

class WhereQuery final : public TovixTools::IDeepCopyable<WhereQuery> {
 public:
  // A query of one node. A null condition throws ArgumentNullException for "condition".
  explicit WhereQuery(ConditionPtr condition);

  // The conversion of a condition: null for a null condition.
  [[nodiscard]] static WhereQueryPtr From(const ConditionPtr& condition);

  [[nodiscard]] std::shared_ptr<WhereQuery> DeepCopy() const override;
  // " WHERE " and the nodes (connector, "(" × start, condition, ")" × end).
  [[nodiscard]] std::string ToString() const;
  // The tables of all conditions, in node order, each once.
  [[nodiscard]] std::vector<std::string> GetReferencedTables() const;

  // The first nodes compare by condition only; every later pair by connector, parentheses and
  // condition.
  [[nodiscard]] bool Equals(const WhereQuery* other) const noexcept;
  [[nodiscard]] static bool Equals(const WhereQueryPtr& a, const WhereQueryPtr& b) noexcept {
    return a ? a->Equals(b.get()) : b == nullptr;
  }
  friend bool operator==(const WhereQuery& a, const WhereQuery& b) noexcept { return a.Equals(&b); }
  [[nodiscard]] std::int32_t GetHashCode() const noexcept;

  // Appends `condition` to `query` itself and returns it; a null query gives the conversion
  // of the condition. Appending a null condition throws ArgumentNullException.
  friend WhereQueryPtr operator&(const WhereQueryPtr& query, const ConditionPtr& condition);
  friend WhereQueryPtr operator|(const WhereQueryPtr& query, const ConditionPtr& condition);
  // Combine: a new query of both sides, each one parenthesised group.
  friend WhereQueryPtr operator&(const WhereQueryPtr& query, const WhereQueryPtr& other);
  friend WhereQueryPtr operator|(const WhereQueryPtr& query, const WhereQueryPtr& other);

 private:
  class ConditionNode final {
   public:
    ConditionNode(ConditionPtr con, bool and_, std::int32_t startParentheses, std::int32_t endParentheses)
        : con_(std::move(con)), and_(and_), startParentheses_(startParentheses), endParentheses_(endParentheses) {}
    [[nodiscard]] const ConditionPtr& Con() const noexcept { return con_; }
    [[nodiscard]] ConditionNode DeepCopy() const { return {CopyOf(con_), and_, startParentheses_, endParentheses_}; }
    [[nodiscard]] ConditionNode DeepCopyStart(bool newAnd) const {
      return {CopyOf(con_), newAnd, startParentheses_ + 1, endParentheses_};
    }
    [[nodiscard]] ConditionNode DeepCopySurround(bool newAnd) const {
      return {CopyOf(con_), newAnd, startParentheses_ + 1, endParentheses_ + 1};
    }
    [[nodiscard]] ConditionNode DeepCopyEnd() const {
      return {CopyOf(con_), and_, startParentheses_, endParentheses_ + 1};
    }
    static void Append(const ConditionNode& node, std::string& builder, bool includeAndOr);
    [[nodiscard]] bool Equals(const ConditionNode& other) const noexcept;
    [[nodiscard]] std::int32_t GetHashCode() const noexcept;

   private:
    static ConditionPtr CopyOf(const ConditionPtr& c) { return c ? c->DeepCopy() : nullptr; }
    ConditionPtr con_;
    bool and_;
    std::int32_t startParentheses_;
    std::int32_t endParentheses_;
  };

  struct EmptyTag {};
  explicit WhereQuery(EmptyTag) {}
  static WhereQueryPtr Append(const WhereQueryPtr& query, const ConditionPtr& condition, bool and_);
  static WhereQueryPtr Combine(const WhereQueryPtr& left, const WhereQueryPtr& right, bool and_);
  void AppendGroup(const WhereQuery& side, bool and_);

  std::vector<ConditionNode> conditions_;
};

// The rendering of a query; the empty text for a null query (a search without condition).
[[nodiscard]] std::string ToString(const WhereQueryPtr& query);

}  // namespace Kelvora::Client

template <>
struct std::hash<Kelvora::Client::WhereQuery> {
  std::size_t operator()(const Kelvora::Client::WhereQuery& q) const noexcept {
    return static_cast<std::uint32_t>(q.GetHashCode());
  }
};
