// Child-row lists against the test service.
#include <gtest/gtest.h>

#include "DevService/Testing/DevServiceEnvironment.h"

namespace Kelvora::Client {
namespace {

[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

}  // namespace
}  // namespace Kelvora::Client
