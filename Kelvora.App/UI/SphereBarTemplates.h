// SphereBarTemplates: the object trees of the openable bars and the sphere bars, for screens,
// views and tests. A bar is a row with a background image and button ("Name" text, "OpenImage"
// indicator) whose content, "ViewWindow", is built as its child: the bar's set-up moves it under
// the bar's parent, right after the bar, so a copied bar takes its content along. A sphere bar
// adds "Symbol" (the icon), "Info" (opens the sphere's descriptions) and the "Interested" toggle
// with its graphics "Off" (background) and "On" (check) side by side. A sub-bar's content holds
// "Content" (the member tiles) and "Loading" (the spinner).
//
//   auto templates = BuildSphereBarTemplates(screen);             // hidden, copied per sphere
//   auto main = CloneTemplate(templates.mainBar, accordion);
//   main->Initialize(sphere);
//   auto section = BuildOpenableBar("Contacts", profileContent);   // a plain collapsible section
//
// Thread rule: main thread only. Ownership: the trees belong to their parents.
#pragma once

#include <memory>
#include <string>

#include "Kelvora.App/UI/MainSphereBarScript.h"
#include "Kelvora.App/UI/OpenableBarScript.h"
#include "Kelvora.App/UI/PersonIcons/MemberIconScript.h"
#include "Kelvora.App/UI/SubSphereBarScript.h"
#include "Platform/Engine/GameObject.h"

namespace Kelvora::App::UI {

inline constexpr float kBarHeight = 64;

// A plain bar named `name` under parent, labelled `label`, not set up yet.
std::shared_ptr<OpenableBarScript> BuildOpenableBar(const std::string& name,
                                                    const std::shared_ptr<Platform::GameObject>& parent,
                                                    const std::string& label = "");
// A sub-sphere bar whose tiles are copies of memberTemplate.
std::shared_ptr<SubSphereBarScript> BuildSubSphereBar(
    const std::shared_ptr<Platform::GameObject>& parent,
    std::shared_ptr<PersonIcons::MemberIconScript> memberTemplate);
// A main sphere bar whose sub-bars are copies of subTemplate.
std::shared_ptr<MainSphereBarScript> BuildMainSphereBar(const std::shared_ptr<Platform::GameObject>& parent,
                                                        std::shared_ptr<SubSphereBarScript> subTemplate);

// The templates of one accordion, under a hidden "SphereBarTemplates" object of parent.
struct SphereBarTemplates {
  std::shared_ptr<Platform::GameObject> holder;
  std::shared_ptr<PersonIcons::MemberIconScript> memberIcon;
  std::shared_ptr<SubSphereBarScript> subBar;
  std::shared_ptr<MainSphereBarScript> mainBar;
};
SphereBarTemplates BuildSphereBarTemplates(const std::shared_ptr<Platform::GameObject>& parent);

}  // namespace Kelvora::App::UI
