#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TovixTools/IDeepCopyable.h"

namespace {

// A query of nested clauses, copied through the interface the way conditions and WHERE
// queries are: the copy reaches into child objects and lists.
class Clause final : public TovixTools::IDeepCopyable<Clause> {
 public:
  explicit Clause(std::string text) : text(std::move(text)) {}
  std::shared_ptr<Clause> DeepCopy() const override { return std::make_shared<Clause>(text); }
  std::string text;
};

class Query final : public TovixTools::IDeepCopyable<Query> {
 public:
  std::shared_ptr<Query> DeepCopy() const override {
    auto copy = std::make_shared<Query>();
    copy->name = name;
    for (const auto& clause : clauses) copy->clauses.push_back(clause->DeepCopy());
    return copy;
  }
  std::string name;
  std::vector<std::shared_ptr<Clause>> clauses;
};

TEST(TovixUtils, DeepCopyMutatedLeavesTheSourceUnchanged) {
  Query source;
  source.name = "active";
  source.clauses = {std::make_shared<Clause>("a = 1"), std::make_shared<Clause>("b > 2")};

  const TovixTools::IDeepCopyable<Query>& copyable = source;
  std::shared_ptr<Query> copy = copyable.DeepCopy();
  copy->name = "changed";
  copy->clauses[0]->text = "a = 9";
  copy->clauses.push_back(std::make_shared<Clause>("c < 3"));

  EXPECT_EQ(source.name, "active");
  ASSERT_EQ(source.clauses.size(), 2u);
  EXPECT_EQ(source.clauses[0]->text, "a = 1");
  EXPECT_EQ(source.clauses[1]->text, "b > 2");
  EXPECT_NE(copy->clauses[1], source.clauses[1]);  // no child object is shared
}

}  // namespace
