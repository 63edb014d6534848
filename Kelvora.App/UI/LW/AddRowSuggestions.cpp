/*
 * Keeps the candidates in a map for lookup by id and their order in a separate list, since the map
 * has none; the ids Update leaves in suggested_ are what Match and a narrowing Update search.
 */
#include "Kelvora.App/UI/LW/AddRowSuggestions.h"

#include <utility>

#include "Kelvora.App/Shell/Utilities.h"

namespace Kelvora::App::UI::LW {

void AddRowSuggestions::Add(std::int64_t id, std::string name) {
  if (entries_.contains(id)) return;
  // Folded before the move below takes name's text, and stored so that a later Update folds only
  // what was typed.
  auto lower = Utilities::ToLower(name);
  entries_.emplace(id, Entry{std::move(name), std::move(lower)});
  order_.push_back(id);
}

std::vector<std::string> AddRowSuggestions::Update(const std::string& newText, const std::string& previousText,
                                                   const Excluded& excluded) {
  std::vector<std::string> shown;
  if (newText.empty()) {
    suggested_.clear();
    return shown;
  }
  const auto lower = Utilities::ToLower(newText);
  const bool extends = !previousText.empty() && lower.starts_with(Utilities::ToLower(previousText));
  // A copy, because suggested_ is refilled during the walk. "dr" to "dra" searches the ids kept
  // for "dr"; "dr" to "plan" starts from order_.
  const std::vector<std::int64_t> candidates = extends ? suggested_ : order_;
  suggested_.clear();
  for (const auto id : candidates) {
    const auto found = entries_.find(id);
    if (found == entries_.end() || found->second.lower.find(lower) == std::string::npos) continue;
    if (excluded && excluded(id)) continue;
    suggested_.push_back(id);
    shown.push_back(found->second.name);
  }
  return shown;
}

std::int64_t AddRowSuggestions::Match(const std::string& text) const {
  if (text.empty()) return -1;
  const auto lower = Utilities::ToLower(text);
  for (const auto id : suggested_)
    if (const auto found = entries_.find(id); found != entries_.end() && found->second.lower == lower) return id;
  return -1;
}

}  // namespace Kelvora::App::UI::LW
