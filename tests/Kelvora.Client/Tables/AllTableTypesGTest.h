// Every table class as a GoogleTest type list, for typed suites over all tables.
//
//   TYPED_TEST_SUITE(TableShape, Testing::AllTableGTestTypes);
#pragma once

#include <gtest/gtest.h>

#include "Kelvora.Client/Tables/AllTables.h"

namespace Kelvora::Client::Tables::Testing {

template <typename List>
struct ToGTest;
template <typename... T>
struct ToGTest<TableTypeList<T...>> {
  using Types = ::testing::Types<T...>;
};

using AllTableGTestTypes = ToGTest<AllTableTypes>::Types;

}  // namespace Kelvora::Client::Tables::Testing
