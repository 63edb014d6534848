#include "Platform/Engine/UI/Text.h"

#include <algorithm>
#include <cctype>

namespace Platform {

void Text::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  textChanged_.Raise(text_);
}

std::string Text::GetParsedText() const { return richText_ ? StripTags(text_) : text_; }

float Text::PreferredHeight() const {
  if (preferredHeight_) return *preferredHeight_;
  std::string shown = GetParsedText();
  auto lines = 1 + std::count(shown.begin(), shown.end(), '\n');
  return static_cast<float>(lines) * fontSize_ * 1.2f;
}

std::string Text::StripTags(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '<' && i + 1 < text.size()) {
      unsigned char first = static_cast<unsigned char>(text[i + 1]);
      if (std::isalpha(first) || first == '/' || first == '#') {
        auto close = text.find('>', i + 1);
        auto nextOpen = text.find('<', i + 1);
        if (close != std::string_view::npos && (nextOpen == std::string_view::npos || nextOpen > close)) {
          i = close + 1;
          continue;
        }
      }
    }
    out += text[i++];
  }
  return out;
}

}  // namespace Platform
