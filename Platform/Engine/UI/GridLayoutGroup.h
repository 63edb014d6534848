// GridLayoutGroup: arranges an object's children in a grid of equal cells, filled row by row
// or column by column from a start corner.
//
//   auto grid = gallery->AddComponent<GridLayoutGroup>();
//   grid->SetCellSize({200, 200});
//   grid->SetCellSpacing({10, 10});
//   grid->SetConstraint(GridConstraint::FixedColumnCount);
//   grid->SetConstraintCount(3);
//
// Padding and child alignment come from LayoutGroup (the alignment places the block of cells
// inside the padded rectangle); the row and column settings of LayoutGroup (spacing, control
// and expand flags) do not apply to a grid. Without a constraint the grid fits as many columns
// as the width allows. A constraint count below 1 counts as 1.
// Thread rule: main thread only. Ownership: a component of its object.
#pragma once

#include <memory>

#include "Platform/Core/EnumNames.h"
#include "Platform/Engine/UI/LayoutGroup.h"
#include "Platform/Engine/Vector.h"

namespace Platform {

enum class GridCorner { UpperLeft, UpperRight, LowerLeft, LowerRight };
PLATFORM_ENUM_NAMES(GridCorner, UpperLeft, UpperRight, LowerLeft, LowerRight)
enum class GridAxis { Horizontal, Vertical };
PLATFORM_ENUM_NAMES(GridAxis, Horizontal, Vertical)
enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };
PLATFORM_ENUM_NAMES(GridConstraint, Flexible, FixedColumnCount, FixedRowCount)

class GridLayoutGroup final : public LayoutGroup {
 public:
  GridLayoutGroup() = default;

  [[nodiscard]] Vector2 CellSize() const noexcept { return cellSize_; }
  void SetCellSize(Vector2 size) { SetLayoutValue(*this, cellSize_, size); }
  [[nodiscard]] Vector2 CellSpacing() const noexcept { return cellSpacing_; }
  void SetCellSpacing(Vector2 spacing) { SetLayoutValue(*this, cellSpacing_, spacing); }
  [[nodiscard]] GridCorner StartCorner() const noexcept { return startCorner_; }
  void SetStartCorner(GridCorner corner) { SetLayoutValue(*this, startCorner_, corner); }
  [[nodiscard]] GridAxis StartAxis() const noexcept { return startAxis_; }
  void SetStartAxis(GridAxis axis) { SetLayoutValue(*this, startAxis_, axis); }
  [[nodiscard]] GridConstraint Constraint() const noexcept { return constraint_; }
  void SetConstraint(GridConstraint constraint) { SetLayoutValue(*this, constraint_, constraint); }
  [[nodiscard]] int ConstraintCount() const noexcept { return constraintCount_; }
  void SetConstraintCount(int count) { SetLayoutValue(*this, constraintCount_, count); }

  [[nodiscard]] std::shared_ptr<Component> Clone() const override { return std::make_shared<GridLayoutGroup>(*this); }

 private:
  Vector2 cellSize_{100, 100};
  Vector2 cellSpacing_;
  GridCorner startCorner_ = GridCorner::UpperLeft;
  GridAxis startAxis_ = GridAxis::Horizontal;
  GridConstraint constraint_ = GridConstraint::Flexible;
  int constraintCount_ = 2;
};

}  // namespace Platform
