#include "Platform/Web/SceneSnapshot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Engine/UI/Canvas.h"
#include "Platform/Engine/UI/CanvasGroup.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/InputField.h"
#include "Platform/Engine/UI/RawImage.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "Platform/Engine/UI/Text.h"

namespace Platform {

namespace {

float Clean(float v) { return std::isfinite(v) ? v : 0.0f; }

double Round(float v) { return std::isfinite(v) ? std::round(static_cast<double>(v) * 100) / 100 : 0.0; }

std::string Css(Color c) {
  auto channel = [](float v) { return static_cast<int>(std::lround(std::clamp(Clean(v), 0.0f, 1.0f) * 255)); };
  char text[48];
  std::snprintf(text, sizeof text, "rgba(%d,%d,%d,%g)", channel(c.R), channel(c.G), channel(c.B),
                Round(std::clamp(Clean(c.A), 0.0f, 1.0f)));
  return text;
}

}  // namespace

std::string SceneSnapshot::IdOf(const std::shared_ptr<Component>& component) {
  for (auto it = ids_.begin(); it != ids_.end();) it = it->second.component.expired() ? ids_.erase(it) : std::next(it);
  auto& entry = ids_[component.get()];
  if (entry.id.empty() || entry.component.lock() != component) {
    entry.component = component;
    entry.id = "e" + std::to_string(++next_);
  }
  return entry.id;
}

nlohmann::json SceneSnapshot::Take() {
  nlohmann::json elements = nlohmann::json::object();
  struct Root {
    std::shared_ptr<GameObject> object;
    int order;
  };
  std::vector<Root> roots;
  // Root canvases, in scene order.
  auto sceneRoots = SceneManager::RootsInSearchOrder();
  std::vector<std::shared_ptr<GameObject>> pending(sceneRoots.rbegin(), sceneRoots.rend());
  while (!pending.empty()) {
    auto object = pending.back();
    pending.pop_back();
    if (!object->ActiveSelf()) continue;
    if (auto canvas = object->GetComponent<Canvas>(); canvas && canvas->Enabled() && canvas->IsRootCanvas()) {
      roots.push_back({object, canvas->SortingOrder()});
      continue;
    }
    for (auto it = object->Children().rbegin(); it != object->Children().rend(); ++it) pending.push_back(*it);
  }
  std::stable_sort(roots.begin(), roots.end(), [](const Root& a, const Root& b) { return a.order < b.order; });

  int z = 0;
  auto visit = [&](auto& self, const std::shared_ptr<GameObject>& object, float alpha) -> void {
    if (!object->ActiveSelf()) return;
    if (auto group = object->GetComponent<CanvasGroup>(); group && group->Enabled())
      alpha = group->IgnoreParentGroups() ? group->Alpha() : alpha * group->Alpha();
    auto rect = object->GetComponent<RectTransform>();
    if (rect) {
      Rect screen = rect->ScreenRect();
      std::optional<Rect> clip = rect->ScreenClipRect();
      auto base = [&](const char* kind) {
        nlohmann::json e;
        e["k"] = kind;
        e["x"] = Round(screen.X);
        e["y"] = Round(screen.Y);
        e["w"] = Round(screen.Width);
        e["h"] = Round(screen.Height);
        e["z"] = ++z;
        e["a"] = Round(alpha);
        e["clip"] =
            clip ? nlohmann::json::array({Round(clip->X), Round(clip->Y), Round(clip->Width), Round(clip->Height)})
                 : nlohmann::json();
        return e;
      };
      float scale = screen.Width > 0 && rect->CanvasRect().Width > 0 ? screen.Width / rect->CanvasRect().Width : 1;
      auto field = object->GetComponent<InputField>();
      // The field draws its own value, so the text showing it is left out.
      auto owner = field;
      if (!owner && object->Parent()) owner = object->Parent()->GetComponent<InputField>();
      for (const auto& component : object->Components()) {
        if (!component->Enabled()) continue;
        if (auto text = std::dynamic_pointer_cast<Text>(component)) {
          if (owner && owner->TextComponent() == text) continue;
          auto e = base("text");
          std::string lines;
          for (const auto& line : text->Measure(rect->Width()).Lines) lines += (lines.empty() ? "" : "\n") + line.Text;
          e["t"] = lines;
          e["fs"] = Round(text->FontSize() * scale);
          e["lh"] = Round(TextLayout::LineHeight(text->FontSize()) * text->LineSpacing() * scale);
          e["c"] = Css(text->GetColor());
          elements[IdOf(component)] = std::move(e);
        } else if (std::dynamic_pointer_cast<Image>(component) || std::dynamic_pointer_cast<RawImage>(component)) {
          auto e = base("box");
          e["c"] = Css(std::static_pointer_cast<Graphic>(component)->GetColor());
          elements[IdOf(component)] = std::move(e);
        } else if (component == field) {
          auto e = base("input");
          e["v"] = field->Text();
          e["f"] = field->IsFocused();
          e["pw"] = field->GetInputType() == InputType::Password;
          const auto& shown = field->TextComponent();
          e["fs"] = Round((shown ? shown->FontSize() : 36) * scale);
          elements[IdOf(component)] = std::move(e);
        }
      }
    }
    for (const auto& child : object->Children()) self(self, child, alpha);
  };
  for (const auto& root : roots) visit(visit, root.object, 1.0f);
  return elements;
}

nlohmann::json SceneSnapshot::Diff(const nlohmann::json& before, const nlohmann::json& after) {
  nlohmann::json changes = nlohmann::json::object();
  for (const auto& [id, element] : after.items()) {
    auto old = before.find(id);
    if (old == before.end()) {
      changes[id] = element;
      continue;
    }
    nlohmann::json changed = nlohmann::json::object();
    for (const auto& [key, value] : element.items()) {
      auto was = old->find(key);
      if (was == old->end() || *was != value) changed[key] = value;
    }
    if (!changed.empty()) changes[id] = std::move(changed);
  }
  for (const auto& [id, element] : before.items())
    if (!after.contains(id)) changes[id] = nullptr;
  return changes;
}

}  // namespace Platform
