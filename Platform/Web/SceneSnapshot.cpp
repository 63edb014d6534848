#include "Platform/Web/SceneSnapshot.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Engine/SpriteAsset.h"
#include "Platform/Engine/UI/Canvas.h"
#include "Platform/Engine/UI/CanvasGroup.h"
#include "Platform/Engine/UI/Dropdown.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/InputField.h"
#include "Platform/Engine/UI/RawImage.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "Platform/Engine/UI/RichText.h"
#include "Platform/Engine/UI/Selectable.h"
#include "Platform/Engine/UI/Text.h"
#include "Platform/Media/Texture.h"

namespace Platform {

namespace {

// A nested canvas that draws at its own sorting order rather than with its parent canvas.
bool IsSortedLayer(const GameObject& object) {
  auto canvas = object.GetComponent<Canvas>();
  return canvas && canvas->Enabled() && !canvas->IsRootCanvas() && canvas->OverrideSorting();
}

// The opacity the canvas groups above object give it.
float InheritedAlpha(const GameObject& object) {
  std::vector<std::shared_ptr<CanvasGroup>> groups;
  for (auto parent = object.Parent(); parent; parent = parent->Parent())
    if (auto group = parent->GetComponent<CanvasGroup>(); group && group->Enabled()) {
      groups.push_back(group);
      if (group->IgnoreParentGroups()) break;
    }
  float alpha = 1.0f;
  for (const auto& group : groups) alpha *= group->Alpha();
  return alpha;
}

float Clean(float v) { return std::isfinite(v) ? v : 0.0f; }

double Round(float v) { return std::isfinite(v) ? std::round(static_cast<double>(v) * 100) / 100 : 0.0; }

std::string Css(Color c) {
  auto channel = [](float v) { return static_cast<int>(std::lround(std::clamp(Clean(v), 0.0f, 1.0f) * 255)); };
  char text[48];
  std::snprintf(text, sizeof text, "rgba(%d,%d,%d,%g)", channel(c.R), channel(c.G), channel(c.B),
                Round(std::clamp(Clean(c.A), 0.0f, 1.0f)));
  return text;
}

// The control whose target graphic this is: a selectable on the graphic's object or its parent.
std::shared_ptr<Selectable> ControlOf(const GameObject& object, const Graphic& graphic) {
  for (const GameObject* at = &object; at != nullptr;) {
    for (const auto& component : at->Components())
      if (auto selectable = std::dynamic_pointer_cast<Selectable>(component);
          selectable && selectable->Enabled() && selectable->TargetGraphic().get() == &graphic)
        return selectable;
    const auto parent = at->Parent();
    if (at != &object || !parent) break;
    at = parent.get();
  }
  return nullptr;
}

// A target graphic is drawn in its colour times its control's state colour (so a disabled
// button looks disabled).
Color Tinted(const GameObject& object, const Graphic& graphic, Color color) {
  const auto control = ControlOf(object, graphic);
  if (!control) return color;
  const Color state = control->StateColor();
  const float m = control->Colors().ColorMultiplier;
  return {color.R * state.R * m, color.G * state.G * m, color.B * state.B * m, color.A * state.A * m};
}

double Fraction(float v) { return std::round(std::clamp(static_cast<double>(Clean(v)), 0.0, 1.0) * 10000) / 10000; }

// A "#RGB", "#RRGGBB" or "#RRGGBBAA" colour as CSS, or nothing for anything else.
std::optional<std::string> HexColour(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  if (value.empty() || value[0] != '#') return std::nullopt;
  value.remove_prefix(1);
  if (!std::all_of(value.begin(), value.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
    return std::nullopt;
  auto hex = [&](std::size_t at, std::size_t n) {
    int v = std::stoi(std::string(value.substr(at, n)), nullptr, 16);
    return n == 1 ? v * 17 : v;
  };
  Color c;
  if (value.size() == 3)
    c = {hex(0, 1) / 255.0f, hex(1, 1) / 255.0f, hex(2, 1) / 255.0f, 1};
  else if (value.size() == 6 || value.size() == 8)
    c = {hex(0, 2) / 255.0f, hex(2, 2) / 255.0f, hex(4, 2) / 255.0f, value.size() == 8 ? hex(6, 2) / 255.0f : 1.0f};
  else
    return std::nullopt;
  return Css(c);
}

// The styles of a rich text over the engine's own lines: the source is read tag by tag as the
// text layout reads it (<b>, <i>, <size=N>, <size=N%>, and here <color=#hex> too; every other
// tag is dropped; a literal span's bytes are characters as typed), and its characters are laid
// onto the lines in order. Characters a line break took (the spaces at a wrap) are skipped. An
// inline picture ("<sprite=...>") is the layout's SpriteCharacter on the lines and a run of its
// own whose sixth entry names the picture's texture (picture(name); "" while none is
// registered). Null when nothing is styled.
nlohmann::json StyledLines(const Text& text, const std::string& lines, float scale,
                           const std::function<std::string(const std::string&)>& picture) {
  struct Piece {
    char c;
    bool bold, italic;
    float size;
    std::string colour;  // empty: the text's own
    int sprite = -1;     // the picture this byte belongs to
  };
  std::vector<std::string> pictures;  // the texture keys of the pictures, in order
  std::vector<Piece> pieces;
  RichTextStyle style(text.FontSize());
  std::vector<std::string> colours;
  // The text's own font style underlies every tag.
  const bool baseBold = IsBold(text.GetFontStyle()), baseItalic = IsItalic(text.GetFontStyle());
  bool styled = false;
  auto add = [&](std::string_view bytes, int sprite) {
    for (const char c : bytes)
      pieces.push_back({c, baseBold || style.Bold(), baseItalic || style.Italic(), style.Size(),
                        colours.empty() ? std::string() : colours.back(), sprite});
  };
  const std::string& source = text.GetText();
  for (std::size_t i = 0; i < source.size();) {
    const RichTextPiece piece = ReadRichTextPiece(source, i);
    if (piece.Kind == RichTextPiece::Text) {
      add(piece.Bytes, -1);
      continue;
    }
    styled = true;
    const std::string_view inside = piece.Bytes;
    if (piece.Kind == RichTextPiece::Literal)
      add(inside, -1);
    else if (style.Apply(inside))
      continue;
    else if (inside.size() > 6 && IsTagNamed(inside.substr(0, 6), "color=")) {
      auto colour = HexColour(inside.substr(6));
      colours.push_back(colour ? *colour : (colours.empty() ? std::string() : colours.back()));
    } else if (IsTagNamed(inside, "/color")) {
      if (!colours.empty()) colours.pop_back();
    } else if (IsSpriteTag(inside)) {
      pictures.push_back(picture(std::string(SpriteName(inside))));
      add(TextLayout::SpriteCharacter, static_cast<int>(pictures.size()) - 1);
    }
  }
  if (!styled) return nullptr;
  nlohmann::json out = nlohmann::json::array();
  std::size_t at = 0;
  std::size_t start = 0;
  while (start <= lines.size()) {
    auto stop = lines.find('\n', start);
    if (stop == std::string::npos) stop = lines.size();
    nlohmann::json runs = nlohmann::json::array();
    for (std::size_t k = start; k < stop; ++k) {
      while (at < pieces.size() && pieces[at].c != lines[k]) ++at;
      if (at >= pieces.size()) return nullptr;  // the lines do not come from this text
      const Piece& p = pieces[at++];
      nlohmann::json colour = p.colour.empty() ? nlohmann::json() : nlohmann::json(p.colour);
      const bool continues = at >= 2 && pieces[at - 2].sprite == p.sprite;
      if (!runs.empty() && (p.sprite < 0 || continues)) {
        auto& last = runs.back();
        if (last[1] == p.bold && last[2] == p.italic && last[3] == Round(p.size * scale) && last[4] == colour &&
            last[5].is_null() == (p.sprite < 0)) {
          last[0] = last[0].get<std::string>() + p.c;
          continue;
        }
      }
      nlohmann::json shown = p.sprite < 0 ? nlohmann::json() : nlohmann::json(pictures[static_cast<std::size_t>(p.sprite)]);
      runs.push_back({std::string(1, p.c), p.bold, p.italic, Round(p.size * scale), colour, std::move(shown)});
    }
    out.push_back(std::move(runs));
    start = stop + 1;
  }
  return out;
}

}  // namespace

std::string SceneSnapshot::IdOf(const std::shared_ptr<void>& object, char prefix) {
  auto& entry = ids_[object.get()];
  if (entry.id.empty() || entry.object.lock() != object) {
    entry.object = object;
    entry.id = prefix + std::to_string(++next_);
  }
  return entry.id;
}

std::string SceneSnapshot::TextureKey(const std::shared_ptr<Texture>& texture) {
  std::string key = IdOf(texture, 't') + "." + std::to_string(texture->Version());
  if (std::none_of(textures_.begin(), textures_.end(), [&](const auto& seen) { return seen.first == key; }))
    textures_.emplace_back(key, texture);
  return key;
}

std::shared_ptr<Component> SceneSnapshot::Find(const std::string& id) const {
  for (const auto& [address, entry] : ids_)
    if (entry.id == id && id.starts_with("e")) return std::static_pointer_cast<Component>(entry.object.lock());
  return nullptr;
}

nlohmann::json SceneSnapshot::Take() {
  for (auto it = ids_.begin(); it != ids_.end();) it = it->second.object.expired() ? ids_.erase(it) : std::next(it);
  textures_.clear();
  nlohmann::json elements = nlohmann::json::object();
  struct Root {
    std::shared_ptr<GameObject> object;
    int order;
    float alpha;
  };
  std::vector<Root> roots;
  // Root canvases and nested canvases that override sorting, in scene order: each is drawn as
  // its own layer at its own order, a nested one with the opacity of the groups above it.
  auto sceneRoots = SceneManager::RootsInSearchOrder();
  std::vector<std::shared_ptr<GameObject>> pending(sceneRoots.rbegin(), sceneRoots.rend());
  while (!pending.empty()) {
    auto object = pending.back();
    pending.pop_back();
    if (!object->ActiveSelf()) continue;
    if (auto canvas = object->GetComponent<Canvas>(); canvas && canvas->Enabled()) {
      if (canvas->IsRootCanvas())
        roots.push_back({object, canvas->SortingOrder(), 1.0f});
      else if (canvas->OverrideSorting())
        roots.push_back({object, canvas->SortingOrder(), InheritedAlpha(*object)});
    }
    for (auto it = object->Children().rbegin(); it != object->Children().rend(); ++it) pending.push_back(*it);
  }
  std::stable_sort(roots.begin(), roots.end(), [](const Root& a, const Root& b) { return a.order < b.order; });

  // The texture of the inline picture registered under a name, "" for none.
  auto picture = [this](const std::string& name) -> std::string {
    const auto asset = TextSprites::Find(TextSprites::HashCode(name));
    return asset && asset->SpriteSheet ? TextureKey(asset->SpriteSheet) : std::string();
  };
  int z = 0;
  const GameObject* layer = nullptr;
  auto visit = [&](auto& self, const std::shared_ptr<GameObject>& object, float alpha) -> void {
    if (!object->ActiveSelf()) return;
    if (object.get() != layer && IsSortedLayer(*object)) return;  // drawn as its own layer
    if (auto group = object->GetComponent<CanvasGroup>(); group && group->Enabled())
      alpha = group->IgnoreParentGroups() ? group->Alpha() : alpha * group->Alpha();
    auto rect = object->GetComponent<RectTransform>();
    if (rect) {
      Rect screen = rect->ScreenRect();
      std::optional<Rect> clip = rect->ScreenClipRect();
      const std::string path = object->Path();
      // Whether the object's control takes input now; none on objects without a control.
      nlohmann::json interactable;
      for (const auto& component : object->Components())
        if (auto selectable = std::dynamic_pointer_cast<Selectable>(component); selectable && selectable->Enabled()) {
          interactable = selectable->IsInteractable();
          break;
        }
      auto base = [&](const char* kind) {
        nlohmann::json e;
        e["k"] = kind;
        e["x"] = Round(screen.X);
        e["y"] = Round(screen.Y);
        e["w"] = Round(screen.Width);
        e["h"] = Round(screen.Height);
        e["z"] = ++z;
        e["a"] = Round(alpha);
        e["p"] = path;
        if (!interactable.is_null()) e["i"] = interactable;
        e["clip"] =
            clip ? nlohmann::json::array({Round(clip->X), Round(clip->Y), Round(clip->Width), Round(clip->Height)})
                 : nlohmann::json();
        return e;
      };
      float scale = screen.Width > 0 && rect->CanvasRect().Width > 0 ? screen.Width / rect->CanvasRect().Width : 1;
      auto field = object->GetComponent<InputField>();
      // An editable field draws its own value, so the text showing it (at or below the field,
      // often inside a text viewport) is left out; a read-only field is drawn by that text,
      // wrapped or cut as the text says.
      if (field && field->ReadOnly()) field = nullptr;
      auto owner = object->GetComponentInParent<InputField>();
      if (owner && owner->ReadOnly()) owner = nullptr;
      for (const auto& component : object->Components()) {
        if (!component->Enabled()) continue;
        if (auto text = std::dynamic_pointer_cast<Text>(component)) {
          if (owner && owner->TextComponent() == text) continue;
          auto e = base("text");
          std::string lines;
          for (const auto& line : text->VisibleLines()) lines += (lines.empty() ? "" : "\n") + line.Text;
          e["t"] = lines;
          e["fs"] = Round(text->FontSize() * scale);
          e["lh"] = Round(TextLayout::LineHeight(text->FontSize()) * text->LineSpacing() * scale);
          e["c"] = Css(text->GetColor());
          e["fst"] = ToString(text->GetFontStyle());
          if (text->RichText() && text->GetText().find('<') != std::string::npos)
            if (auto runs = StyledLines(*text, e["t"], scale, picture); !runs.is_null()) e["r"] = std::move(runs);
          elements[IdOf(component, 'e')] = std::move(e);
        } else if (auto image = std::dynamic_pointer_cast<Image>(component)) {
          auto e = base("box");
          e["c"] = Css(Tinted(*object, *image, image->GetColor()));
          if (const auto& sprite = image->GetSprite(); sprite && sprite->GetTexture()) {
            const auto& texture = sprite->GetTexture();
            const auto& r = sprite->GetRect();
            const float tw = static_cast<float>(texture->Width()), th = static_cast<float>(texture->Height());
            e["tex"] = TextureKey(texture);
            // Sprite rectangles count from the lower left; the page counts from the top left.
            if (r.X != 0 || r.Y != 0 || r.Width != tw || r.Height != th)
              e["uv"] = {Fraction(r.X / tw), Fraction(1 - (r.Y + r.Height) / th), Fraction((r.X + r.Width) / tw),
                         Fraction(1 - r.Y / th)};
          }
          elements[IdOf(component, 'e')] = std::move(e);
        } else if (auto raw = std::dynamic_pointer_cast<RawImage>(component)) {
          auto e = base("box");
          e["c"] = Css(Tinted(*object, *raw, raw->GetColor()));
          if (raw->GetTexture()) e["tex"] = TextureKey(raw->GetTexture());
          elements[IdOf(component, 'e')] = std::move(e);
        } else if (auto dropdown = std::dynamic_pointer_cast<Dropdown>(component)) {
          auto e = base("dropdown");
          nlohmann::json options = nlohmann::json::array();
          for (const auto& option : dropdown->Options()) options.push_back(option.Text);
          e["o"] = std::move(options);
          e["v"] = dropdown->Value();
          e["open"] = dropdown->IsExpanded();
          const auto& caption = dropdown->CaptionText();
          e["fs"] = Round((caption ? caption->FontSize() : 36) * scale);
          elements[IdOf(component, 'e')] = std::move(e);
        } else if (component == field) {
          auto e = base("input");
          e["v"] = field->Text();
          e["f"] = field->IsFocused();
          e["sel"] = {field->SelectionAnchor(), field->SelectionFocus()};
          e["pw"] = field->GetInputType() == InputType::Password;
          e["ml"] = field->GetLineType() != LineType::SingleLine;
          const auto& shown = field->TextComponent();
          e["fs"] = Round((shown ? shown->FontSize() : 36) * scale);
          // A rich-text field that is not being edited shows its styled runs, not its tags.
          e["r"] = nullptr;
          if (shown && field->RichText() && !field->IsFocused() && field->GetInputType() != InputType::Password &&
              shown->GetText().find('<') != std::string::npos) {
            std::string lines;
            for (const auto& line : shown->VisibleLines()) lines += (lines.empty() ? "" : "\n") + line.Text;
            e["r"] = StyledLines(*shown, lines, scale, picture);
          }
          e["kb"] = field->Keyboard() != nullptr && field->Keyboard()->Active();
          elements[IdOf(component, 'e')] = std::move(e);
        }
      }
    }
    for (const auto& child : object->Children()) self(self, child, alpha);
  };
  for (const auto& root : roots) {
    layer = root.object.get();
    visit(visit, root.object, root.alpha);
  }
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
