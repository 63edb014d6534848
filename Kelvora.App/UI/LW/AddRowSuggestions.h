// AddRowSuggestions: the candidates of an add row's suggestion list and how typing narrows them,
// shared by the rows that add a task and a member.
//
//   AddRowSuggestions names;
//   names.Add(task->RowID(), Extensions::GetNumberedName(*task));
//   auto shown = names.Update(text, previous, [&](std::int64_t id) { return Holds(id); });
//   std::int64_t picked = names.Match(text);   // -1 unless the text names a suggestion
//
// Update narrows the last suggestions when the new text extends the previous one (ignoring
// case), else starts again from every candidate in the order they were added; it keeps the
// candidates whose lower-case name contains the lower-case text and that are not excluded, and
// answers their names as added. An empty text clears the suggestions. Match answers the first
// suggestion whose name equals the text ignoring case. Case is folded by Utilities::ToLower.
// Thread rule: main thread only (one add row's). Ownership: a value of its add row.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Kelvora::App::UI::LW {

class AddRowSuggestions final {
 public:
  using Excluded = std::function<bool(std::int64_t)>;

  // A candidate under id; a second Add of the same id keeps the first.
  void Add(std::int64_t id, std::string name);
  [[nodiscard]] bool Contains(std::int64_t id) const { return entries_.contains(id); }
  [[nodiscard]] std::size_t Count() const noexcept { return order_.size(); }

  // Narrows the suggestions for newText (see the banner) and answers their names.
  [[nodiscard]] std::vector<std::string> Update(const std::string& newText, const std::string& previousText,
                                                const Excluded& excluded);
  // The first suggestion named text, ignoring case; -1 for none (and for an empty text).
  [[nodiscard]] std::int64_t Match(const std::string& text) const;
  // The current suggestions, in order.
  [[nodiscard]] const std::vector<std::int64_t>& Suggested() const noexcept { return suggested_; }

 private:
  struct Entry {
    std::string name;
    std::string lower;
  };
  std::unordered_map<std::int64_t, Entry> entries_;
  std::vector<std::int64_t> order_;
  std::vector<std::int64_t> suggested_;
};

}  // namespace Kelvora::App::UI::LW
