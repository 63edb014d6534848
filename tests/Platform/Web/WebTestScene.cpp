// The scene the browser tests drive: a status line, a Save button, two pictures (a raw image
// and a part of a texture as a sprite), a Name field, a list of 20 rows in a scroll view, a
// rich text, a toggle, a slider and a dropdown, on a 480 x 800 screen, served by the web front
// end, behaving like a phone (the field asks for the on-screen keyboard). It prints "RECTS
// {json}" (screen rectangles) and "ADDRESS url", then one line per event the engine saw
// ("CLICK n", "END_EDIT text", "SCROLL y", "BACK", "TOGGLE on", "SLIDER value", "DROPDOWN
// index"), and runs until its standard input closes.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Async/Async.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Canvas.h"
#include "Platform/Engine/UI/ContentSizeFitter.h"
#include "Platform/Engine/UI/Dropdown.h"
#include "Platform/Engine/UI/GraphicRaycaster.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/InputField.h"
#include "Platform/Engine/UI/LayoutElement.h"
#include "Platform/Engine/UI/LayoutGroup.h"
#include "Platform/Engine/UI/OnScreenKeyboard.h"
#include "Platform/Engine/UI/RawImage.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "Platform/Engine/UI/ScrollRect.h"
#include "Platform/Engine/UI/Slider.h"
#include "Platform/Engine/UI/Text.h"
#include "Platform/Engine/UI/Toggle.h"
#include "Platform/Services/Fakes/FakeDisplay.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Web/WebFrontEnd.h"
#include "tests/Platform/Web/ScenePage.h"

namespace {

using namespace Platform;
using Testing::Json;
using Testing::Say;

// The pivot is always the top left corner, so position places that corner relative to the anchors,
// with y upwards. Equal anchors make size the real size; spread anchors make it an addition to the
// parent's size, so negative values shrink.
std::shared_ptr<RectTransform> Place(const std::string& name, const std::shared_ptr<GameObject>& parent, Vector2 min,
                                     Vector2 max, Vector2 position, Vector2 size) {
  auto rect = GameObject::Create(name, parent)->AddComponent<RectTransform>();
  rect->SetAnchorMin(min);
  rect->SetAnchorMax(max);
  rect->SetPivot({0, 1});
  rect->SetAnchoredPosition(position);
  rect->SetSizeDelta(size);
  return rect;
}
std::shared_ptr<RectTransform> TopLeft(const std::string& name, const std::shared_ptr<GameObject>& parent,
                                       Vector2 position, Vector2 size) {
  // Callers give y as a distance down from the parent's top: {40, 100} becomes (40, -100).
  return Place(name, parent, {0, 1}, {0, 1}, {position.X, -position.Y}, size);
}
std::shared_ptr<RectTransform> Fill(const std::string& name, const std::shared_ptr<GameObject>& parent) {
  return Place(name, parent, {0, 0}, {1, 1}, {0, 0}, {0, 0});
}

// Escape (the back key) shows on the status line.
class BackKey final : public Component {
 public:
  // Has to be set right after the component is added, because Update uses it without a null check.
  std::shared_ptr<Text> status;

 protected:
  void Update() override {
    if (!Input::GetKeyDown(KeyCode::Escape)) return;
    status->SetText("Back pressed");
    Say("BACK");
  }
};

// Asks the open page and prints the answer ("none" for a dismissal).
Task<> AskAndSay(WebFrontEnd& web, nlohmann::json question, std::string prefix) {
  // The question and prefix are parameters by value, so they live in the coroutine while it waits
  // for the page. The front end is only a reference and must outlive every open question.
  const auto answer = co_await web.Ask(question);
  Say(prefix + " " + answer.value_or("none"));
}

// A button that asks the page when clicked.
void AskButton(const std::string& name, const std::shared_ptr<GameObject>& canvas, Vector2 at, WebFrontEnd& web,
               nlohmann::json question, std::string prefix) {
  auto rect = TopLeft(name, canvas, at, {160, 40});
  // Gives the button an area that the pointer can hit.
  rect->Owner()->AddComponent<Image>()->SetColor({0.8f, 0.6f, 0.9f, 1});
  auto button = rect->Owner()->AddComponent<Button>();
  // Static, because a local subscription would end with this function and the button would stop
  // answering; all calls share the one list.
  static std::vector<Subscription> clicks;
  // The question and prefix are copied into the handler, as the parameters are gone by the time of
  // a click. The handler cannot wait for an answer, so the task is started and let go.
  clicks.push_back(button->OnClick().Subscribe(
      [&web, question, prefix] { Forget(AskAndSay(web, question, prefix)); }));
}

}  // namespace

