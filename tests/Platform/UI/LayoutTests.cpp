/*
 * Builds small screens of rectangles, steps the driver so that a layout pass runs, and compares
 * the resulting rectangles with values worked out by hand. Settings made on layout components take
 * effect at the next step, so each test changes something, steps and then reads. Beyond positions,
 * the tests check how many rectangles a frame lays out, how scrolling clips and limits its
 * content, which object a tap reaches, that destroyed views are freed, and that bad settings warn
 * without upsetting later frames. Column, Row and ScrollList build the trees that several tests
 * share.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Engine/UI/AspectRatioFitter.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/CanvasGroup.h"
#include "Platform/Engine/UI/CanvasScaler.h"
#include "Platform/Engine/UI/ContentSizeFitter.h"
#include "Platform/Engine/UI/GridLayoutGroup.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/LayoutElement.h"
#include "Platform/Engine/UI/LayoutGroup.h"
#include "Platform/Engine/UI/ScrollRect.h"
#include "Platform/Engine/UI/Text.h"
#include "Platform/Services/Fakes/FakeDisplay.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Testing/EngineTest.h"
#include "tests/Platform/UI/LayoutFixture.h"

namespace UITests {
namespace {

using namespace Platform;

class UILayout : public Testing::EngineTest {
 protected:
  LayoutScreen screen;
};

using Expectations = std::vector<std::pair<std::shared_ptr<RectTransform>, Rect>>;

// Sets the six wishes in one call, with -1 for those a test leaves open. Row C of the column, for
// instance, passes a minimum height of 20 and -1 for the preferred one, and is laid out 20 high.
std::shared_ptr<LayoutElement> Wish(const std::shared_ptr<RectTransform>& rect, float minW, float prefW, float flexW,
                                    float minH, float prefH, float flexH) {
  auto e = rect->Owner()->AddComponent<LayoutElement>();
  e->SetMinWidth(minW);
  e->SetPreferredWidth(prefW);
  e->SetFlexibleWidth(flexW);
  e->SetMinHeight(minH);
  e->SetPreferredHeight(prefH);
  e->SetFlexibleHeight(flexH);
  return e;
}

// A 400 x 500 column at the canvas's top left: padding 10/20/30/40, spacing 5, three rows that
// wish 50, 100 and (minimum) 20 high.
std::vector<std::shared_ptr<RectTransform>> Column(LayoutScreen& s,
                                                   const std::function<void(VerticalLayoutGroup&)>& set) {
  auto column = s.Add("Column", s.canvas, {.size = {400, 500}});
  auto group = column->Owner()->AddComponent<VerticalLayoutGroup>();
  group->SetPadding({10, 20, 30, 40});
  group->SetSpacing(5);
  // Set before the caller's function runs, so a case can switch it back on.
  group->SetChildForceExpandHeight(false);
  set(*group);
  auto a = s.Add("A", column), b = s.Add("B", column), c = s.Add("C", column);
  Wish(a, -1, -1, -1, -1, 50, -1);
  Wish(b, -1, -1, -1, -1, 100, -1);
  Wish(c, -1, -1, -1, 20, -1, -1);
  return {column, a, b, c};
}

// A 600 x 100 row: spacing 10, children wishing 100, 200 (flexible) and 50 wide.
std::vector<std::shared_ptr<RectTransform>> Row(LayoutScreen& s,
                                                const std::function<void(HorizontalLayoutGroup&)>& set) {
  auto row = s.Add("Row", s.canvas, {.size = {600, 100}});
  auto group = row->Owner()->AddComponent<HorizontalLayoutGroup>();
  group->SetSpacing(10);
  group->SetChildForceExpandWidth(false);
  set(*group);
  // These sizes count where the group leaves a child alone: when it does not control the
  // children's size, or when the child is ignored. Otherwise the wishes below decide the width and
  // the row decides the height.
  auto a = s.Add("A", row, {.size = {100, 30}}), b = s.Add("B", row, {.size = {200, 30}}),
       c = s.Add("C", row, {.size = {50, 30}});
  Wish(a, -1, 100, 0, -1, -1, -1);
  Wish(b, -1, 200, 1, -1, -1, -1);
  Wish(c, -1, 50, 0, -1, -1, -1);
  return {row, a, b, c};
}

TEST_F(UILayout, RectanglesMatchHandComputedLayouts) {
  struct Case {
    const char* name;
    std::function<Expectations(LayoutScreen&)> build;
  };
  // Expected rectangles are measured from the canvas's top left with y growing downwards, while
  // anchors, pivots and anchored positions have y growing upwards. That is why an anchored y of
  // -30 becomes 30 in the expected values.
  const Case cases[] = {
      {"anchored at the centre",
       [](LayoutScreen& s) {
         // The canvas centre is (540, 960); half of 200 x 100 taken off gives (440, 910).
         auto r = s.Add("R", s.canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}});
         return Expectations{{r, {440, 910, 200, 100}}};
       }},
      {"top left with an offset",
       [](LayoutScreen& s) {
         auto r = s.Add("R", s.canvas, {.position = {20, -30}, .size = {100, 50}});
         // The parent's centre is (20 + 50, 30 + 25) = (70, 55). A pivot of (0, 0) puts the
         // child's bottom left there, so its top is 55 - 10 = 45.
         auto child = s.Add("Child", r, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {10, 10}});
         return Expectations{{r, {20, 30, 100, 50}}, {child, {70, 45, 10, 10}}};
       }},
      {"stretched with offsets",
       [](LayoutScreen& s) {
         auto r = s.Add("R", s.canvas, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
         // With stretched anchors the offsets are insets from the parent's edges: the minimum
         // gives left 10 and bottom 20, the maximum right 30 and top 40. The size left is 1080 -
         // 40 by 1920 - 60.
         r->SetOffsetMin({10, 20});
         r->SetOffsetMax({-30, -40});
         return Expectations{{r, {10, 40, 1040, 1860}}};
       }},
      {"pivoted at the bottom right",
       [](LayoutScreen& s) {
         // The pivot lands at (1080 - 10, 1920 - 10) = (1070, 1910), and the rectangle extends
         // left and up from it.
         auto r = s.Add("R", s.canvas, {{1, 0}, {1, 0}, {1, 0}, {-10, 10}, {300, 200}});
         return Expectations{{r, {770, 1710, 300, 200}}};
       }},
      {"column, upper left",
       [](LayoutScreen& s) {
         // Padding leaves 400 - 10 - 20 = 370 of width and starts the rows at y 30. The next ones
         // follow at 30 + 50 + 5 = 85 and 85 + 100 + 5 = 190.
         auto r = Column(s, [](VerticalLayoutGroup&) {});
         return Expectations{{r[1], {10, 30, 370, 50}}, {r[2], {10, 85, 370, 100}}, {r[3], {10, 190, 370, 20}}};
       }},
      {"column, middle centre",
       [](LayoutScreen& s) {
         // The rows and gaps take 50 + 100 + 20 + 2 * 5 = 180 of the 500 - 30 - 40 = 430 inside
         // the padding. Half of the 250 left over moves the first row to 30 + 125 = 155.
         auto r = Column(s, [](VerticalLayoutGroup& g) { g.SetChildAlignment(TextAnchor::MiddleCenter); });
         return Expectations{{r[1], {10, 155, 370, 50}}, {r[2], {10, 210, 370, 100}}, {r[3], {10, 315, 370, 20}}};
       }},
      {"column, heights expanded",
       [](LayoutScreen& s) {
         auto r = Column(s, [](VerticalLayoutGroup& g) { g.SetChildForceExpandHeight(true); });
         // The same 250 left over is shared equally, so each row also starts lower by the extra of
         // the rows above it.
         float extra = 250.0f / 3;
         return Expectations{{r[1], {10, 30, 370, 50 + extra}},
                             {r[2], {10, 85 + extra, 370, 100 + extra}},
                             {r[3], {10, 190 + 2 * extra, 370, 20 + extra}}};
       }},
      {"column fitted to its rows",
       [](LayoutScreen& s) {
         auto r = Column(s, [](VerticalLayoutGroup&) {});
         // The fitted height is the 180 of rows and gaps plus 70 of padding. The pivot is at the
         // top, so the column shrinks from below and its rows stay put.
         r[0]->Owner()->AddComponent<ContentSizeFitter>()->SetVerticalFit(FitMode::PreferredSize);
         return Expectations{{r[0], {0, 0, 400, 250}}, {r[3], {10, 190, 370, 20}}};
       }},
      {"row, the flexible child takes the rest",
       [](LayoutScreen& s) {
         // The wishes and gaps use 350 + 20 of 600. The 230 left goes to B, the one child with a
         // flexible width, making it 430 wide and moving C to 110 + 430 + 10 = 550.
         auto r = Row(s, [](HorizontalLayoutGroup&) {});
         return Expectations{{r[1], {0, 0, 100, 100}}, {r[2], {110, 0, 430, 100}}, {r[3], {550, 0, 50, 100}}};
       }},
      {"row, reversed",
       [](LayoutScreen& s) {
         auto r = Row(s, [](HorizontalLayoutGroup& g) { g.SetReverseArrangement(true); });
         return Expectations{{r[3], {0, 0, 50, 100}}, {r[2], {60, 0, 430, 100}}, {r[1], {500, 0, 100, 100}}};
       }},
      {"row, sizes kept and aligned at the lower right",
       [](LayoutScreen& s) {
         auto r = Row(s, [](HorizontalLayoutGroup& g) {
           g.SetChildControlWidth(false);
           g.SetChildControlHeight(false);
           g.SetChildAlignment(TextAnchor::LowerRight);
         });
         // 370 of 600 used: the block starts at 230; the 30-high children sit at the bottom.
         return Expectations{{r[1], {230, 70, 100, 30}}, {r[2], {340, 70, 200, 30}}, {r[3], {550, 70, 50, 30}}};
       }},
      {"row, ignored child keeps its place",
       [](LayoutScreen& s) {
         auto r = Row(s, [](HorizontalLayoutGroup&) {});
         // An ignored child takes neither width nor a gap: B gets 600 - 50 - 10 = 540 and starts
         // at 0, while A keeps its own 100 x 30 and overlaps it.
         r[1]->Owner()->GetComponent<LayoutElement>()->SetIgnoreLayout(true);
         return Expectations{{r[1], {0, 0, 100, 30}}, {r[2], {0, 0, 540, 100}}, {r[3], {550, 0, 50, 100}}};
       }},
      {"grid, three columns",
       [](LayoutScreen& s) {
         auto grid = s.Add("Grid", s.canvas, {.size = {400, 300}});
         auto g = grid->Owner()->AddComponent<GridLayoutGroup>();
         g->SetPadding({5, 0, 5, 0});
         g->SetCellSize({100, 50});
         g->SetCellSpacing({10, 5});
         g->SetConstraint(GridConstraint::FixedColumnCount);
         g->SetConstraintCount(3);
         std::vector<std::shared_ptr<RectTransform>> cells;
         // Columns are 110 apart and rows 55, both starting at 5. Cell 4 is column 1 of row 1, at
         // (5 + 110, 5 + 55).
         for (int i = 0; i < 5; ++i) cells.push_back(s.Add("Cell " + std::to_string(i), grid));
         return Expectations{
             {cells[0], {5, 5, 100, 50}}, {cells[2], {225, 5, 100, 50}}, {cells[4], {115, 60, 100, 50}}};
       }},
      {"grid, from the upper right, columns first",
       [](LayoutScreen& s) {
         auto grid = s.Add("Grid", s.canvas, {.size = {400, 300}});
         auto g = grid->Owner()->AddComponent<GridLayoutGroup>();
         g->SetCellSize({100, 50});
         g->SetStartCorner(GridCorner::UpperRight);
         g->SetStartAxis(GridAxis::Vertical);
         g->SetConstraint(GridConstraint::FixedRowCount);
         g->SetConstraintCount(2);
         std::vector<std::shared_ptr<RectTransform>> cells;
         // The start corner orders the cells within their block and does not move the block
         // itself. Two columns of 100 sit at the left of the 400 wide grid, so the right-hand one,
         // filled first, is at x 100 and cell 2 opens the one at x 0.
         for (int i = 0; i < 3; ++i) cells.push_back(s.Add("Cell " + std::to_string(i), grid));
         // two columns of two rows, filled top to bottom from the right
         return Expectations{
             {cells[0], {100, 0, 100, 50}}, {cells[1], {100, 50, 100, 50}}, {cells[2], {0, 0, 100, 50}}};
       }},
      {"aspect: width controls height",
       [](LayoutScreen& s) {
         auto r = s.Add("R", s.canvas, {.size = {400, 10}});
         auto f = r->Owner()->AddComponent<AspectRatioFitter>();
         f->SetAspectMode(AspectMode::WidthControlsHeight);
         f->SetAspectRatio(2);
         return Expectations{{r, {0, 0, 400, 200}}};
       }},
      {"aspect: fit in and envelop the parent",
       [](LayoutScreen& s) {
         auto parent = s.Add("Parent", s.canvas, {.size = {400, 500}});
         auto fit = s.Add("Fit", parent, {.pivot = {0.5f, 0.5f}});
         auto envelope = s.Add("Envelope", parent, {.pivot = {0.5f, 0.5f}});
         // With ratio 2 in a 400 x 500 parent, fitting is limited by the width, 400 x 200, and
         // leaves 150 above and below. Enveloping is limited by the height, 1000 x 500, and
         // overhangs by 300 on each side.
         for (auto [rect, mode] :
              {std::pair{fit, AspectMode::FitInParent}, std::pair{envelope, AspectMode::EnvelopeParent}}) {
           auto f = rect->Owner()->AddComponent<AspectRatioFitter>();
           f->SetAspectMode(mode);
           f->SetAspectRatio(2);
         }
         return Expectations{{fit, {0, 150, 400, 200}}, {envelope, {-300, 0, 1000, 500}}};
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LayoutScreen s;
    // The build function only sets the tree up and returns what to expect; the rectangles have
    // their final values after the step that follows.
    auto expected = c.build(s);
    driver.Step();
    for (const auto& [rect, want] : expected) {
      SCOPED_TRACE(rect->Path());
      EXPECT_TRUE(LayoutScreen::Near(rect->CanvasRect(), want)) << rect->CanvasRect() << " want " << want;
    }
    Destroy(s.canvasObject);
    driver.Step();
  }
}

TEST_F(UILayout, CanvasScalerFitsTheCanvasToThreeScreens) {
  auto display = std::make_shared<FakeDisplay>();
  ServiceLocator::SetDisplay(display);
  auto scaler = screen.canvasObject->AddComponent<CanvasScaler>();
  scaler->SetUiScaleMode(ScaleMode::ScaleWithScreenSize);
  scaler->SetReferenceResolution({1080, 1920});
  auto box = screen.Add("Box", screen.canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}});
  struct Case {
    int width, height;
    float match;
    Vector2 canvas;
    Rect boxOnScreen;
  };
  // The box's size on screen is its design size times the scale. At 540 wide the scale is 0.5, so
  // 200 x 100 becomes 100 x 50 around (270, 480). In landscape it is 0.5625, which makes the
  // canvas 1920 / 0.5625 = 3413.333 wide.
  const Case cases[] = {
      {1080, 1920, 0, {1080, 1920}, {440, 910, 200, 100}},
      {540, 960, 0, {1080, 1920}, {220, 455, 100, 50}},
      // landscape, matched by height: scale 1080 / 1920
      {1920, 1080, 1, {3413.333f, 1920}, {960 - 56.25f, 540 - 28.125f, 112.5f, 56.25f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    display->SetSize(c.width, c.height);
    scaler->SetMatchWidthOrHeight(c.match);
    driver.Step();
    EXPECT_NEAR(screen.canvas->Width(), c.canvas.X, 0.01);
    EXPECT_NEAR(screen.canvas->Height(), c.canvas.Y, 0.01);
    EXPECT_TRUE(LayoutScreen::Near(box->ScreenRect(), c.boxOnScreen)) << box->ScreenRect();
  }
  scaler->SetUiScaleMode(ScaleMode::ConstantPixelSize);
  // A fixed factor of 2 halves the canvas to 540 x 960 and doubles the box to 400 x 200 around the
  // screen centre (540, 960), whatever the reference resolution says.
  scaler->SetScaleFactor(2);
  display->SetSize(1080, 1920);
  driver.Step();
  EXPECT_EQ(screen.canvas->Size(), (Vector2{540, 960}));
  EXPECT_TRUE(LayoutScreen::Near(box->ScreenRect(), {340, 860, 400, 200}));
  // The locator is static, so the fake display is taken out again for the tests that follow.
  ServiceLocator::Clear();
}

// Canvas / List (scroll view, 400 x 600) / Viewport (stretched) / Content (column fitted to its
// rows) / Row i (a column of three texts).
struct ScrollList {
  ScrollList(LayoutScreen& s, int rows) {
    list = s.Add("List", s.canvas, {.size = {400, 600}});
    scroll = list->Owner()->AddComponent<ScrollRect>();
    viewport = s.Add("Viewport", list, {{0, 0}, {1, 1}, {0, 1}, {0, 0}, {0, 0}});
    // Anchored across the viewport's top edge with its pivot there too: the width follows the
    // viewport, and the height set by the fitter grows downwards.
    content = s.Add("Content", viewport, {{0, 1}, {1, 1}, {0, 1}, {0, 0}, {0, 0}});
    auto column = content->Owner()->AddComponent<VerticalLayoutGroup>();
    column->SetChildForceExpandHeight(false);
    content->Owner()->AddComponent<ContentSizeFitter>()->SetVerticalFit(FitMode::PreferredSize);
    scroll->SetContent(content);
    scroll->SetViewport(viewport);
    scroll->SetHorizontal(false);
    for (int i = 0; i < rows; ++i) {
      auto row = s.Add("Row " + std::to_string(i), content);
      auto rowColumn = row->Owner()->AddComponent<VerticalLayoutGroup>();
      rowColumn->SetChildForceExpandHeight(false);
      for (const char* name : {"Name", "Role", "Place"}) {
        auto text = s.Add(name, row)->Owner()->AddComponent<Text>();
        text->SetFontSize(20);
        text->SetText(std::string(name) + " " + std::to_string(i));
        // Stored row by row, so text t of row i is texts[3 * i + t]; the tests below rely on this
        // to pick one.
        texts.push_back(text);
      }
      rowRects.push_back(row);
    }
  }
  std::shared_ptr<RectTransform> list, viewport, content;
  std::shared_ptr<ScrollRect> scroll;
  std::vector<std::shared_ptr<RectTransform>> rowRects;
  std::vector<std::shared_ptr<Text>> texts;
};

TEST_F(UILayout, UnchangedFramesLayOutNothingAndOneTextOnlyItsChain) {
  ScrollList list(screen, 20);
  driver.Step();
  // The list alone has 20 rows and 60 texts, so a first pass must exceed 60. The second step, with
  // nothing changed, has to reach zero.
  EXPECT_GT(Layout::RectsLaidOutLastFrame(), 60);
  driver.Step();
  EXPECT_EQ(Layout::RectsLaidOutLastFrame(), 0);

  Rect fifth = list.rowRects[5]->CanvasRect();
  float line = TextLayout::LineHeight(20);
  EXPECT_NEAR(fifth.Height, 3 * line, 0.01);
  list.texts[3 * 4 + 1]->SetText("Role 9");  // row 4, same size
  driver.Step();
  // Canvas, List, Viewport, Content, Row 4, Role
  EXPECT_EQ(Layout::RectsLaidOutLastFrame(), 6);
  EXPECT_EQ(list.rowRects[5]->CanvasRect(), fifth);

  const std::string longer = "Role 9 and a title long enough to wrap over more than one line of this list";
  auto lines = static_cast<float>(TextLayout::Measure(longer, list.texts[0]->Style(), 400).Lines.size());
  ASSERT_GE(lines, 2);
  list.texts[3 * 4 + 1]->SetText(longer);
  driver.Step();
  // The count stays at six although the rows below row 4 move down: being moved without a change
  // of size does not count as being laid out.
  EXPECT_EQ(Layout::RectsLaidOutLastFrame(), 6);
  EXPECT_NEAR(list.rowRects[4]->CanvasRect().Height, (2 + lines) * line, 0.01);
  EXPECT_NEAR(list.rowRects[5]->CanvasRect().Y, fifth.Y + (lines - 1) * line, 0.01);  // moved down
  EXPECT_NEAR(list.content->Height(), (60 + lines - 1) * line, 0.01);
}

TEST_F(UILayout, ScrollViewMovesItsContentWithinRangeAndClipsIt) {
  ScrollList list(screen, 20);
  driver.Step();
  float contentHeight = list.content->Height();
  // Without content taller than the 600 high viewport there would be nothing to scroll, and the
  // checks below would prove nothing.
  ASSERT_GT(contentHeight, 600);
  Rect view = list.viewport->ScreenRect();
  EXPECT_EQ(list.content->ScreenRect().Y, view.Y);  // at the top (position 1)

  list.scroll->SetVerticalNormalizedPosition(0);
  driver.Step();
  EXPECT_NEAR(list.content->ScreenRect().YMax(), view.YMax(), 0.01);

  driver.Scroll("Canvas/List/Viewport/Content/Row 19", {0, 1});  // a notch up
  EXPECT_GT(list.scroll->VerticalNormalizedPosition(), 0);
  EXPECT_GT(list.content->ScreenRect().YMax(), view.YMax());  // the content moved down a little

  // Rows shown are clipped to the viewport; one scrolled out is not hit.
  EXPECT_EQ(list.rowRects[19]->ScreenClipRect(), view);
  // The viewport clips what is inside it; the list is its parent, so it has no clip rectangle.
  EXPECT_FALSE(list.list->ScreenClipRect());
  list.scroll->SetVerticalNormalizedPosition(1);
  auto hidden = list.texts[3 * 19]->Owner();
  driver.Step();
  Rect hiddenRect = hidden->GetComponent<RectTransform>()->ScreenRect();
  ASSERT_GT(hiddenRect.Y, view.YMax());
  // The point lies inside the text's own rectangle but outside the viewport's clip, which is
  // enough to exclude it. The point at the viewport's top left does reach the first text.
  EXPECT_EQ(Layout::HitTest({hiddenRect.X + 1, hiddenRect.Y + 1}), nullptr);
  EXPECT_EQ(Layout::HitTest({view.X + 1, view.Y + 1}), list.texts[0]->Owner());

  // A content that shrinks below the viewport stays at the top.
  for (std::size_t i = 2; i < list.rowRects.size(); ++i) list.rowRects[i]->Owner()->SetActive(false);
  // Position 0 asks for the bottom, which would push a short content down to the viewport's lower
  // edge; with nothing to scroll it is kept at the top.
  list.scroll->SetVerticalNormalizedPosition(0);
  driver.Step();
  EXPECT_LT(list.content->Height(), 600);
  EXPECT_EQ(list.content->ScreenRect().Y, view.Y);
}

// The pass keeps what it read about a rectangle (its layout components, its children) without owning
// any of it: a scroll view whose viewport is its own rectangle, or a parent's, is freed with its object.
TEST_F(UILayout, DestroyedScrollViewsAreFreedWhateverTheirViewport) {
  enum class Viewport { Unset, OwnRect, Child, ParentOfView };
  for (auto which : {Viewport::Unset, Viewport::OwnRect, Viewport::Child, Viewport::ParentOfView}) {
    SCOPED_TRACE(static_cast<int>(which));
    // Weak pointers declared outside the block watch the objects without keeping them alive. The
    // strong locals are gone when the block ends, so a pointer still valid after the last step
    // would mean that something else owns its object.
    std::weak_ptr<ScrollRect> scroll;
    std::weak_ptr<RectTransform> rect, content, holder;
    {
      auto outer = screen.Add("Holder", screen.canvas, {.size = {400, 600}});
      auto area = screen.Add("Area", outer, {{0, 0}, {1, 1}, {0, 1}, {0, 0}, {0, 0}});
      auto inner = screen.Add("Inner", area, {{0, 0}, {1, 1}, {0, 1}, {0, 0}, {0, 0}});
      // Larger than the 400 x 600 area, so that there is something to scroll. Holder, Area and
      // Inner have the same extent, which lets one expectation serve whichever of them is the
      // viewport.
      auto moved = screen.Add("Content", inner, {.size = {800, 900}});
      moved->Owner()->AddComponent<LayoutElement>();
      auto view = area->Owner()->AddComponent<ScrollRect>();
      view->SetContent(moved);
      if (which == Viewport::OwnRect) view->SetViewport(area);
      if (which == Viewport::Child) view->SetViewport(inner);
      if (which == Viewport::ParentOfView) view->SetViewport(outer);
      // Lays the tree out before it is destroyed, so that the pass has read these components and
      // could have held on to them.
      driver.Step();
      view->SetVerticalNormalizedPosition(0);
      driver.Step();
      EXPECT_NEAR(moved->ScreenRect().YMax(), area->ScreenRect().YMax(), 0.01);  // at the bottom
      scroll = view;
      rect = area;
      content = moved;
      holder = outer;
      Destroy(*outer->Owner());
    }
    driver.Step();
    EXPECT_TRUE(scroll.expired());
    EXPECT_TRUE(rect.expired());
    EXPECT_TRUE(content.expired());
    EXPECT_TRUE(holder.expired());
  }
}

TEST_F(UILayout, ClickAtAPointHitsTheTopmostTarget) {
  // The button covers x 100 to 400 and y 200 to 280, so (150, 240) is inside and x 99 misses by
  // one unit.
  auto button = screen.Add("Button", screen.canvas, {.position = {100, -200}, .size = {300, 80}});
  button->Owner()->AddComponent<Image>();
  auto clicked = events.Listen(button->Owner()->AddComponent<Button>()->OnClick(), "button");
  auto label = screen.Add("Label", button, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  label->Owner()->AddComponent<Text>()->SetText("Save");  // a target too: the tap reaches the button above it

  // ClickAt returns the object hit, here the label stretched over the button, while the click
  // event is raised on the button above it in the tree.
  EXPECT_EQ(driver.ClickAt({150, 240}), label->Owner());
  EXPECT_EQ(driver.ClickAt({99, 240}), nullptr);  // just outside
  EXPECT_EQ(events.Events(), std::vector<std::string>{"button"});

  // A canvas group that lets raycasts through leaves nothing to hit there.
  auto group = button->Owner()->AddComponent<CanvasGroup>();
  // The group sits on the button and covers the label beneath it as well, so neither can be hit.
  group->SetBlocksRaycasts(false);
  EXPECT_EQ(driver.ClickAt({150, 240}), nullptr);
  group->SetBlocksRaycasts(true);

  // An overlay canvas with a higher sort order takes the tap.
  auto overlay = GameObject::Create("Overlay");
  overlay->AddComponent<RectTransform>();
  overlay->AddComponent<Canvas>()->SetSortingOrder(10);
  overlay->AddComponent<GraphicRaycaster>();
  auto shade = GameObject::Create("Shade", overlay);
  auto shadeRect = shade->AddComponent<RectTransform>();
  shadeRect->SetAnchorMin({0, 0});
  shadeRect->SetAnchorMax({1, 1});
  shadeRect->SetSizeDelta({0, 0});
  shade->AddComponent<Image>();
  // The shade covers the whole screen and has no click handler; the tap ends there and does not
  // fall through to the button, so the event list stays at one entry.
  EXPECT_EQ(driver.ClickAt({150, 240}), shade);
  EXPECT_EQ(events.Events(), std::vector<std::string>{"button"});
}

TEST_F(UILayout, BadSettingsWarnOnceAndSettle) {
  // Neither a width that is not a number nor a negative height may reach the layout; both are
  // expected to come out as 0.
  auto broken = screen.Add("Broken", screen.canvas, {.size = {std::numeric_limits<float>::quiet_NaN(), -50}});
  auto column = Column(screen, [](VerticalLayoutGroup&) {});
  // A fitter fighting the group that sizes it: the fitter's size is used.
  auto fighter = screen.Add("Fighter", column[0]);
  fighter->Owner()->AddComponent<ContentSizeFitter>()->SetVerticalFit(FitMode::PreferredSize);
  Wish(fighter, -1, -1, -1, -1, 77, 1);  // the group would stretch it
  auto ratio = screen.Add("Ratio", screen.canvas, {.size = {10, 10}});
  auto aspect = ratio->Owner()->AddComponent<AspectRatioFitter>();
  aspect->SetAspectMode(AspectMode::WidthControlsHeight);
  aspect->SetAspectRatio(0);

  // Several frames are run because the warnings must appear once in total, not once a frame, and
  // the last frame must find nothing left to lay out.
  driver.Step(3);
  EXPECT_EQ(broken->CanvasRect().Width, 0);
  EXPECT_EQ(broken->CanvasRect().Height, 0);
  EXPECT_EQ(fighter->Height(), 77);
  EXPECT_EQ(ratio->Height(), 10);
  EXPECT_EQ(Layout::RectsLaidOutLastFrame(), 0);
  int sizeWarnings = 0, fitterWarnings = 0, ratioWarnings = 0;
  for (const auto& entry : driver.LogMessages(LogKind::Warning)) {
    sizeWarnings += entry.Text.find("Canvas/Broken has an invalid size") != std::string::npos;
    fitterWarnings += entry.Text.find("Column/Fighter: a content size fitter") != std::string::npos;
    ratioWarnings += entry.Text.find("Ratio: the aspect ratio 0") != std::string::npos;
  }
  EXPECT_EQ(sizeWarnings, 1);
  EXPECT_EQ(fitterWarnings, 1);
  EXPECT_EQ(ratioWarnings, 1);

  // A size-change handler that resizes on every change: two rounds a frame, then the next frame.
  int raised = 0;
  // The new height of 60 raises the event and the handler asks for 51; the second round raises it
  // again and the handler asks for 52. The frame stops there with two calls, and the next one
  // carries on with 52 and 53, reaching four.
  auto token = column[1]->DimensionsChanged().Subscribe([&] {
    ++raised;
    column[1]->Owner()->GetComponent<LayoutElement>()->SetPreferredHeight(50.0f + static_cast<float>(raised));
  });
  column[1]->Owner()->GetComponent<LayoutElement>()->SetPreferredHeight(60);
  driver.Step();
  EXPECT_EQ(raised, 2);
  driver.Step();
  EXPECT_EQ(raised, 4);
  EXPECT_TRUE(driver.Logged(LogKind::Warning, "The layout did not settle within a frame"));
}

}  // namespace
}  // namespace UITests
