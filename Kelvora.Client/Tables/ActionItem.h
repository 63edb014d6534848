// ActionItem: one checklist entry of a task (DbProjectTasks::ActionItem): a number unique
// within the task, a text and a done flag. Immutable: a change is a copy put in the item's
// place in the task's list.
//
//   ActionItem item(0, "Draft the plan", false);
//   task->ActionItemsList()->Set(0, item.SetDone(true));   // one SetItem: the cascade counts it
//   item.ToString();   // {"ID":0,"Name":"Draft the plan","Done":false} dollar-quoted, then ::JSONB
//
// A plain value; any thread. Its JSON form is read and written by ActionItemConverter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Kelvora::Client::Tables {

class ActionItem final {
 public:
  // Number 0, no name, not done (the empty element of a list record).
  ActionItem() = default;
  ActionItem(std::int32_t id, std::optional<std::string> name, bool done)
      : name_(std::move(name)), id_(id), done_(done) {}

  [[nodiscard]] std::int32_t ID() const noexcept { return id_; }
  [[nodiscard]] const std::optional<std::string>& Name() const noexcept { return name_; }
  [[nodiscard]] bool Done() const noexcept { return done_; }

  // Copies with one field replaced.
  [[nodiscard]] ActionItem SetName(std::optional<std::string> name) const { return {id_, std::move(name), done_}; }
  [[nodiscard]] ActionItem SetDone(bool done) const { return {id_, name_, done}; }

  // Equal when number, done flag and name are equal (ordinal; two missing names are equal).
  [[nodiscard]] bool Equals(const ActionItem& other) const noexcept {
    return id_ == other.id_ && done_ == other.done_ && name_ == other.name_;
  }
  friend bool operator==(const ActionItem& a, const ActionItem& b) noexcept { return a.Equals(b); }

  // h = ID; with a name h = hash(name) ^ (h * 397); then hash(done) ^ (h * 397).
  [[nodiscard]] std::int32_t GetHashCode() const noexcept;

  // The item's JSON text: {"ID":n,"Name":"..." or null,"Done":true|false}, no white space.
  [[nodiscard]] std::string ToJsonText() const;
  // The element literal of the jsonb[] column: the JSON text through the escaping encoder, then
  // "::JSONB".
  [[nodiscard]] std::string ToString() const;
  [[nodiscard]] std::string ToSqlElementText() const { return ToString(); }

 private:
  std::optional<std::string> name_;
  std::int32_t id_ = 0;
  bool done_ = false;
};

}  // namespace Kelvora::Client::Tables
