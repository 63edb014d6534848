// TagSequence: replaces the text encoder's random tags with a known sequence for one test, so
// literals are predictable and collisions can be forced. After the sequence it repeats the last
// value, or, with `countOn`, counts up from it (so any draw loop ends). Restores the previous
// source when destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Kelvora.Client/Utilities.h"

namespace Kelvora::Client::Testing {

class TagSequence final {
 public:
  explicit TagSequence(std::vector<std::int32_t> values, bool countOn = false) : draws_(std::make_shared<int>(0)) {
    previous_ = Utilities::SetTagSource([values = std::move(values), countOn, draws = draws_]() -> std::int32_t {
      const auto i = static_cast<std::size_t>((*draws)++);
      if (i < values.size()) return values[i];
      return countOn ? values.back() + static_cast<std::int32_t>(i - values.size() + 1) : values.back();
    });
  }
  TagSequence(const TagSequence&) = delete;
  TagSequence& operator=(const TagSequence&) = delete;
  ~TagSequence() { Utilities::SetTagSource(std::move(previous_)); }

  [[nodiscard]] int Draws() const { return *draws_; }

 private:
  std::shared_ptr<int> draws_;
  Utilities::TagSource previous_;
};

}  // namespace Kelvora::Client::Testing
