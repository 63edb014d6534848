/*
 * Exercises a video player on a scripted source, a driver that works UI controls by their path in
 * the hierarchy, and the route of media warnings into the engine log. The video tests keep a raw
 * pointer to the source the player owns, move the script along through it, and call driver.Step()
 * before looking for the resulting events. The driver tests build one small screen, act on it by
 * path, and compare the exact list of recorded events, so an extra or misplaced event fails as
 * well as a missing one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Dropdown.h"
#include "Platform/Engine/UI/InputField.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "Platform/Engine/UI/ScrollRect.h"
#include "Platform/Engine/UI/Text.h"
#include "Platform/Engine/UI/Toggle.h"
#include "Platform/Engine/UI/VideoPlayer.h"
#include "Platform/Media/Texture.h"
#include "Platform/Services/Fakes/FakeVideoSource.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Testing/EngineTest.h"

namespace UITests {
namespace {

using namespace Platform;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class UIVideoPlayer : public Testing::EngineTest {};
class UIDriver : public Testing::EngineTest {};
class UIWarnings : public Testing::EngineTest {};

// The player owns the source; the raw pointer here is only good while that player lives.
struct Video {
  std::shared_ptr<VideoPlayer> player;
  FakeVideoSource* source;
};

Video MakePlayer(std::uint64_t frames, double rate) {
  FakeVideoSource::Script script;
  script.frameCount = frames;
  script.frameRate = rate;
  auto fake = std::make_unique<FakeVideoSource>(script);
  // Taken before the move below, which leaves the unique_ptr empty.
  auto* source = fake.get();
  auto player = GameObject::Create("Player")->AddComponent<VideoPlayer>(std::move(fake));
  return {player, source};
}

TEST_F(UIVideoPlayer, ScriptedVideoRaisesPreparedThenEnd) {
  auto [player, source] = MakePlayer(90, 30);
  // The handler holds a raw pointer because a shared_ptr kept inside the player's own event could
  // keep the player alive for ever.
  auto prepared = player->PrepareCompleted().Subscribe([&, p = player.get()] {
    events.Record("prepared " + std::to_string(p->FrameCount()));
    p->Play();
  });
  auto end = events.Listen(player->LoopPointReached(), "end");
  player->SetTargetTexture(std::make_shared<Texture>(640, 360));
  player->SetUrl("https://example.org/intro.mp4");
  player->Prepare();
  driver.Step();  // the source's answer is delivered on the main thread
  EXPECT_THAT(events.Events(), ElementsAre("prepared 90"));
  EXPECT_TRUE(player->IsPlaying());
  // 90 frames at 30 a second last 3.0 seconds, so this reaches the end exactly.
  source->Advance(3.0);
  driver.Step();
  EXPECT_THAT(events.Events(), ElementsAre("prepared 90", "end"));
  EXPECT_EQ(player->TargetTexture()->Width(), 640);
}

TEST_F(UIVideoPlayer, ErrorsArePassedOnAndADestroyedPlayerStopsAndIsSilent) {
  auto [player, source] = MakePlayer(90, 30);
  auto failed = player->ErrorReceived().Subscribe([&](const std::string& m) { events.Record("error " + m); });
  auto end = events.Listen(player->LoopPointReached(), "end");
  player->Play();
  driver.Step();
  source->RaiseError("decode");
  driver.Step();
  EXPECT_THAT(events.Events(), ElementsAre("error decode"));
  // The local shared_ptr still holds the component after its object is destroyed, which lets the
  // test read the source below.
  Destroy(player->Owner());
  driver.Step();
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_THAT(source->Calls(), ::testing::Contains("Stop"));
}

TEST_F(UIVideoPlayer, TakesItsSourceFromTheLocator) {
  // Used because AddComponent gets no source here, unlike in MakePlayer.
  ServiceLocator::SetVideoSourceFactory([] { return std::make_unique<FakeVideoSource>(); });
  auto player = GameObject::Create("Player")->AddComponent<VideoPlayer>();
  player->SetUrl("u");
  EXPECT_EQ(player->Url(), "u");
  // The factory is global, so it is removed before other tests run; a failed EXPECT above does not
  // skip this.
  ServiceLocator::Clear();
}

// A small screen: Canvas / Header / Back (button), Canvas / Form / Email (field), Bold (toggle),
// Reason (drop-down), List (scroll view).
class Screen {
 public:
  Screen() {
    canvas = GameObject::Create("Canvas");
    auto header = GameObject::Create("Header", canvas);
    auto back = GameObject::Create("Back", header);
    backButton = back->AddComponent<Button>();
    GameObject::Create("Label", back)->AddComponent<Text>()->SetText("Back");
    auto form = GameObject::Create("Form", canvas);
    auto email = GameObject::Create("Email", form);
    emailField = email->AddComponent<InputField>();
    emailField->SetTextComponent(GameObject::Create("Text", email)->AddComponent<Text>());
    bold = GameObject::Create("Bold", form)->AddComponent<Toggle>();
    auto reasonObject = GameObject::Create("Reason", form);
    reason = reasonObject->AddComponent<Dropdown>();
    reason->SetCaptionText(GameObject::Create("Caption", reasonObject)->AddComponent<Text>());
    reason->AddOptions(std::vector<std::string>{"None", "Business", "Personal"});
    reason->RefreshShownValue();
    auto list = GameObject::Create("List", canvas);
    list->AddComponent<RectTransform>()->SetSizeDelta({100, 100});
    auto content = GameObject::Create("Content", list)->AddComponent<RectTransform>();
    content->SetSizeDelta({100, 200});
    scroll = list->AddComponent<ScrollRect>();
    scroll->SetContent(content);
    scroll->SetScrollSensitivity(10);
  }
  std::shared_ptr<GameObject> canvas;
  std::shared_ptr<Button> backButton;
  std::shared_ptr<InputField> emailField;
  std::shared_ptr<Toggle> bold;
  std::shared_ptr<Dropdown> reason;
  std::shared_ptr<ScrollRect> scroll;
};

TEST_F(UIDriver, ClickAndTypeByPath) {
  Screen screen;
  auto clicked = events.Listen(screen.backButton->OnClick(), "back");
  auto ended = screen.emailField->EndEditEvent().Subscribe([&](const std::string& t) { events.Record("end " + t); });
  driver.Click("Canvas/Header/Back");
  driver.TypeText("Canvas/Form/Email", "a@b.org");
  driver.EndEdit("Canvas/Form/Email");
  EXPECT_THAT(events.Events(), ElementsAre("back", "end a@b.org"));
  EXPECT_EQ(driver.ReadText("Canvas/Form/Email"), "a@b.org");

  // Switches off the parent, not the button, so the click must respect an inactive ancestor.
  driver.Get("Canvas/Header")->SetActive(false);
  driver.Click("Canvas/Header/Back");  // inactive: nothing
  EXPECT_THAT(events.Events(), ElementsAre("back", "end a@b.org"));
  EXPECT_THROW(driver.Click("Canvas/Header/Missing"), KeyNotFoundException);
  // Back exists but has no input field, and that raises the same exception as a missing path.
  EXPECT_THROW(driver.TypeText("Canvas/Header/Back", "x"), KeyNotFoundException);
}

TEST_F(UIDriver, ToggleOptionScrollAndReadTexts) {
  Screen screen;
  // Declared before the subscriptions that write to it, so it is destroyed after them.
  std::vector<std::string> seen;
  auto a = screen.bold->OnValueChanged().Subscribe([&](bool on) { seen.push_back(on ? "bold on" : "bold off"); });
  auto b = screen.reason->OnValueChanged().Subscribe([&](int v) { seen.push_back("reason " + std::to_string(v)); });
  driver.SetToggle("Canvas/Form/Bold", true);
  driver.SetToggle("Canvas/Form/Bold", true);  // already on: no tap
  driver.SelectOption("Canvas/Form/Reason", 2);
  EXPECT_THAT(seen, ElementsAre("bold on", "reason 2"));
  EXPECT_EQ(driver.ReadText("Canvas/Form/Reason"), "Personal");

  // The content is 200 high in a view of 100, which leaves 100 to scroll; 5 wheel units at
  // sensitivity 10 move 50, half of it.
  driver.Scroll("Canvas/List/Content", {0, -5});
  EXPECT_FLOAT_EQ(screen.scroll->VerticalNormalizedPosition(), 0.5f);

  // Texts come in hierarchy order, and the still empty Email text counts as an entry. Once Header
  // is inactive only its "Back" drops out.
  EXPECT_THAT(driver.ReadTexts("Canvas"), ElementsAre("Back", "", "Personal"));
  driver.Get("Canvas/Header")->SetActive(false);
  EXPECT_THAT(driver.ReadTexts("Canvas"), ElementsAre("", "Personal"));
}

TEST_F(UIWarnings, MediaWarningsReachTheEngineLog) {
  Texture texture(1, 1);
  const std::uint8_t junk[] = {1, 2, 3, 4};
  // The failure shows twice: as a false result and as exactly one warning.
  EXPECT_FALSE(texture.LoadImage(junk));
  EXPECT_EQ(driver.LogMessages(LogKind::Warning).size(), 1u);
}

}  // namespace
}  // namespace UITests
