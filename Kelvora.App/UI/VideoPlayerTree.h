// BuildVideoPlayerTree: the object tree of the video player with its VideoPlayerUIScript, used
// by the Main scene and by tests. Under parent (a canvas, or an object below one):
//
//   Video                  VideoPlayerUIScript (the component returned)
//     UI                   uiRect: moves into full screen
//       Player             VideoPlayer, RawImage (the picture), Button (a click plays/pauses)
//       Loading            loadingDisplay
//       Bar                uiBar (CanvasGroup)
//         Play/Symbol      the play button and its symbol
//         Fullscreen/Symbol
//         Progress         progressBar (Slider, 0 to 1)
//         CurrentTime      KVText
//         TotalTime        KVText
//
//   auto video = BuildVideoPlayerTree(canvas, pauseSprite);
//   video->Initialize(Settings::IntroVideoPath(), Settings::VideoX, Settings::VideoY);
//
// The player takes its video source from the ServiceLocator at first use.
// Thread rule: main thread only. Ownership: the tree belongs to parent's scene.
#pragma once

#include <memory>

#include "Kelvora.App/UI/VideoPlayerUIScript.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Media/Sprite.h"

namespace Kelvora::App::UI {

std::shared_ptr<VideoPlayerUIScript> BuildVideoPlayerTree(const std::shared_ptr<Platform::GameObject>& parent,
                                                          std::shared_ptr<Platform::Sprite> pauseSprite = nullptr);

}  // namespace Kelvora::App::UI
