/*
 * Builds the object tree of a video player and hands its parts to the script that runs it. The
 * parts are gathered in a Fields value while the tree grows, and the script is added last, on the
 * root, when they are all there. Under the root, one "UI" object holds the picture, the loading
 * display and the control bar.
 */
#include "Kelvora.App/UI/VideoPlayerTree.h"

#include <string>

#include "Kelvora.App/UI/AnchoredChild.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/CanvasGroup.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/RawImage.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "Platform/Engine/UI/Slider.h"
#include "Platform/Engine/UI/VideoPlayer.h"

namespace Kelvora::App::UI {

using Platform::GameObject;
using Platform::RectTransform;
using Platform::Vector2;

namespace {

// Anchors from corner to corner make the child follow its parent's full area.
std::shared_ptr<GameObject> Stretched(const std::string& name, const std::shared_ptr<GameObject>& parent) {
  return AnchoredChild(name, parent, {0, 0}, {1, 1});
}

// A button between the anchors with an image "Symbol" filling it; answers the symbol.
std::shared_ptr<Platform::Image> SymbolButton(const std::string& name, const std::shared_ptr<GameObject>& bar,
                                              Vector2 anchorMin, Vector2 anchorMax) {
  auto button = AnchoredChild(name, bar, anchorMin, anchorMax);
  button->AddComponent<Platform::Button>();
  // The caller gets the symbol's image, whose sprite can be changed; the button is on the image's
  // parent object.
  return Stretched("Symbol", button)->AddComponent<Platform::Image>();
}

}  // namespace

std::shared_ptr<VideoPlayerUIScript> BuildVideoPlayerTree(const std::shared_ptr<GameObject>& parent,
                                                          std::shared_ptr<Platform::Sprite> pauseSprite) {
  auto video = Stretched("Video", parent);
  auto ui = Stretched("UI", video);
  VideoPlayerUIScript::Fields fields;
  fields.uiRect = ui->GetComponent<RectTransform>();

  // The player is made before the loading display and the bar, so that, as later siblings, those
  // two are drawn over the picture.
  auto player = Stretched("Player", ui);
  fields.player = player->AddComponent<Platform::VideoPlayer>();
  player->AddComponent<Platform::RawImage>();
  player->AddComponent<Platform::Button>();

  fields.loadingDisplay = AnchoredChild("Loading", ui, {0.4f, 0.4f}, {0.6f, 0.6f});
  fields.loadingDisplay->AddComponent<Platform::Image>();

  // The bar along the bottom: play, current time, progress, total time, full screen.
  auto bar = AnchoredChild("Bar", ui, {0, 0}, {1, 0.15f});
  // A canvas group lets the bar and everything in it be faded or blocked as one.
  fields.uiBar = bar->AddComponent<Platform::CanvasGroup>();
  fields.playButtonSymbol = SymbolButton("Play", bar, {0, 0}, {0.1f, 1});
  fields.fullscreenButtonSymbol = SymbolButton("Fullscreen", bar, {0.9f, 0}, {1, 1});
  // The five parts fill the bar edge to edge: at a width of 1000 units, play takes 100, current
  // time 150, progress 500, total time 150 and full screen 100.
  fields.progressBar = AnchoredChild("Progress", bar, {0.25f, 0}, {0.75f, 1})->AddComponent<Platform::Slider>();
  fields.currentTimeText = AnchoredChild("CurrentTime", bar, {0.1f, 0}, {0.25f, 1})->AddComponent<KVText>();
  fields.totalTimeText = AnchoredChild("TotalTime", bar, {0.75f, 0}, {0.9f, 1})->AddComponent<KVText>();
  fields.currentTimeText->SetText("00:00");
  fields.totalTimeText->SetText("00:00");
  fields.pauseSprite = std::move(pauseSprite);

  return video->AddComponent<VideoPlayerUIScript>(std::move(fields));
}

}  // namespace Kelvora::App::UI
