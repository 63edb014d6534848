// The date and date-and-time fields: the value and its text, one event per real change, the
// instant comparison of the offset type, validity on empty, the picker's start and a cancelled
// pick, and the text-only form.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/DateAndTimeFieldScript.h"
#include "Kelvora.App/UI/DateFieldScript.h"
#include "Kelvora.App/UI/KVText.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/DateTimeOffset.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/InputField.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "Platform/Testing/ZonePin.h"
#include "Platform/Services/Fakes/FakeJavaBridge.h"
#include "tests/Kelvora.App/UI/WidgetTest.h"

namespace Kelvora::App::Testing {
namespace {

using Platform::DateTime;
using Platform::DateTimeKind;
using Platform::DateTimeOffset;
using Platform::TimeSpan;
using ::testing::ElementsAre;

// These tests drive date fields from two sides: values set by code, and picks made by clicking the
// button while a fake bridge stands in for the native picker. The fixture fixes the clock and the
// time zone, so texts and picker starts come out the same on any machine. A pick runs from the
// click to the bridge handler, which stores the requested start in a shared list and sends an
// answer back to the field. The list's length selects the next answer and also tells the click
// helper when to stop waiting, so answers must be registered before the first click.
std::int64_t UnixOf(DateTime utc) { return DateTimeOffset(utc, TimeSpan::Zero()).ToUnixTimeSeconds(); }

class DateFields : public WidgetTest {
 protected:
  // The time of day is deliberately not midnight: a date picker opened without a value must start
  // at 00:00 of 2026-12-26, so a start that kept the 12:34 would be noticed.
  DateFields() {
    Platform::Time::SetWallClock(DateTime(2026, 12, 26, 12, 34, 0, DateTimeKind::Utc));
    Platform::Time::SetLocalZone(TimeSpan::Zero());
  }
  // The zone is static state that outlives the fixture, so it is cleared here to keep it from
  // reaching the next test.
  ~DateFields() override { Platform::Time::SetLocalZone(std::nullopt); }

  // A field's tree as a template has it: the text field and the pick button with its graphic.
  template <typename T>
  std::shared_ptr<T> DateField(const std::string& name) {
    auto object = Platform::GameObject::Create(name, canvas);
    // The object stays inactive until its tree is complete. The field component is added last, so
    // it is first enabled when its text and button children already exist.
    object->SetActive(false);
    object->AddComponent<Platform::RectTransform>();
    auto textObject = Platform::GameObject::Create("Text", object);
    textObject->AddComponent<Platform::RectTransform>();
    auto input = textObject->AddComponent<Platform::InputField>();
    auto shown = textObject->AddComponent<UI::KVText>();
    // Starts as false so that the text-only test can see the switch to true.
    shown->SetRaycastTarget(false);
    input->SetTextComponent(shown);
    auto buttonObject = Platform::GameObject::Create("Pick", object);
    buttonObject->AddComponent<Platform::RectTransform>();
    auto button = buttonObject->AddComponent<Platform::Button>();
    // The validity test reads its colour from this image, so the button needs it as its target
    // graphic.
    button->SetTargetGraphic(buttonObject->AddComponent<Platform::Image>());
    auto field = object->AddComponent<T>();
    object->SetActive(true);
    return field;
  }
  // The native picker answering every pick: the answers in turn ("" cancels), the calls kept.
  void AnswerPicks(std::vector<std::string> answers) {
    // Answers are used strictly in call order, and at() throws when the picker is shown more often
    // than answers were given.
    services.javaBridge->OnCall("showPicker", [this, answers = std::move(answers)](const Platform::JavaCall& call) {
      // Taken before the push below, so the first call gets answer 0; swapping the two lines would
      // skip the first answer.
      const auto index = picks.size();
      picks.push_back(std::get<std::int64_t>(call.args.at(2)));
      const auto& answer = answers.at(index);
      // The reply goes to the receiver named in the call's own arguments, so the field that opened
      // the picker gets it without the test knowing that name.
      services.messageReceivers->Send(std::get<std::string>(call.args.at(3)),
                                      answer.empty() ? "PickerCanceled" : "ItemPicked", answer);
    });
  }
  // picksExpected is the total since the test began, not the number for this click, because picks
  // is not cleared between clicks. A third single pick therefore passes 3, and a date-and-time
  // field passes 2 for its first click.
  template <typename T>
  void Pick(T& field, std::size_t picksExpected) {
    driver.Click(field.PickButton()->Owner()->Path());
    driver.RunUntil([&] { return picks.size() >= picksExpected; });
    // The wait above ends as soon as the picker was shown; this lets the answer reach the field
    // before the caller checks it.
    driver.RunUntilIdle();
  }

