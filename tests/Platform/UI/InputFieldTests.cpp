/*
 * Drives an InputField through selecting, typing and clicking, and checks its text, its caret and
 * the events it raises. Typing changes the text only while the field is focused, and limits and
 * selection positions count UTF-16 units, not bytes. Each test makes its own field; the fixture's
 * changes list gathers raised values, and events gathers named notifications so that their order
 * can be compared.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/EventSystem.h"
#include "Platform/Engine/UI/InputField.h"
#include "Platform/Engine/UI/Text.h"
#include "Platform/Testing/EngineTest.h"

namespace UITests {
namespace {

using namespace Platform;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class UIInputField : public Testing::EngineTest {
 protected:
  // Select-all on focus is switched off so that typing after Select adds to the text already there
  // instead of replacing it.
  std::shared_ptr<InputField> MakeField(const std::string& name = "Field") {
    auto object = GameObject::Create(name);
    auto field = object->AddComponent<InputField>();
    field->SetOnFocusSelectAll(false);
    return field;
  }
  std::vector<std::string> changes;
  // The handler writes to this fixture's changes, so the subscription must not outlive the
  // fixture; callers keep it in a local.
  Subscription Record(InputField& field) {
    return field.ValueChangedEvent().Subscribe([this](const std::string& t) { changes.push_back(t); });
  }
};

TEST_F(UIInputField, TypingNeedsFocusAndRaisesPerCharacter) {
  auto field = MakeField();
  auto token = Record(*field);
  field->TypeText("ab");  // not focused
  EXPECT_THAT(changes, IsEmpty());
  field->Select();
  EXPECT_TRUE(field->IsFocused());
  field->TypeText("ab");
  // Each character raises the event with the whole text so far, not just the character added.
  EXPECT_THAT(changes, ElementsAre("a", "ab"));
  field->SetText("ab");  // no change
  field->SetTextWithoutNotify("xy");
  EXPECT_THAT(changes, ElementsAre("a", "ab"));
  EXPECT_EQ(field->Text(), "xy");
}

TEST_F(UIInputField, CharacterLimitCountsUtf16UnitsAndZeroMeansNone) {
  struct Case {
    int limit;
    std::string typed;
    std::string expected;
  };
  // The emoji is a surrogate pair. With limit 3, "a" and the emoji use 1 + 2 units and "b" is
  // refused; with limit 2 the emoji would end at 3, so it is dropped whole and not split.
  const Case cases[] = {
      {0, "abcdefghij", "abcdefghij"},
      {3, "abcd", "abc"},
      {3,
       "a\xF0\x9F\x98\x80"
       "b",
       "a\xF0\x9F\x98\x80"},  // the emoji counts two
      {2, "a\xF0\x9F\x98\x80", "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    auto field = MakeField();
    field->SetCharacterLimit(c.limit);
    field->Select();
    field->TypeText(c.typed);
    EXPECT_EQ(field->Text(), c.expected);
  }
  auto field = MakeField();
  field->SetText("abcdef");
  // Lowering the limit cuts text that is already there, and a later SetText is cut as well.
  field->SetCharacterLimit(4);
  EXPECT_EQ(field->Text(), "abcd");
  field->SetText("123456");
  EXPECT_EQ(field->Text(), "1234");
}

TEST_F(UIInputField, ContentTypesFilterAndMask) {
  auto number = MakeField("Number");
  number->SetContentType(ContentType::IntegerNumber);
  number->Select();
  number->TypeText("-1a2-");
  // The minus at the start is accepted; the letter and the minus at the end are dropped.
  EXPECT_EQ(number->Text(), "-12");

  auto password = MakeField("Password");
  auto shown = password->Owner()->AddComponent<Text>();
  password->SetTextComponent(shown);
  password->SetContentType(ContentType::Password);
  EXPECT_EQ(password->GetInputType(), InputType::Password);
  password->SetText("secret");
  EXPECT_EQ(shown->GetText(), "******");
  // The mask affects what is shown, not the stored text, so switching back brings "secret" up
  // again.
  password->SetContentType(ContentType::Standard);
  EXPECT_EQ(shown->GetText(), "secret");
}

// Rich text: the character positions skip the tags, a picture is one character, and every
// character carries its style; without rich text both units agree.
TEST_F(UIInputField, CharacterPositionsSkipTagsAndCarryStyles) {
  auto field = MakeField();
  field->SetRichText(true);
  // In UTF-16 units, a is at 0, the bold tag fills 1 to 3, b is at 4, the italic tag fills 5 to 7
  // and é is at 8. Two closing tags and the size tag fill 9 to 27, which puts the picture at 28.
  field->SetText("a<b>b<i>é</i></b><size=600%><sprite=\"1/x.jpg\" index=0></size>c");
  const auto characters = field->Characters();
  ASSERT_EQ(characters.size(), 5u);
  EXPECT_EQ(characters[0], (RenderedCharacter{0, 1, false, false, false}));
  EXPECT_EQ(characters[1], (RenderedCharacter{4, 1, true, false, false}));
  EXPECT_EQ(characters[2], (RenderedCharacter{8, 1, true, true, false}));
  EXPECT_TRUE(characters[3].Sprite);
  EXPECT_EQ(characters[3].StringIndex, 28);
  EXPECT_FALSE(characters[4].Bold);
  // Unit 4 is the start of b, with one character before it; unit 9 is the end of é, with three
  // before it.
  field->SetSelectionWithoutNotify(4, 9);
  EXPECT_EQ(field->CharacterAnchor(), 1);
  EXPECT_EQ(field->CharacterFocus(), 3);
  EXPECT_EQ(field->CharacterToStringPosition(2), 8);
  // A position past the last character gives the end of the text: 62 units, one fewer than its 63
  // bytes.
  EXPECT_EQ(field->CharacterToStringPosition(9), static_cast<int>(field->Text().size()) - 1);
  field->SetRichText(false);
  EXPECT_EQ(field->CharacterAnchor(), 4);
  EXPECT_EQ(field->Characters().size(), field->Text().size() - 1);  // "é" is two bytes, one unit

  // Tag names are read regardless of case, as the layout reads them, and a literal span's tags
  // are typed characters: "<lit=3>" takes seven units before them.
  field->SetRichText(true);
  field->SetText("<B>x</B><lit=3><i>y");
  const auto typed = field->Characters();
  ASSERT_EQ(typed.size(), 5u);
  EXPECT_EQ(typed[0], (RenderedCharacter{3, 1, true, false, false}));
  EXPECT_EQ(typed[1], (RenderedCharacter{15, 1, false, false, false}));  // the literal's "<"
  EXPECT_EQ(typed[4], (RenderedCharacter{18, 1, false, false, false}));  // "y", not italic
}

TEST_F(UIInputField, SelectionIsReplacedByTyping) {
  auto field = MakeField();
  field->SetText("hello world");
  field->Select();
  // Units 6 to 11 hold "world". The first letter typed replaces them, and the five letters of
  // "there" leave the caret at 6 + 5 = 11.
  field->SetSelection(6, 11);
  field->TypeText("there");
  EXPECT_EQ(field->Text(), "hello there");
  EXPECT_EQ(field->CaretPosition(), 11);
}

TEST_F(UIInputField, FocusEndEditAndSubmitEvents) {
  auto field = MakeField();
  auto gained = events.Listen(field->FocusGainedEvent(), "focus");
  auto ended = field->EndEditEvent().Subscribe([&](const std::string& t) { events.Record("end " + t); });
  auto submitted = field->SubmitEvent().Subscribe([&](const std::string& t) { events.Record("submit " + t); });
  auto lost = events.Listen(field->FocusLostEvent(), "lost");

  EventSystem::Click(*field->Owner());
  // The return is not stored as text. It ends the edit first and submits last, whereas the press
  // elsewhere further down ends the edit without a submit.
  field->TypeText("hi\n");  // return in a single-line field
  EXPECT_FALSE(field->IsFocused());
  EXPECT_THAT(events.Events(), ElementsAre("focus", "end hi", "lost", "submit hi"));

  events.Clear();
  field->Select();
  auto other = GameObject::Create("Elsewhere");
  EventSystem::Click(*other);  // a press elsewhere ends the edit
  EXPECT_THAT(events.Events(), ElementsAre("focus", "end hi", "lost"));
  EXPECT_EQ(EventSystem::CurrentSelectedGameObject(), nullptr);
}

TEST_F(UIInputField, NotInteractableOrReadOnlyFieldsRefuseInput) {
  auto locked = MakeField("Locked");
  locked->SetInteractable(false);
  locked->Select();
  EXPECT_FALSE(locked->IsFocused());

  auto readOnly = MakeField("ReadOnly");
  readOnly->SetReadOnly(true);
  readOnly->Select();
  readOnly->TypeText("x");
  EXPECT_EQ(readOnly->Text(), "");
}

TEST_F(UIInputField, OnScreenKeyboardOpensOnlyWhereSupported) {
  auto field = MakeField();
  field->Select();
  EXPECT_EQ(field->Keyboard(), nullptr);
  // Closes the first edit so that the next Select starts a new one, this time with a keyboard.
  field->DeactivateInputField();

  OnScreenKeyboard::SetSupported(true);
  field->Select();
  ASSERT_NE(field->Keyboard(), nullptr);
  auto keyboard = field->Keyboard();
  EXPECT_TRUE(keyboard->Active());
  field->TypeText("ok");
  EXPECT_EQ(keyboard->Text(), "ok");
  // Done is set before the edit ends, to check that closing the keyboard keeps a status it already
  // has.
  keyboard->SetStatus(KeyboardStatus::Done);
  field->DeactivateInputField();
  EXPECT_FALSE(keyboard->Active());
  EXPECT_EQ(keyboard->Status(), KeyboardStatus::Done);
  OnScreenKeyboard::SetSupported(false);
}

TEST_F(UIInputField, DeactivatingTheObjectEndsTheEdit) {
  auto field = MakeField();
  auto ended = events.Listen(field->EndEditEvent(), "end");
  field->Select();
  field->Owner()->SetActive(false);
  EXPECT_FALSE(field->IsFocused());
  EXPECT_THAT(events.Events(), ElementsAre("end"));
}

}  // namespace
}  // namespace UITests
