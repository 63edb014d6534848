/*
 * Formats one date through a placeholder, which needs formatting and dates to link together.
 */
#include <gtest/gtest.h>
#include "Platform/Core/DateTime.h"
#include "Platform/Core/Format.h"
TEST(CoreSmoke, Builds) { EXPECT_EQ(Platform::Format("{0:G}", Platform::DateTime(2026,12,25,15,4,5)), "12/25/2026 3:04:05 PM"); }
