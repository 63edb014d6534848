#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Canvas.h"
#include "Platform/Engine/UI/GraphicRaycaster.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "Platform/Engine/UI/Text.h"
#include "Platform/Testing/EngineTest.h"
#include "Platform/Web/SceneSnapshot.h"
#include "Platform/Web/WebFrontEnd.h"

namespace WebTests {
namespace {

using namespace Platform;

class WebFrontEndTest : public Testing::EngineTest {
 protected:
  void SetUp() override {
    auto canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<GraphicRaycaster>();
    auto buttonObject = GameObject::Create("Save", canvas);
    auto rect = buttonObject->AddComponent<RectTransform>();
    rect->SetAnchorMin({0, 1});
    rect->SetAnchorMax({0, 1});
    rect->SetPivot({0, 1});
    rect->SetAnchoredPosition({100, -200});
    rect->SetSizeDelta({300, 80});
    buttonObject->AddComponent<Image>()->SetColor({1, 0, 0, 1});
    button = buttonObject->AddComponent<Button>();
    auto labelObject = GameObject::Create("Label", buttonObject);
    auto labelRect = labelObject->AddComponent<RectTransform>();
    labelRect->SetAnchorMin({0, 0});
    labelRect->SetAnchorMax({1, 1});
    labelRect->SetSizeDelta({0, 0});
    label = labelObject->AddComponent<Text>();
    label->SetText("Save");
    driver.Step();
  }
  std::shared_ptr<Button> button;
  std::shared_ptr<Text> label;
};

TEST_F(WebFrontEndTest, SnapshotsDrawTheLaidOutRectanglesAndDiffsCarryOnlyChanges) {
  SceneSnapshot snapshot;
  auto first = snapshot.Take();
  ASSERT_EQ(first.size(), 2u);
  auto box = first.begin().value();
  EXPECT_EQ(box["k"], "box");
  EXPECT_EQ(box["c"], "rgba(255,0,0,1)");
  EXPECT_EQ(box["x"], 100);
  EXPECT_EQ(box["y"], 200);
  EXPECT_EQ(box["w"], 300);
  auto text = std::next(first.begin()).value();
  EXPECT_EQ(text["t"], "Save");
  EXPECT_GT(text["z"].get<int>(), box["z"].get<int>());  // drawn above the button

  EXPECT_TRUE(SceneSnapshot::Diff(first, snapshot.Take()).empty());
  label->SetText("Saved");
  driver.Step();
  auto diff = SceneSnapshot::Diff(first, snapshot.Take());
  ASSERT_EQ(diff.size(), 1u);
  EXPECT_EQ(diff.begin().value(), (nlohmann::json{{"t", "Saved"}}));
  label->Owner()->SetActive(false);
  driver.Step();
  auto removed = SceneSnapshot::Diff(first, snapshot.Take());
  EXPECT_TRUE(removed.begin().value().is_null());
}

TEST_F(WebFrontEndTest, RequestsNeedTheTokenAndThePagesOwnOriginAndInputReachesTheEngine) {
  WebFrontEnd web;
  web.Start();
  EXPECT_EQ(web.Token().size(), 32u);
  EXPECT_EQ(web.AfterFrame() > 0, true);  // the first frame's state
  EXPECT_EQ(web.AfterFrame(), 0u);        // an idle frame sends nothing
  label->SetText("Saved");
  driver.Step();
  EXPECT_LT(web.AfterFrame(), 1024u);

  httplib::Client client("127.0.0.1", web.Port());
  auto page = client.Get("/?token=" + web.Token());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_THAT(page->body, ::testing::HasSubstr("EventSource"));
  EXPECT_EQ(client.Get("/")->status, 403);
  EXPECT_EQ(client.Get("/?token=" + web.Token() + "x")->status, 403);
  EXPECT_EQ(client.Get("/?token=" + web.Token(), {{"Origin", "http://evil.example"}})->status, 403);
  EXPECT_EQ(client.Post("/input", R"({"type":"click","x":150,"y":240})", "application/json")->status, 403);

  auto clicks = events.Listen(button->OnClick(), "click");
  auto posted = client.Post("/input?token=" + web.Token(), R"({"type":"click","x":150,"y":240})", "application/json");
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->status, 204);
  EXPECT_EQ(client.Post("/input?token=" + web.Token(), "not json", "application/json")->status, 400);
  web.BeforeFrame();
  driver.Step();
  EXPECT_EQ(events.Events(), std::vector<std::string>{"click"});
  web.Stop();
}

}  // namespace
}  // namespace WebTests
