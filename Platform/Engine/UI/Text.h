// Text: a UI graphic that shows a text, optionally with rich-text tags ("<b>bold</b>",
// "<i>…</i>", "<size=600%><sprite=\"1/Spheres/3.png\" index=0></size>").
//
//   auto label = go->AddComponent<Text>();
//   label->SetText("<b>Name</b> and more");
//   label->GetParsedText();                 // "Name and more" (rich text on)
//   label->PreferredHeight();               // measured at the rectangle's width
//   label->SetPreferredHeight(120);         // a fixed height instead of the measured one
//
// The source text is stored as given; with rich text on, the rendered characters are the text
// without its tags. Preferred sizes are measured with TextLayout: the width of the longest line
// unwrapped, and the height of the text wrapped at its rectangle's width (unwrapped without a
// rectangle). Changing the text or a setting marks the layout.
// With the overflow mode Truncate, the lines that do not fit the rectangle's height are not
// shown (VisibleLines); IsTruncated tells whether any were cut.
// The font style (SetFontStyle) is the face of the whole text, measured and drawn as such, with
// no tags in the text; rich-text tags style parts of it on top.
// Characters() lists the rendered characters with where each stands in the source (UTF-16
// units) and its bold and italic flags (the font style's included); an inline picture
// ("<sprite…>") is one character.
// Thread rule: main thread only. Ownership: a component of its object.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Core/EnumNames.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/UI/ControlEvent.h"
#include "Platform/Engine/UI/Graphic.h"
#include "Platform/Engine/UI/Layout.h"
#include "Platform/Engine/UI/TextLayout.h"

namespace Platform {

// What a text does with lines below its rectangle: draw them anyway, or leave them out.
enum class TextOverflow { Overflow, Truncate };
PLATFORM_ENUM_NAMES(TextOverflow, Overflow, Truncate)

// One rendered character of a text: its place in the source text (UTF-16 units; a character
// outside the basic plane takes 2), and the style it is drawn in.
struct RenderedCharacter {
  int StringIndex = 0;
  int StringLength = 1;
  bool Bold = false;
  bool Italic = false;
  bool Sprite = false;  // an inline picture: its whole tag is the character
  friend bool operator==(const RenderedCharacter&, const RenderedCharacter&) = default;
};

class Text : public Graphic {
 public:
  Text() = default;

  [[nodiscard]] const std::string& GetText() const noexcept { return text_; }
  // Raises TextChanged when the text differs.
  void SetText(std::string text);
  [[nodiscard]] bool RichText() const noexcept { return richText_; }
  void SetRichText(bool value) { SetLayoutValue(*this, richText_, value); }
  // The rendered characters: the text without its tags when rich text is on.
  [[nodiscard]] std::string GetParsedText() const;
  [[nodiscard]] float FontSize() const noexcept { return fontSize_; }
  void SetFontSize(float size) { SetLayoutValue(*this, fontSize_, size); }
  // The face of the whole text (tags style parts of it on top).
  [[nodiscard]] Platform::FontStyle GetFontStyle() const noexcept { return fontStyle_; }
  void SetFontStyle(Platform::FontStyle style) { SetLayoutValue(*this, fontStyle_, style); }
  // A multiple of the font's line height.
  [[nodiscard]] float LineSpacing() const noexcept { return lineSpacing_; }
  void SetLineSpacing(float spacing) { SetLayoutValue(*this, lineSpacing_, spacing); }

  [[nodiscard]] TextOverflow Overflow() const noexcept { return overflow_; }
  void SetOverflow(TextOverflow mode) { SetLayoutValue(*this, overflow_, mode); }
  // The lines drawn: measured at the rectangle's width, and with Truncate only the whole lines
  // that fit its height (all of them without a rectangle).
  [[nodiscard]] std::vector<TextLine> VisibleLines() const;
  // Truncate is on and some line did not fit the rectangle.
  [[nodiscard]] bool IsTruncated() const;

  [[nodiscard]] float PreferredHeight() const;
  // A fixed preferred height; nullopt returns to the measured one.
  void SetPreferredHeight(std::optional<float> height) { SetLayoutValue(*this, preferredHeight_, height); }
  [[nodiscard]] std::optional<float> FixedPreferredHeight() const noexcept { return preferredHeight_; }
  [[nodiscard]] float PreferredWidth() const;
  // The text laid out in lines no wider than width (kept until the text or a setting changes).
  [[nodiscard]] const TextMeasurement& Measure(float width) const;
  [[nodiscard]] TextStyle Style() const noexcept { return {fontSize_, lineSpacing_, richText_, fontStyle_}; }

  // Asks for the text to be measured and drawn again (after the images it names were loaded).
  void MarkChanged() {
    ++changeCount_;
    measured_.clear();
    Layout::MarkDirty(*this);
  }
  [[nodiscard]] int ChangeCount() const noexcept { return changeCount_; }

  // (new text)
  [[nodiscard]] Event<const std::string&>& TextChanged() noexcept { return textChanged_; }

  [[nodiscard]] std::shared_ptr<Component> Clone() const override { return CopyOf<Text>(*this); }

  // The text without rich-text tags, read as RichText.h reads them: a literal span gives its
  // bytes as they stand.
  [[nodiscard]] static std::string StripTags(std::string_view text);
  // The rendered characters of text: with richText, tags are not characters but set the styles
  // (RichTextStyle: "<b>", "<i>" and their closings), a "<sprite…>" tag is one picture and a
  // literal span's bytes are characters as typed; without, every code point is a character in
  // the regular style.
  [[nodiscard]] static std::vector<RenderedCharacter> RenderedCharacters(std::string_view text, bool richText);
  [[nodiscard]] std::vector<RenderedCharacter> Characters() const;

 private:
  std::string text_;
  bool richText_ = true;
  float fontSize_ = 36;
  float lineSpacing_ = 1;
  Platform::FontStyle fontStyle_ = Platform::FontStyle::Normal;
  TextOverflow overflow_ = TextOverflow::Overflow;
  std::optional<float> preferredHeight_;
  int changeCount_ = 0;
  // The last measurements: the unwrapped one first, then the last wrapped one.
  struct Measured {
    std::string text;
    TextStyle style;
    float width = 0;
    TextMeasurement result;
    bool valid = false;
  };
  mutable std::vector<Measured> measured_;
  ControlEvent<const std::string&> textChanged_;
};

}  // namespace Platform