int main() {
  auto& engine = Engine::Instance();  // records this thread as the main thread
  Log::SetEcho(false);
  OnScreenKeyboard::SetSupported(true);
  auto display = std::make_shared<FakeDisplay>();
  // All positions below are chosen for this size and need to fit within 480 by 800.
  display->SetSize(480, 800);
  ServiceLocator::SetDisplay(display);

  auto canvas = GameObject::Create("Canvas");
  canvas->AddComponent<RectTransform>();
  canvas->AddComponent<Canvas>();
  canvas->AddComponent<GraphicRaycaster>();

  auto status = TopLeft("Status", canvas, {20, 20}, {440, 50})->Owner()->AddComponent<Text>();
  status->SetFontSize(28);
  status->SetColor({0, 0, 0, 1});
  status->SetText("Ready");

  auto save = TopLeft("Save", canvas, {40, 100}, {200, 80});
  save->Owner()->AddComponent<Image>()->SetColor({1, 0, 0, 1});
  auto button = save->Owner()->AddComponent<Button>();
  auto label = Fill("Label", save->Owner());
  auto labelText = label->Owner()->AddComponent<Text>();
  labelText->SetFontSize(40);
  labelText->SetText("Save");
  // Captured by reference in the click handler; it lives in main and so outlasts the serving loop.
  int clicks = 0;
  // Like the other subscriptions in main, kept in a named variable so that it lasts until the
  // program ends.
  auto clicked = button->OnClick().Subscribe([&] {
    // Counted up before use, so the first click shows 1 here and in the printed line.
    status->SetText("Clicked " + std::to_string(++clicks));
    Say("CLICK " + std::to_string(clicks));
  });

  // A raw image: green over blue (texture rows count from the bottom).
  auto picture = TopLeft("Picture", canvas, {260, 100}, {80, 80});
  auto pictureTexture = std::make_shared<Texture>(2, 2);
  pictureTexture->SetPixels32({{0, 0, 255, 255}, {0, 0, 255, 255}, {0, 255, 0, 255}, {0, 255, 0, 255}});
  picture->Owner()->AddComponent<RawImage>()->SetTexture(pictureTexture);
  // A sprite over the third of four colours: cyan.
  auto icon = TopLeft("Icon", canvas, {360, 100}, {80, 80});
  auto strip = std::make_shared<Texture>(4, 1);
  strip->SetPixels32({{255, 0, 0, 255}, {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}});
  icon->Owner()->AddComponent<Image>()->SetSprite(Sprite::Create(strip, {2, 0, 1, 1}));

  auto name = TopLeft("Name", canvas, {40, 220}, {400, 60});
  name->Owner()->AddComponent<Image>()->SetColor({0.9f, 0.9f, 0.9f, 1});
  auto field = name->Owner()->AddComponent<InputField>();
  auto fieldText = Fill("Text", name->Owner())->Owner()->AddComponent<Text>();
  fieldText->SetFontSize(30);
  fieldText->SetColor({0, 0, 0, 1});
  field->SetTextComponent(fieldText);
  field->SetCharacterLimit(12);
  auto ended = field->EndEditEvent().Subscribe([&](const std::string& text) {
    status->SetText("Name: " + text);
    Say("END_EDIT " + text);
  });

  auto list = TopLeft("List", canvas, {40, 320}, {400, 300});
  list->Owner()->AddComponent<Image>()->SetColor({0.8f, 0.9f, 1, 1});
  auto viewport = Fill("Viewport", list->Owner());
  // Hangs from the viewport's top edge over its full width and starts with no height; the size
  // fitter below gives it one.
  auto content = Place("Content", viewport->Owner(), {0, 1}, {1, 1}, {0, 0}, {0, 0});
  // Without this the rows could be stretched to fill spare height instead of keeping their 50.
  content->Owner()->AddComponent<VerticalLayoutGroup>()->SetChildForceExpandHeight(false);
  // Twenty rows of 50 make the content 1000 high in a viewport of 300, which leaves 700 to scroll.
  content->Owner()->AddComponent<ContentSizeFitter>()->SetVerticalFit(FitMode::PreferredSize);
  auto scroll = list->Owner()->AddComponent<ScrollRect>();
  scroll->SetContent(content);
  scroll->SetViewport(viewport);
  // Only vertical movement is left, which is why the SCROLL line prints just y.
  scroll->SetHorizontal(false);
  scroll->SetScrollSensitivity(30);
  for (int i = 0; i < 20; ++i) {
    // All rows start at the same place; the layout group stacks them.
    auto row = TopLeft("Row " + std::to_string(i), content->Owner(), {0, 0}, {400, 50});
    row->Owner()->AddComponent<LayoutElement>()->SetPreferredHeight(50);
    auto text = row->Owner()->AddComponent<Text>();
    text->SetFontSize(26);
    text->SetColor({0, 0, 0.5f, 1});
    text->SetText("Row " + std::to_string(i));
  }
  auto scrolled =
      scroll->OnValueChanged().Subscribe([&](Vector2 position) { Say("SCROLL " + std::to_string(position.Y)); });
  canvas->AddComponent<BackKey>()->status = status;

  auto rich = TopLeft("Rich", canvas, {20, 640}, {260, 50})->Owner()->AddComponent<Text>();
  rich->SetFontSize(26);
  rich->SetColor({0, 0, 0, 1});
  rich->SetText("<b>Bold</b> <i>it</i> <color=#00aa00>green</color> <size=150%>big</size>");

  auto toggleRect = TopLeft("Toggle", canvas, {20, 700}, {40, 40});
  toggleRect->Owner()->AddComponent<Image>()->SetColor({0.7f, 0.7f, 0.7f, 1});
  // The anchors span the 40 by 40 toggle, and a size of -16 leaves 24 by 24; the offset of 8 right
  // and 8 down centres it.
  auto check = Place("Check", toggleRect->Owner(), {0, 0}, {1, 1}, {8, -8}, {-16, -16})->Owner()->AddComponent<Image>();
  check->SetColor({0, 0, 0, 1});
  // A press on the check mark should reach the toggle behind it and not stop at the mark.
  check->SetRaycastTarget(false);
  auto toggle = toggleRect->Owner()->AddComponent<Toggle>();
  toggle->SetCheckGraphic(check);
  // Sets the starting state without raising an event, so set-up prints no TOGGLE line.
  toggle->SetIsOnWithoutNotify(false);
  auto toggled =
      toggle->OnValueChanged().Subscribe([&](bool on) { Say(std::string("TOGGLE ") + (on ? "on" : "off")); });

  auto sliderRect = TopLeft("Slider", canvas, {80, 700}, {200, 40});
  sliderRect->Owner()->AddComponent<Image>()->SetColor({0.5f, 0.5f, 0.9f, 1});
  auto slider = sliderRect->Owner()->AddComponent<Slider>();
  // std::to_string prints a float with six decimals, so a value of 0.5 gives "SLIDER 0.500000"; a
  // reader of these lines has to parse a number. The same goes for SCROLL.
  auto slid = slider->OnValueChanged().Subscribe([&](float value) { Say("SLIDER " + std::to_string(value)); });

  auto choiceRect = TopLeft("Choice", canvas, {300, 640}, {160, 40});
  choiceRect->Owner()->AddComponent<Image>()->SetColor({0.9f, 0.9f, 0.7f, 1});
  auto caption = Fill("Caption", choiceRect->Owner())->Owner()->AddComponent<Text>();
  caption->SetFontSize(26);
  caption->SetColor({0, 0, 0, 1});
  // As with the check mark, lets the press through to the dropdown.
  caption->SetRaycastTarget(false);
  auto choice = choiceRect->Owner()->AddComponent<Dropdown>();
  choice->SetCaptionText(caption);
  // Listeners get the index in this order, so choosing "Blue" prints "DROPDOWN 2".
  choice->AddOptions({"Red", "Green", "Blue"});
  choice->RefreshShownValue();
  auto chosen = choice->OnValueChanged().Subscribe([&](int index) { Say("DROPDOWN " + std::to_string(index)); });

  // The device's questions, asked in the page: a yes/no dialog, a date pick and a gallery pick.
  WebFrontEnd web;
  // The buttons keep a reference to web, so it is created before them. It is started only further
  // down, which is early enough since nothing is asked before a click.
  AskButton("Ask", canvas, {300, 700}, web,
            {{"kind", "dialog"}, {"title", "Delete"}, {"text", "Delete this row?"}, {"buttons", {"Yes", "No"}}},
            "ANSWER");
  AskButton("Pick", canvas, {300, 750}, web, {{"kind", "date"}, {"value", "2026-12-25"}}, "PICKED");
  // A gallery pick: prints the picture's size, or "none".
  auto galleryRect = TopLeft("Gallery", canvas, {120, 750}, {160, 40});
  galleryRect->Owner()->AddComponent<Image>()->SetColor({0.6f, 0.9f, 0.6f, 1});
  auto galleryClicked = galleryRect->Owner()->AddComponent<Button>()->OnClick().Subscribe([&web] {
    // The page is passed as a parameter, not captured: the coroutine keeps its parameters, but the
    // captures of this temporary lambda would be gone after the first suspension.
    Forget([](WebFrontEnd& page) -> Task<> {
      // The task is held in a variable so that it lives through the wait.
      const auto asking = page.PickImage();
      const auto picture = co_await asking;
      // A null picture covers a cancelled pick as well as a file that could not be decoded.
      Say(picture ? "GALLERY " + std::to_string(picture->Width()) + "x" + std::to_string(picture->Height())
                  : std::string("GALLERY none"));
    }(web));
  });
  web.Start();
  const double frame = 1.0 / 60;
  // One frame by hand, because the rectangles printed below are only right after a layout.
  engine.Tick(frame);
  // Publishes this first frame, so a page that opens at once finds a finished scene.
  web.AfterFrame();
  // Printed before the address, so a test knows the rectangles by the time it can open the page.
  // The two ask buttons are looked up by name because AskButton returns nothing; their names here
  // must match those given above.
  Say("RECTS " + nlohmann::json{{"save", Json(save->ScreenRect())},
                                {"label", Json(label->ScreenRect())},
                                {"name", Json(name->ScreenRect())},
                                {"list", Json(list->ScreenRect())},
                                {"picture", Json(picture->ScreenRect())},
                                {"icon", Json(icon->ScreenRect())},
                                {"rich", Json(rich->GetComponent<RectTransform>()->ScreenRect())},
                                {"toggle", Json(toggleRect->ScreenRect())},
                                {"slider", Json(sliderRect->ScreenRect())},
                                {"choice", Json(choiceRect->ScreenRect())},
                                {"ask", Json(canvas->FindChild("Ask")->GetComponent<RectTransform>()->ScreenRect())},
                                {"pick", Json(canvas->FindChild("Pick")->GetComponent<RectTransform>()->ScreenRect())},
                                {"gallery", Json(galleryRect->ScreenRect())},
                                {"status", Json(status->GetComponent<RectTransform>()->ScreenRect())}}
                     .dump());
  Say("ADDRESS " + web.Address());

  // Blocks until standard input closes, and has stopped the page by the time it returns.
  Testing::ServeUntilInputCloses(web, engine, frame);
  // Comes after the loop, so no frame can run on an engine that has been reset.
  Engine::Reset();
  return 0;
}
