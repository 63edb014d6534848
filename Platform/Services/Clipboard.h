// Clipboard: the device's system clipboard (text only).
//
//   Platform::ServiceLocator::GetClipboard()->SetText(url);
//
// Thread rule: main thread only.
#pragma once

#include <string>

namespace Platform {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  [[nodiscard]] virtual std::string GetText() const = 0;
  virtual void SetText(const std::string& text) = 0;
};

// A clipboard held in memory: what the app uses where the device offers none (and tests).
class MemoryClipboard : public Clipboard {
 public:
  [[nodiscard]] std::string GetText() const override { return text_; }
  void SetText(const std::string& text) override { text_ = text; }

 private:
  std::string text_;
};

}  // namespace Platform
