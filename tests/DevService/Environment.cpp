// One throwaway cluster and test service for the whole program.
#include "DevService/Testing/DevServiceEnvironment.h"

namespace {
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();
}  // namespace