  Platform::Testing::ZonePin pin_{"UTC0"};
  std::vector<std::int64_t> picks;  // the start each pick was shown with (Unix seconds)
};

TEST_F(DateFields, ValueRaisesOncePerRealChangeAndNoneClearsTheText) {
  const auto field = DateField<UI::DateFieldScript>("BirthDate");
  std::vector<std::string> raised;
  auto token = field->OnValueChanged().Subscribe(
      [&](const std::optional<DateTime>& value) { raised.push_back(value ? value->ToString("d") : "none"); });

  field->SetValue(DateTime(2026, 12, 25));
  // Setting the same date again must stay silent: the five calls in this block raise three events.
  field->SetValue(DateTime(2026, 12, 25));
  EXPECT_EQ(field->Field()->Text(), "12/25/2026");
  field->SetValue(DateTime(2027, 1, 2));
  EXPECT_EQ(field->Field()->Text(), "1/2/2027");
  field->SetValue(std::nullopt);
  field->SetValue(std::nullopt);
  EXPECT_EQ(field->Field()->Text(), "");
  EXPECT_THAT(raised, ElementsAre("12/25/2026", "1/2/2027", "none"));
  EXPECT_FALSE(field->Field()->Interactable()) << "picked, never typed";

  // The value is none at this point, so this call alone turns the field invalid and colours the
  // button, with no further change of value.
  field->InvalidateOnEmpty();
  EXPECT_FALSE(field->IsValid());
  EXPECT_EQ(field->PickButton()->TargetGraphic()->GetColor(), Settings::InvalidColor);
  field->SetValue(DateTime(2027, 1, 2));
  EXPECT_TRUE(field->IsValid());
  EXPECT_EQ(field->PickButton()->TargetGraphic()->GetColor(), Settings::DefaultColor);
}

TEST_F(DateFields, OneInstantAtTwoOffsetsIsTheSameValue) {
  const auto field = DateField<UI::DateAndTimeFieldScript>("MeetingTime");
  int raised = 0;
  auto token = field->OnValueChanged().Subscribe([&](const std::optional<DateTimeOffset>&) { ++raised; });
  const DateTimeOffset utc(DateTime(2026, 12, 25, 15, 4, 0), TimeSpan::Zero());
  // 00:04 on the 26th at +9 hours is 15:04 on the 25th in UTC, the same instant as the value
  // above.
  const DateTimeOffset tokyo(DateTime(2026, 12, 26, 0, 4, 0), TimeSpan::FromHours(9));
  // Guards the test itself: if == already held for the two, the single event below would prove
  // nothing about comparing instants.
  ASSERT_FALSE(utc == tokyo) << "the offset type's own == tells them apart";

  field->SetValue(utc);
  EXPECT_EQ(field->Field()->Text(), "Friday, December 25, 2026 3:04 PM");
  field->SetValue(tokyo);
  EXPECT_EQ(field->Field()->Text(), "Friday, December 25, 2026 3:04 PM");
  EXPECT_EQ(raised, 1);
  // One minute later is another instant, so it counts as a change.
  field->SetValue(DateTimeOffset(DateTime(2026, 12, 25, 15, 5, 0), TimeSpan::Zero()));
  EXPECT_EQ(raised, 2);
}

TEST_F(DateFields, ThePickerStartsAtTheValueOrNowAndACancelChangesNothing) {
  const auto field = DateField<UI::DateFieldScript>("StartDate");
  int raised = 0;
  auto token = field->OnValueChanged().Subscribe([&](const std::optional<DateTime>&) { ++raised; });
  // Without a value: today's date (the pinned clock), then the picked 2027-03-01.
  AnswerPicks({std::to_string(UnixOf(DateTime(2027, 3, 1, DateTimeKind::Utc))), "",
               std::to_string(UnixOf(DateTime(2027, 4, 9, DateTimeKind::Utc)))});
  Pick(*field, 1);
  // The clock reads 12:34, yet the start is midnight of that day.
  EXPECT_EQ(picks[0], UnixOf(DateTime(2026, 12, 26, DateTimeKind::Utc)));
  EXPECT_EQ(field->Field()->Text(), "3/1/2027");

  // Called while a value is held, so the cancelled pick that follows must leave both the value and
  // the validity alone. A cancel that cleared the field would show up as invalid.
  field->InvalidateOnEmpty();
  Pick(*field, 2);  // cancelled
  EXPECT_EQ(picks[1], UnixOf(DateTime(2027, 3, 1, DateTimeKind::Utc))) << "starts at the value";
  EXPECT_EQ(field->Field()->Text(), "3/1/2027");
  EXPECT_EQ(field->Value(), DateTime(2027, 3, 1));
  EXPECT_TRUE(field->IsValid());
  // Only the first pick raised an event; the cancelled one added none.
  EXPECT_EQ(raised, 1);

  Pick(*field, 3);
  EXPECT_EQ(field->Field()->Text(), "4/9/2027");
  EXPECT_EQ(raised, 2);
  EXPECT_TRUE(Failures().empty());
}

TEST_F(DateFields, TheDateAndTimePickerStartsAtTheValueInLocalTime) {
  // In this POSIX zone notation the sign counts westward, so JST-9 means nine hours ahead of UTC.
  Platform::Testing::ZonePin pin("JST-9");
  const auto field = DateField<UI::DateAndTimeFieldScript>("MeetingTime");
  // 15:00 UTC is 00:00 on December 26 in the pinned zone, so the local date differs from the UTC
  // date and a mix-up of the two would be seen.
  field->SetValue(DateTimeOffset(DateTime(2026, 12, 25, 15, 0, 0), TimeSpan::Zero()));
  // The date (local 2026-12-26), then the time (local 00:00), then the answer 2027-01-05 09:30 local.
  AnswerPicks({std::to_string(UnixOf(DateTime(2027, 1, 5, DateTimeKind::Utc))), std::to_string(9 * 3600 + 1800)});
  // One click opens two pickers in turn, first for the date and then for the time, hence a total
  // of 2.
  Pick(*field, 2);
  // The date picker gets the instant of local midnight, which is nine hours (32400 seconds) before
  // UTC midnight of the same date.
  EXPECT_EQ(picks[0], UnixOf(DateTime(2026, 12, 26, DateTimeKind::Utc)) - 9 * 3600);
  // The time picker counts seconds from midnight: 00:00 is 0, and the answer 9 * 3600 + 1800 =
  // 34200 is 09:30.
  EXPECT_EQ(picks[1], 0);
  ASSERT_TRUE(field->Value().has_value());
  // The picked 09:30 is local time; minus nine hours it is 00:30 UTC on the same day.
  EXPECT_EQ(field->Value()->UtcDateTime(), DateTime(2027, 1, 5, 0, 30, 0, DateTimeKind::Utc));
  EXPECT_EQ(field->Field()->Text(), "Tuesday, January 5, 2027 9:30 AM");
}

TEST_F(DateFields, TextOnlyHasNoPickButtonAndStillShowsValuesSetByCode) {
  const auto field = DateField<UI::DateFieldScript>("BirthDate");
  // Fetched before the switch to text only, because the button component is gone afterwards and
  // its owner is still needed for the checks.
  const auto buttonObject = field->PickButton()->Owner();
  field->MakeTextOnly();
  driver.Step();
  EXPECT_EQ(buttonObject->GetComponent<Platform::Button>(), nullptr);
  EXPECT_EQ(buttonObject->GetComponent<Platform::Image>(), nullptr);
  EXPECT_TRUE(field->Field()->Interactable());
  EXPECT_TRUE(field->Field()->TextComponent()->RaycastTarget());
  field->SetValue(DateTime(2026, 12, 25));
  EXPECT_EQ(field->Field()->Text(), "12/25/2026");
}

}  // namespace
}  // namespace Kelvora::App::Testing
