// FakeClipboard: a clipboard that keeps every text set, in order, for tests to read.
//
//   EXPECT_EQ(services.clipboard->Texts(), std::vector<std::string>{"https://example.org"});
//
// Thread rule: main thread only.
#pragma once

#include <string>
#include <vector>

#include "Platform/Services/Clipboard.h"

namespace Platform {

class FakeClipboard final : public Clipboard {
 public:
  [[nodiscard]] std::string GetText() const override { return texts_.empty() ? std::string() : texts_.back(); }
  void SetText(const std::string& text) override { texts_.push_back(text); }
  [[nodiscard]] const std::vector<std::string>& Texts() const noexcept { return texts_; }

 private:
  std::vector<std::string> texts_;
};

}  // namespace Platform
