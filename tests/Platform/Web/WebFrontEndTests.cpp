/*
 * Checks the web front end from scene to page and back: what a snapshot of the scene contains,
 * what a diff leaves out, which HTTP requests are accepted, and how input, pictures and questions
 * travel. The fixture lays out a canvas with a red Save button, and the tests add further controls
 * to it. Input posted by a client is handed over in web.BeforeFrame(), the engine works on it in
 * driver.Step(), and web.AfterFrame() publishes the result, so the order of these calls matters.
 * Questions go out over an event stream, which a helper reads on its own thread while the test
 * answers by post.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <optional>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/SpriteAsset.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Canvas.h"
#include "Platform/Engine/UI/Dropdown.h"
#include "Platform/Engine/UI/GraphicRaycaster.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/InputField.h"
#include "Platform/Engine/UI/LayoutGroup.h"
#include "Platform/Engine/UI/RawImage.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "Platform/Engine/UI/ReorderableList.h"
#include "Platform/Engine/UI/Text.h"
#include "Platform/Engine/UI/TextLayout.h"
#include "Platform/Media/Texture.h"
#include "Platform/Media/WarningSink.h"
#include "Platform/Testing/EngineTest.h"
#include "Platform/Web/SceneSnapshot.h"
#include "Platform/Web/WebFrontEnd.h"

namespace WebTests {
namespace {

using namespace Platform;

// The button covers x 100 to 400 and y 200 to 280 in page coordinates; the click tests depend on
// these numbers.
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
    // Anchors and pivot are at the top left and y grows upwards here, so -200 means 200 below the
    // top. The snapshot counts downwards and reports y as 200.
    rect->SetAnchoredPosition({100, -200});
    rect->SetSizeDelta({300, 80});
    auto box = buttonObject->AddComponent<Image>();
    box->SetColor({1, 0, 0, 1});
    button = buttonObject->AddComponent<Button>();
    button->SetTargetGraphic(box);
    auto labelObject = GameObject::Create("Label", buttonObject);
    auto labelRect = labelObject->AddComponent<RectTransform>();
    labelRect->SetAnchorMin({0, 0});
    labelRect->SetAnchorMax({1, 1});
    // With anchors spread from 0 to 1, a zero size delta makes the label exactly as large as the
    // button.
    labelRect->SetSizeDelta({0, 0});
    label = labelObject->AddComponent<Text>();
    label->SetText("Save");
    // One frame runs the layout, so a test can take a snapshot straight away.
    driver.Step();
  }
  std::shared_ptr<Button> button;
  std::shared_ptr<Text> label;
};

TEST_F(WebFrontEndTest, SnapshotsDrawTheLaidOutRectanglesAndDiffsCarryOnlyChanges) {
  SceneSnapshot snapshot;
  auto first = snapshot.Take();
  // The canvas draws nothing itself, so only the button's box and the label appear. A JSON object
  // iterates in key order, so begin() and next() below count on the button's id sorting before the
  // label's.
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
  // A changed element carries just the properties that differ, here its text, and not its position
  // or colour.
  EXPECT_EQ(diff.begin().value(), (nlohmann::json{{"t", "Saved"}}));
  label->Owner()->SetActive(false);
  driver.Step();
  // Still compared with the first snapshot; an element that has gone appears under its id as null.
  auto removed = SceneSnapshot::Diff(first, snapshot.Take());
  EXPECT_TRUE(removed.begin().value().is_null());
}

TEST_F(WebFrontEndTest, ElementsCarryTheirPathAndAControlItsStateAndItsStateColour) {
  SceneSnapshot snapshot;
  const auto enabled = snapshot.Take();
  const auto box = enabled.begin().value();
  EXPECT_EQ(box["p"], "Canvas/Save");
  EXPECT_EQ(box["i"], true);
  const auto text = std::next(enabled.begin()).value();
  EXPECT_EQ(text["p"], "Canvas/Save/Label");
  EXPECT_FALSE(text.contains("i"));  // not a control

  // Disabled: the box in the red times the disabled colour (0.78, 0.78, 0.78, 0.5).
  button->SetInteractable(false);
  driver.Step();
  const auto disabled = SceneSnapshot::Diff(enabled, snapshot.Take());
  ASSERT_EQ(disabled.size(), 1u);
  // 0.78 of 255 is 198.9, rounded to 199; green and blue stay 0, and the alpha becomes 0.5.
  EXPECT_EQ(disabled.begin().value(), (nlohmann::json{{"c", "rgba(199,0,0,0.5)"}, {"i", false}}));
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
  // The client's result is empty when the request itself failed, so it is checked before status
  // and body are read.
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_THAT(page->body, ::testing::HasSubstr("EventSource"));
  EXPECT_EQ(client.Get("/")->status, 403);
  // One character too many is refused, so the token has to match as a whole and not just at its
  // start.
  EXPECT_EQ(client.Get("/?token=" + web.Token() + "x")->status, 403);
  // The token is right here; the foreign origin alone is enough for a refusal.
  EXPECT_EQ(client.Get("/?token=" + web.Token(), {{"Origin", "http://evil.example"}})->status, 403);
  EXPECT_EQ(client.Post("/input", R"({"type":"click","x":150,"y":240})", "application/json")->status, 403);

  auto clicks = events.Listen(button->OnClick(), "click");
  // The point (150, 240) lies inside the button's 100 to 400 by 200 to 280.
  auto posted = client.Post("/input?token=" + web.Token(), R"({"type":"click","x":150,"y":240})", "application/json");
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->status, 204);
  EXPECT_EQ(client.Post("/input?token=" + web.Token(), "not json", "application/json")->status, 400);
  web.BeforeFrame();
  driver.Step();
  // Exactly one click: the post refused for its missing token and the malformed one left nothing
  // in the queue for BeforeFrame.
  EXPECT_EQ(events.Events(), std::vector<std::string>{"click"});
  web.Stop();
}

TEST_F(WebFrontEndTest, APointerDragOnAReorderableElementMovesItAndDropsItOnRelease) {
  // Three rows of 60 stacked from y = 400 down, in a reorderable list.
  auto listObject = GameObject::Create("List", button->Owner()->Parent());
  auto listRect = listObject->AddComponent<RectTransform>();
  listRect->SetAnchorMin({0, 1});
  listRect->SetAnchorMax({0, 1});
  listRect->SetPivot({0, 1});
  listRect->SetAnchoredPosition({0, -400});
  // The height of 180 is shared equally by three rows: a at 400 to 460, b at 460 to 520 and c at
  // 520 to 580.
  listRect->SetSizeDelta({300, 180});
  auto list = listObject->AddComponent<ReorderableList>();
  // The list is its own content, so the rows are direct children of listObject, which is where
  // order() reads them.
  list->SetContent(listObject);
  auto column = listObject->AddComponent<VerticalLayoutGroup>();
  column->SetChildControlHeight(true);
  column->SetChildControlWidth(true);
  column->SetChildForceExpandHeight(true);
  for (const char* name : {"a", "b", "c"}) {
    auto row = GameObject::Create(name, listObject);
    row->AddComponent<RectTransform>();
    row->AddComponent<Image>()->SetColor({0, 0, 1, 1});
  }
  std::vector<std::string> drops;
  // This token is the event subscription and has nothing to do with web.Token().
  auto token = list->OnElementDropped().Subscribe([&](const ReorderableListEventStruct& e) {
    drops.push_back(e.DroppedObject->Name() + " " + std::to_string(e.FromIndex) + "->" + std::to_string(e.ToIndex));
  });
  driver.Step();

  WebFrontEnd web;
  web.Start();
  httplib::Client client("127.0.0.1", web.Port());
  const auto send = [&](const std::string& body) {
    // A failed ASSERT leaves only this lambda, not the test, and needs a function that returns
    // void.
    ASSERT_EQ(client.Post("/input?token=" + web.Token(), body, "application/json")->status, 204);
  };
  const auto order = [&] {
    std::string names;
    for (const auto& child : listObject->Children()) names += child->Name();
    return names;
  };
  // b (at 460..520) dragged above a: it moves with the pointer and drops once, on release.
  send(R"({"type":"click","x":50,"y":490})");
  // Each drag gives the new position and the movement since the last one: 490 to 450 to 410, and
  // 410 lies within row a.
  send(R"({"type":"drag","x":50,"y":450,"dx":0,"dy":-40})");
  send(R"({"type":"drag","x":50,"y":410,"dx":0,"dy":-40})");
  web.BeforeFrame();
  driver.Step();
  // The row has already changed place while the pointer is down, but the drop event waits for the
  // release.
  EXPECT_EQ(order(), "bac");
  EXPECT_TRUE(drops.empty());
  send(R"({"type":"release"})");
  web.BeforeFrame();
  driver.Step();
  EXPECT_EQ(drops, std::vector<std::string>{"b 1->0"});

  // While the list may not be dragged, a drag on an element moves nothing.
  list->SetIsDraggable(false);
  // Row c is still last after the first drag, so y 550 falls on it.
  send(R"({"type":"click","x":50,"y":550})");
  send(R"({"type":"drag","x":50,"y":410,"dx":0,"dy":-140})");
  send(R"({"type":"release"})");
  web.BeforeFrame();
  driver.Step();
  EXPECT_EQ(order(), "bac");
  EXPECT_EQ(drops.size(), 1U);
  web.Stop();
}

// The element of a snapshot whose property key has the value.
nlohmann::json ElementWith(const nlohmann::json& snapshot, const char* key, const nlohmann::json& value) {
  // Goes through the ids in sorted order and returns a copy of the first match, so callers may
  // pass a temporary snapshot. Without a match the result is JSON null.
  for (const auto& [id, element] : snapshot.items())
    if (element.contains(key) && element[key] == value) return element;
  return nullptr;
}

// A rich-text field that is not being edited is drawn through its runs: a bold word is one bold
// run, and an inline picture one run naming its registered texture; while edited, the raw value.
TEST_F(WebFrontEndTest, ARichTextFieldOutsideItsEditShowsItsRunsAndPictures) {
  auto fieldObject = GameObject::Create("Notes", button->Owner()->Parent());
  fieldObject->AddComponent<RectTransform>()->SetSizeDelta({900, 400});
  auto field = fieldObject->AddComponent<InputField>();
  auto shownObject = GameObject::Create("Text", fieldObject);
  auto shownRect = shownObject->AddComponent<RectTransform>();
  shownRect->SetAnchorMin({0, 0});
  shownRect->SetAnchorMax({1, 1});
  field->SetTextComponent(shownObject->AddComponent<Text>());
  field->SetRichText(true);
  auto sheet = std::make_shared<Texture>(2, 2);
  auto asset = std::make_shared<SpriteAsset>();
  // Must equal the name in the sprite tag below, by which the text finds its picture.
  asset->SetName("1/a.jpg");
  asset->SpriteSheet = sheet;
  TextSprites::Add(asset);
  field->SetText("a <b>bold</b> word <size=200%><sprite=\"1/a.jpg\" index=0></size>");
  driver.Step();

  SceneSnapshot snapshot;
  auto input = ElementWith(snapshot.Take(), "k", "input");
  ASSERT_TRUE(input["r"].is_array());
  // The outer array holds lines and the inner one runs. This single line splits into "a ", "bold",
  // " word " and the picture.
  ASSERT_EQ(input["r"].size(), 1u);
  const auto& runs = input["r"][0];
  ASSERT_EQ(runs.size(), 4u);
  // A run lists its text first, bold second, size fourth, colour fifth and picture key sixth; null
  // stands for no own colour or no picture.
  EXPECT_EQ(runs[1], (nlohmann::json{"bold", true, false, 36, nullptr, nullptr}));
  EXPECT_EQ(runs[3][0], std::string(TextLayout::SpriteCharacter));
  // 200% of the default size 36.
  EXPECT_EQ(runs[3][3], 72);
  ASSERT_TRUE(runs[3][5].is_string());
  EXPECT_EQ(runs[3][5].get<std::string>().substr(0, 1), "t");
  // Compares pointers: the snapshot must list the very texture that was registered, not an equal
  // one.
  EXPECT_TRUE(std::any_of(snapshot.Textures().begin(), snapshot.Textures().end(),
                          [&](const auto& shown) { return shown.second == sheet; }));

  field->Select();
  input = ElementWith(snapshot.Take(), "k", "input");
  // Indexing a non-const JSON object creates a missing key as null, so this holds whether "r" is
  // absent or null.
  EXPECT_TRUE(input["r"].is_null());
  EXPECT_EQ(input["v"], field->Text());
}

TEST_F(WebFrontEndTest, PicturesAreServedAsPngByVersionAndRichTextAndDropdownsCarryTheirParts) {
  auto texture = std::make_shared<Texture>(4, 2);
  // The label object now carries both a text and a picture, and the snapshot shows each as an
  // element of its own.
  label->Owner()->AddComponent<RawImage>()->SetTexture(texture);
  label->SetText("<B>Save</b> <color=#0a0>all</color> <size=50%>now</size> <color=red>x</color>");
  auto choice = GameObject::Create("Choice", button->Owner());
  choice->AddComponent<RectTransform>();
  auto dropdown = choice->AddComponent<Dropdown>();
  dropdown->AddOptions(std::vector<std::string>{"One", "Two"});
  driver.Step();

  WebFrontEnd web;
  web.Start();
  SceneSnapshot snapshot;
  auto shown = snapshot.Take();
  auto picture = ElementWith(shown, "k", "box");
  for (const auto& [id, element] : shown.items())
    if (element.contains("tex")) picture = element;
  ASSERT_TRUE(picture.contains("tex"));
  const std::string key = picture["tex"];
  EXPECT_FALSE(picture.contains("uv"));  // a raw image shows its whole texture
  // No step follows, because the next snapshot has to notice the changed pixels by itself.
  texture->SetPixel(0, 0, {255, 0, 0, 255});
  auto after = snapshot.Take();
  std::string changed;
  for (const auto& [id, element] : after.items())
    if (element.contains("tex")) changed = element["tex"];
  EXPECT_NE(changed, key);  // a changed picture is a new address
  // The part of the key before the dot identifies the picture and stays; only the rest changes
  // with its content.
  EXPECT_EQ(changed.substr(0, changed.find('.')), key.substr(0, key.find('.')));

  // Rich text: runs per line with bold (its tag in any case, as the layout reads it), colour
  // (hex only) and size; the plain lines stay.
  auto text = ElementWith(after, "k", "text");
  // The plain text has all tags removed, including the one whose colour is not accepted.
  EXPECT_EQ(text["t"], "Save all now x");
  // The short colour #0a0 doubles its digits to 00aa00, and aa is 170; 50% of 36 is 18. The colour
  // name "red" changes nothing, so "x" joins the space before it in one unstyled run.
  EXPECT_EQ(text["r"], (nlohmann::json::array({nlohmann::json::array({
                           {"Save", true, false, 36, nullptr, nullptr},
                           {" ", false, false, 36, nullptr, nullptr},
                           {"all", false, false, 36, "rgba(0,170,0,1)", nullptr},
                           {" ", false, false, 36, nullptr, nullptr},
                           {"now", false, false, 18, nullptr, nullptr},
                           {" x", false, false, 36, nullptr, nullptr},
                       })})));
  auto list = ElementWith(after, "k", "dropdown");
  EXPECT_EQ(list["o"], (nlohmann::json{"One", "Two"}));
  EXPECT_EQ(list["open"], false);

  // The server has the frame's pictures, by key, with the token only.
  web.AfterFrame();
  httplib::Client client("127.0.0.1", web.Port());
  std::string current;
  // Kept in a named variable because items() only refers to its object, and a temporary snapshot
  // would be gone while the loop runs.
  const auto latest = snapshot.Take();
  for (const auto& [id, element] : latest.items())
    if (element.contains("tex")) current = element["tex"];
  // The key comes from the test's own snapshot, yet the server knows it, so keys must not depend
  // on which snapshot produced them.
  auto png = client.Get("/texture?token=" + web.Token() + "&id=" + current);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->status, 200);
  // Starts at 1 by 1, so the width of 4 below can only come from the decoded file.
  Texture decoded(1, 1);
  ASSERT_TRUE(decoded.LoadImage(std::vector<std::uint8_t>(png->body.begin(), png->body.end())));
  EXPECT_EQ(decoded.Width(), 4);
  EXPECT_EQ(decoded.GetPixel(0, 0).r, 255);
  EXPECT_EQ(client.Get("/texture?id=" + current)->status, 403);
  EXPECT_EQ(client.Get("/texture?token=" + web.Token() + "&id=" + key)->status, 404);  // an old version

  // An option chosen in the page reaches the dropdown only while its list is open.
  std::string id;
  for (const auto& [elementId, element] : latest.items())
    if (element["k"] == "dropdown") id = elementId;
  const std::string choose = R"({"type":"option","id":")" + id + R"(","index":1})";
  client.Post("/input?token=" + web.Token(), choose, "application/json");
  web.BeforeFrame();
  // The list is closed, so the posted choice is dropped and the first option stays.
  EXPECT_EQ(dropdown->Value(), 0);
  dropdown->Show();
  client.Post("/input?token=" + web.Token(), choose, "application/json");
  // Queued behind the valid choice in the same frame: index 7 does not exist among two options,
  // and must neither change the value nor disturb the choice of 1.
  client.Post("/input?token=" + web.Token(), R"({"type":"option","id":")" + id + R"(","index":7})", "application/json");
  web.BeforeFrame();
  EXPECT_EQ(dropdown->Value(), 1);
  EXPECT_FALSE(dropdown->IsExpanded());
  web.Stop();
}

// A page's event stream, read on a thread of its own: the test waits for the stream to open and
// for the questions it carries.
class OpenPage {
 public:
  explicit OpenPage(WebFrontEnd& web) : client_("127.0.0.1", web.Port()) {
    // Started in the body, when all members exist: the mutex and the condition variable are
    // declared after the thread, so the initialiser list would start it too early. The token is
    // copied so that the thread need not touch web.
    thread_ = std::thread([this, token = web.Token()] {
      client_.Get("/events?token=" + token, [this](const char* data, std::size_t size) {
        std::lock_guard lock(mutex_);
        stream_.append(data, size);
        // A chunk may hold part of an event or several. Each one completed by a blank line is cut
        // off the front, and an unfinished rest waits in stream_ for the next chunk.
        for (auto end = stream_.find("\n\n"); end != std::string::npos; end = stream_.find("\n\n")) {
          const auto event = stream_.substr(0, end);
          stream_.erase(0, end + 2);
          // Other stream lines are skipped; 6 is the length of "data: ".
          if (event.rfind("data: ", 0) == 0) messages_.push_back(nlohmann::json::parse(event.substr(6)));
        }
        changed_.notify_all();
        // Returning false makes the client end the request.
        return !closing_;
      });
    });
  }
  ~OpenPage() {
    {
      // The lock is released before the join below, since the reading thread needs the same mutex
      // to finish.
      std::lock_guard lock(mutex_);
      closing_ = true;
    }
    // Ends a Get that is waiting for data; without it the join could hang on a quiet stream.
    client_.stop();
    thread_.join();
  }
  // The first message carrying `key` (and, for a question, one numbered above `after`), within
  // a deadline; null when none came.
  nlohmann::json WaitFor(const std::string& key, std::int64_t after = 0) {
    std::unique_lock lock(mutex_);
    nlohmann::json found;
    // The condition is tested before any waiting, so a message that came earlier is found too.
    // Messages are never removed, which is why a caller passes the last question's number to get
    // past it.
    changed_.wait_for(lock, std::chrono::seconds(10), [&] {
      for (const auto& message : messages_)
        if (message.contains(key) && (key != "ask" || message[key]["id"].get<std::int64_t>() > after)) {
          found = message[key];
          return true;
        }
      return false;
    });
    return found;
  }

 private:
  httplib::Client client_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Bytes received but not yet completed by a blank line.
  std::string stream_;
  std::vector<nlohmann::json> messages_;
  // Written by the destructor and read by the stream's thread, both under mutex_.
  bool closing_ = false;
};

TEST_F(WebFrontEndTest, AnImageQuestionIsAnsweredWithTheChosenFileDecodedOrCancelled) {
  Texture source(3, 2);
  source.SetPixels32(std::vector<Color32>(6, Color32{255, 0, 0, 255}));
  const auto png = source.EncodeToPNG();
  const auto jpg = source.EncodeToJPG();
  struct Case {
    const char* name;
    std::optional<std::string> file;  // none: the page's Cancel
    bool decoded;
  };
  // An empty file and a cancel are different cases: the empty string is still posted as a file,
  // while nullopt sends an answer without one.
  const std::vector<Case> cases = {
      {"png", std::string(png.begin(), png.end()), true},
      {"jpeg", std::string(jpg.begin(), jpg.end()), true},
      {"text file", std::string("hello, not a picture"), false},
      {"empty file", std::string(), false},
      {"cancelled", std::nullopt, false},
  };
  std::vector<std::string> warnings;
  // The sink writes to a local vector, so the previous one is kept and put back at the end.
  const auto previous = WarningSink::Set([&](const std::string& text) { warnings.push_back(text); });

  WebFrontEnd web;
  web.Start();
  {
    OpenPage page(web);
    // Waits until the stream is open, so the first question cannot be asked before there is a page
    // to receive it.
    ASSERT_TRUE(page.WaitFor("reset").is_boolean());
    ASSERT_TRUE(web.Connected());
    httplib::Client client("127.0.0.1", web.Port());
    std::int64_t lastId = 0;
    for (const auto& item : cases) {
      SCOPED_TRACE(item.name);
      warnings.clear();
      // Returns a task at once; the test itself plays the page and supplies the answer below.
      auto picked = web.PickImage();
      const auto asked = page.WaitFor("ask", lastId);  // each pick is a new question
      ASSERT_TRUE(asked.is_object());
      EXPECT_EQ(asked["kind"], "image");
      const auto id = asked["id"].get<std::int64_t>();
      lastId = id;
      if (item.file) {
        auto posted = client.Post("/file?token=" + web.Token() + "&id=" + std::to_string(id), *item.file,
                                  "application/octet-stream");
        ASSERT_TRUE(posted);
        EXPECT_EQ(posted->status, 204);
      } else {
        // An answer with an id but no value means that the user cancelled.
        client.Post("/input?token=" + web.Token(), nlohmann::json{{"type", "answer"}, {"id", id}}.dump(),
                    "application/json");
      }
      web.BeforeFrame();
      driver.Step();  // the pick resumes on the main thread
      ASSERT_TRUE(picked.IsCompleted());
      const auto picture = picked.Result();
      EXPECT_EQ(picture != nullptr, item.decoded);
      if (picture) {
        EXPECT_EQ(picture->Width(), 3);
        EXPECT_EQ(picture->Height(), 2);
        // JPEG is lossy, so red is only expected to be close to 255.
        EXPECT_GT(picture->GetPixel(0, 0).r, 200);
        EXPECT_TRUE(warnings.empty());
      } else if (item.file) {
        // Contains leaves room for further warnings from the decoder itself.
        EXPECT_THAT(warnings, ::testing::Contains("The chosen file is no PNG or JPEG picture; the pick is cancelled."));
      } else {
        EXPECT_TRUE(warnings.empty());
      }
    }
    // A file needs the token and a question's number.
    EXPECT_EQ(client.Post("/file?id=1", "x", "application/octet-stream")->status, 403);
    // The token is accepted here, so the request gets as far as the id, which is no number.
    EXPECT_EQ(client.Post("/file?token=" + web.Token() + "&id=x", "x", "application/octet-stream")->status, 400);
    web.Stop();
  }
  WarningSink::Set(previous);
}

}  // namespace
}  // namespace WebTests
