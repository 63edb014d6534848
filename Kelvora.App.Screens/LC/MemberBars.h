// MemberBars: an openable bar of member tiles filled on its first opening: the cards of the
// given member-role ids searched, filtered (visible rows, one per member, ordered) and shown as
// copies of a member tile template in the bar's ViewWindow, each given its click route.
//
//   tokens.push_back(FillOnFirstOpen(membersBar, memberIcon, ids, [](const TilePtr& tile) {
//     tile->AddOnClick(&MemberIconScript::LoadManage);
//   }));
//
// A bar never opened never searches. The walk over the results stops when the bar is gone;
// failures of the search reach the unhandled-failure sink.
// Thread rule: main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/OpenableBarScript.h"
#include "Kelvora.App/UI/PersonIcons/MemberIconScript.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Vector.h"

namespace Kelvora::App::Screens::LC {

using MemberTile = std::shared_ptr<UI::PersonIcons::MemberIconScript>;

// The subscription that fills the bar; it holds the template and the bar weakly.
[[nodiscard]] Platform::Subscription FillOnFirstOpen(const std::shared_ptr<UI::OpenableBarScript>& bar,
                                                     const MemberTile& tileTemplate, std::vector<std::int64_t> ids,
                                                     std::function<void(const MemberTile&)> route);

}  // namespace Kelvora::App::Screens::LC

namespace Kelvora::App::Screens::LC {

// Scene parts: a column that stacks bars (a vertical layout) under parent, and a bar in it
// labelled `label` with its count text ("<countName>", "0") at the bar's right.
[[nodiscard]] std::shared_ptr<Platform::GameObject> BuildBarColumn(const std::string& name,
                                                                   const std::shared_ptr<Platform::GameObject>& parent,
                                                                   Platform::Vector2 anchorMin, Platform::Vector2 anchorMax);
struct CountedBar {
  std::shared_ptr<UI::OpenableBarScript> bar;
  std::shared_ptr<UI::KVText> count;
};
[[nodiscard]] CountedBar BuildCountedBar(const std::string& name, const std::shared_ptr<Platform::GameObject>& column,
                                         const std::string& label, const std::string& countName);

}  // namespace Kelvora::App::Screens::LC
