// SceneSnapshot: what the page draws, as plain properties per element: every active graphic
// and input field of the root canvases, in drawing order (canvases by sort order, then the
// hierarchy), at its screen rectangle, with the canvas groups' alpha and the scroll views'
// clipping. Diff gives what changed between two snapshots, so a frame that changed nothing
// sends nothing.
//
//   SceneSnapshot snapshot;
//   nlohmann::json next = snapshot.Take();               // {"e3": {"k": "text", "x": ..}, ...}
//   nlohmann::json changes = SceneSnapshot::Diff(last, next);   // removed ids map to null
//
// Element kinds ("k"): "box" (image and raw image: colour "c"; with a picture, its texture
// "tex" as "id.version" and, for a sprite, the part of it shown "uv" [left, top, right, bottom]
// as fractions from the top left), "text" (the engine's own lines "t" joined by "\n", font size
// "fs", line height "lh", colour "c", the font style of the whole text "fst" ("Normal", "Bold",
// "Italic", "BoldItalic"); a rich text with styles also has "r": per line, runs
// [text, bold, italic, size, colour or null, picture or null]; an inline picture is a run of
// its own whose text is TextLayout::SpriteCharacter and whose picture is its texture's
// "id.version", "" while none is registered), "input" (value "v", focused "f", password "pw",
// "kb" while it asks for the on-screen keyboard, selection "sel" [anchor, focus], and runs "r"
// as a text's while a rich-text field is not being edited, else null), "dropdown" (option
// texts "o", chosen "v", "open" while its list shows). Every element has x, y, w, h (screen pixels), z (drawing
// order), a (alpha), and clip [x, y, w, h] or null.
// Thread rule: Take and Find on the main thread; Diff anywhere. Ownership: keeps the ids it
// gave out and, until the next Take, the textures the last one showed.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

namespace Platform {

class Component;
class Texture;

class SceneSnapshot final {
 public:
  [[nodiscard]] nlohmann::json Take();
  [[nodiscard]] static nlohmann::json Diff(const nlohmann::json& before, const nlohmann::json& after);

  // The pictures the last Take showed, by their "id.version".
  [[nodiscard]] const std::vector<std::pair<std::string, std::shared_ptr<Texture>>>& Textures() const noexcept {
    return textures_;
  }
  // The component an element id stands for (null when it is gone).
  [[nodiscard]] std::shared_ptr<Component> Find(const std::string& id) const;

 private:
  [[nodiscard]] std::string IdOf(const std::shared_ptr<void>& object, char prefix);
  [[nodiscard]] std::string TextureKey(const std::shared_ptr<Texture>& texture);

  struct Entry {
    std::weak_ptr<void> object;
    std::string id;
  };
  std::vector<std::pair<std::string, std::shared_ptr<Texture>>> textures_;
  std::unordered_map<const void*, Entry> ids_;
  long next_ = 0;
};

}  // namespace Platform
