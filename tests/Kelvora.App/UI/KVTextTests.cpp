/*
 * Checks that instantiating a label copies its KVText component with the raw markup text, and that
 * the parsed text of the copy comes without the tags.
 */
#include <gtest/gtest.h>

#include "Kelvora.App/UI/KVText.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Testing/EngineTest.h"

namespace AppTests {
namespace {

using Kelvora::App::UI::KVText;
using Platform::GameObject;

class AppKVText : public Platform::Testing::EngineTest {};

TEST_F(AppKVText, ACopyIsAKVTextWithTheSameText) {
  auto label = GameObject::Create("Label");
  label->AddComponent<KVText>()->SetText("<b>01:05</b>");
  auto copy = GameObject::Instantiate(*label);
  auto text = copy->GetComponent<KVText>();
  // Asserted, because the checks below use the pointer.
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetText(), "<b>01:05</b>");
  EXPECT_EQ(text->GetParsedText(), "01:05");
}

}  // namespace
}  // namespace AppTests
