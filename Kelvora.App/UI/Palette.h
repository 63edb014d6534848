// Palette: the colours the shell's own object trees (the screen header, the popups) draw with,
// chosen so that every text stands out from what it is drawn on (a contrast ratio of at least
// 4.5 to 1).
//
//   panel->AddComponent<Platform::Image>()->SetColor(Palette::Paper);
//   label->SetColor(Palette::Ink);
//
// Thread rule: constants; any thread.
#pragma once

#include "Platform/Engine/UI/Color.h"

namespace Kelvora::App::UI::Palette {

// Dark text, on Paper and on Accent.
inline constexpr Platform::Color Ink{0.1F, 0.12F, 0.16F, 1.0F};
// The opaque card of a popup.
inline constexpr Platform::Color Paper{1.0F, 1.0F, 1.0F, 1.0F};
// Buttons: the app's blue.
inline constexpr Platform::Color Accent{0.24F, 0.71F, 0.89F, 1.0F};
// The dimmed layer over the screen while a popup is open; it takes the taps meant for the screen.
inline constexpr Platform::Color Backdrop{0.0F, 0.0F, 0.0F, 0.45F};

}  // namespace Kelvora::App::UI::Palette
