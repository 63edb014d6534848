// InputFieldMessageScript on the Driver's clock: six seconds per alert, Hide's last second,
// the icon that stays while the field is focused, a fade resumed from where it stopped; and
// how the page draws the bubble and a truncated display text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Kelvora.App/UI/InputFieldMessageScript.h"
#include "Kelvora.App/UI/KVInputField.h"
#include "Platform/Engine/UI/CanvasGroup.h"
#include "Platform/Web/SceneSnapshot.h"
#include "tests/Kelvora.App/UI/WidgetTest.h"

namespace Kelvora::App::Testing {
namespace {

// Each test starts with one field, "Name", whose row is registered before the field is built, so
// no call has to wait for it.
class InputFieldMessage : public WidgetTest {
 protected:
  InputFieldMessage() {
    Row("Name");
    field = Field("Name");
    // The bubble is read before the first step, so it has to exist as soon as the field is built;
    // the first test checks that it does.
    bubble = field->message;
    driver.Step();
  }
  // The opacity reached so far, as opposed to TargetAlpha(), which is where the fade is heading
  // and can already be 0 while this is still above it.
  [[nodiscard]] float Alpha() const { return bubble->Owner()->GetComponent<Platform::CanvasGroup>()->Alpha(); }

  std::shared_ptr<UI::KVInputField> field;
  std::shared_ptr<UI::InputFieldMessageScript> bubble;
};

TEST_F(InputFieldMessage, AnAlertStaysSixSecondsFromItsLastShow) {
  ASSERT_NE(bubble, nullptr);
  EXPECT_EQ(bubble->Owner()->Parent(), field->Owner()) << "made from the template inside the field";
  bubble->Show("First");
  driver.AdvanceGameTime(4);
  EXPECT_FLOAT_EQ(Alpha(), 1);
  bubble->Show("Second");  // the full six seconds again
  // 9.9 s after the first Show but 5.9 s after the second: the text could not still be there if
  // the second Show had kept the old timer.
  driver.AdvanceGameTime(5.9);
  EXPECT_EQ(Shown(*field), "Second");
  driver.AdvanceGameTime(0.2);
  EXPECT_EQ(bubble->TargetAlpha(), 0) << "run out, the field unfocused: fading";
  driver.AdvanceGameTime(0.3);
  EXPECT_FLOAT_EQ(Alpha(), 0);
}

// Hide lowers the remaining time to one second and never raises it: 6 s become 1 s, while 0.4 s
// stay 0.4 s.
TEST_F(InputFieldMessage, HideLeavesAtMostOneMoreSecond) {
  bubble->Show("Alert");
  bubble->Hide();
  EXPECT_FLOAT_EQ(bubble->ShowTimer().RemainingSeconds(), 1);
  driver.AdvanceGameTime(0.9);
  EXPECT_EQ(Shown(*field), "Alert");
  driver.AdvanceGameTime(0.2);
  EXPECT_EQ(Shown(*field), "");

  bubble->Show("Again");
  driver.AdvanceGameTime(5.6);
  const float left = bubble->ShowTimer().RemainingSeconds();
  bubble->Hide();
  EXPECT_FLOAT_EQ(bubble->ShowTimer().RemainingSeconds(), left) << "0.4 s left: nothing changes";
}

TEST_F(InputFieldMessage, HidingTheIconFadesItUnlessTheFieldHasFocus) {
  bubble->ShowInfo();
  bubble->Hide();
  EXPECT_TRUE(bubble->ShowTimer().IsRunning());
  driver.AdvanceGameTime(1.1);
  EXPECT_EQ(Shown(*field), "");

  // Focus alone brings the icon back, without a call to ShowInfo. Hide still starts the timer, and
  // the focus then decides whether its end fades the bubble.
  field->ActivateInputField();
  EXPECT_EQ(Shown(*field), "(info)");
  bubble->Hide();
  driver.AdvanceGameTime(1.1);
  EXPECT_EQ(Shown(*field), "(info)") << "focused when the timer ran out: the icon stays";
  EXPECT_FALSE(bubble->ShowTimer().IsRunning());
}

TEST_F(InputFieldMessage, ABubbleDisabledMidFadeResumesFromItsAlpha) {
  bubble->Show("Alert");
  // Two frames start the fade without finishing it; the two assertions below make sure the alpha
  // really lies between the ends, or the rest would prove nothing.
  driver.Step(2);
  const float reached = Alpha();
  ASSERT_GT(reached, 0);
  ASSERT_LT(reached, 1);
  bubble->Owner()->SetActive(false);
  driver.Step(3);
  bubble->Owner()->SetActive(true);
  EXPECT_FLOAT_EQ(Alpha(), reached);
  bubble->Show("Alert");
  driver.Step();
  // Strictly greater after one frame: the fade goes on from the alpha it had, where a restart from
  // 0 would fall back first.
  EXPECT_GT(Alpha(), reached);
  driver.AdvanceGameTime(0.3);
  EXPECT_FLOAT_EQ(Alpha(), 1);
}

// The page draws the bubble over the field below it, and a display field's text cut to its box.
TEST_F(InputFieldMessage, ThePageDrawsTheBubbleOverTheFieldBelowAndCutsDisplayText) {
  Row("Below");
  Row("About");
  const auto below = Field("Below", 1);
  const auto about = Field("About", 2, {.readOnly = true});
  std::string words;
  for (int i = 0; i < 200; ++i) words += "word" + std::to_string(i) + " ";
  about->SetText(words);
  driver.Step();
  bubble->Show("Too short");
  // Long enough for the fade-in to end, so the snapshot is taken with the bubble fully visible.
  driver.AdvanceGameTime(0.3);

  Platform::SceneSnapshot snapshot;
  const auto drawn = snapshot.Take();
  const auto z = [&](const std::string& id) { return drawn.at(id).at("z").get<int>(); };
  // An object can have several drawn components, so the highest z of each owner is compared.
  int bubbleZ = 0, belowZ = 0;
  std::string aboutLines;
  for (const auto& [id, e] : drawn.items()) {
    const auto component = snapshot.Find(id);
    if (!component) continue;
    const auto owner = component->Owner();
    if (owner == bubble->Owner()) bubbleZ = std::max(bubbleZ, z(id));
    if (owner == below->Owner()) belowZ = std::max(belowZ, z(id));
    if (component == about->TextComponent()) aboutLines = e.at("t").get<std::string>();
  }
  EXPECT_GT(bubbleZ, belowZ);
  EXPECT_TRUE(about->TextComponent()->IsTruncated());
  // The page gets the visible lines joined by line breaks, so n lines contain n - 1 of them.
  EXPECT_EQ(std::count(aboutLines.begin(), aboutLines.end(), '\n') + 1,
            static_cast<long>(about->TextComponent()->VisibleLines().size()));
  // Measuring at the same width gives the lines of the whole text; fewer visible ones prove that
  // lines were really dropped.
  EXPECT_LT(about->TextComponent()->VisibleLines().size(),
            about->TextComponent()->Measure(about->TextComponent()->GetComponent<Platform::RectTransform>()->Width())
                .Lines.size());
}

}  // namespace
}  // namespace Kelvora::App::Testing
