// CountMismatchException: a list holds another number of items than its owner's counter
// announces (the active children of a parent, for example).
//
//   throw CountMismatchException("Active children of pd 12.", 3, 2);
//   // Message(): "Expected: 3, Received: 2. Active children of pd 12."
#pragma once

#include <cstdint>
#include <string>

#include "Platform/Core/Exceptions.h"

namespace Kelvora::Client {

class CountMismatchException final : public Platform::Exception {
 public:
  CountMismatchException();
  explicit CountMismatchException(std::string message);
  CountMismatchException(const std::string& message, std::int32_t expectedCount, std::int32_t receivedCount);

  const char* TypeName() const noexcept override { return "CountMismatchException"; }
};

}  // namespace Kelvora::Client
