/*
 * Formats the whole text before the base class is built; the two counts survive only inside that
 * message, since the class keeps no fields, so a handler cannot read them back as numbers.
 */
#include "Kelvora.Client/CountMismatchException.h"

#include <utility>

#include "Platform/Core/Format.h"

namespace Kelvora::Client {

CountMismatchException::CountMismatchException()
    : Platform::Exception("The expected and received item counts did not match.") {}

CountMismatchException::CountMismatchException(std::string message) : Platform::Exception(std::move(message)) {}

CountMismatchException::CountMismatchException(const std::string& message, std::int32_t expectedCount,
                                               std::int32_t receivedCount)
    : Platform::Exception(
          Platform::Format("Expected: {0}, Received: {1}. {2}", expectedCount, receivedCount, message)) {}

}  // namespace Kelvora::Client
