// Text: a UI graphic that shows a text, optionally with rich-text tags ("<b>bold</b>",
// "<i>…</i>", "<size=600%><sprite=\"1/Spheres/3.png\" index=0></size>").
//
//   auto label = go->AddComponent<Text>();
//   label->SetText("<b>Name</b> and more");
//   label->GetParsedText();                 // "Name and more" (rich text on)
//   label->SetPreferredHeight(120);         // tests and renderers set the measured height
//
// The source text is stored as given; with rich text on, the rendered characters are the text
// without its tags. Without a renderer, the preferred height is the number of lines times the
// font size times 1.2 until a measured value is set.
// Thread rule: main thread only. Ownership: a component of its object.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/UI/ControlEvent.h"
#include "Platform/Engine/UI/Graphic.h"

namespace Platform {

class Text : public Graphic {
 public:
  Text() = default;

  [[nodiscard]] const std::string& GetText() const noexcept { return text_; }
  // Raises TextChanged when the text differs.
  void SetText(std::string text);
  [[nodiscard]] bool RichText() const noexcept { return richText_; }
  void SetRichText(bool value) noexcept { richText_ = value; }
  // The rendered characters: the text without its tags when rich text is on.
  [[nodiscard]] std::string GetParsedText() const;
  [[nodiscard]] float FontSize() const noexcept { return fontSize_; }
  void SetFontSize(float size) noexcept { fontSize_ = size; }

  [[nodiscard]] float PreferredHeight() const;
  // A measured height; nullopt returns to the estimate.
  void SetPreferredHeight(std::optional<float> height) noexcept { preferredHeight_ = height; }

  // Asks for the text to be measured and drawn again (after the images it names were loaded).
  void MarkChanged() noexcept { ++changeCount_; }
  [[nodiscard]] int ChangeCount() const noexcept { return changeCount_; }

  // (new text)
  [[nodiscard]] Event<const std::string&>& TextChanged() noexcept { return textChanged_; }

  [[nodiscard]] std::shared_ptr<Component> Clone() const override { return CopyOf<Text>(*this); }

  // The text without rich-text tags: every "<...>" whose inside starts with a letter, "/" or "#"
  // and holds no further "<".
  [[nodiscard]] static std::string StripTags(std::string_view text);

 private:
  std::string text_;
  bool richText_ = true;
  float fontSize_ = 36;
  std::optional<float> preferredHeight_;
  int changeCount_ = 0;
  ControlEvent<const std::string&> textChanged_;
};

}  // namespace Platform
