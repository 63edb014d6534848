// OrderedRowDrop: where a row dropped on a reorderable list of ordered children (deliverables,
// tasks) belongs in its parent's order column. The list shows only the rows the viewer may see,
// so a drop's to-index counts shown rows; the dropped child takes the display position of the
// shown row whose place it took, which is the plain index when nothing is hidden.
//
//   const auto position = DropPosition(*rows, droppedRow, eventInfo.ToIndex);
//   if (position) droppedRow->Item()->SetDisplayPosition(*position);
//
// Thread rule: main thread only (reads the rows' items).
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Kelvora::App::UI::LW {

// The display position the dropped row's child moves to, read before anything is written: the
// live rows' positions in ascending order (the order they were shown in before the drop) give the
// position at the to-index. None when the to-index is outside the shown rows or when the dropped
// child or the row it displaced is missing from the order column (position -1).
template <typename TRow>
[[nodiscard]] std::optional<std::int32_t> DropPosition(const std::vector<std::shared_ptr<TRow>>& rows,
                                                       const TRow& dropped, int toIndex) {
  std::vector<std::int32_t> positions;
  for (const auto& row : rows)
    if (row && row->Exists() && row->Item()) positions.push_back(row->Item()->DisplayPosition());
  std::sort(positions.begin(), positions.end());
  if (toIndex < 0 || toIndex >= static_cast<int>(positions.size()) || !dropped.Item()) return std::nullopt;
  const auto target = positions[static_cast<std::size_t>(toIndex)];
  if (target < 0 || dropped.Item()->DisplayPosition() < 0) return std::nullopt;
  return target;
}

}  // namespace Kelvora::App::UI::LW
