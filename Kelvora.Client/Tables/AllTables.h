// AllTables: every table class, and AllTableTypes, the list of them in registry order (for code
// and tests that treat all tables alike).
//
//   static_assert(AllTableTypes::Count == 50);
#pragma once

#include "Kelvora.Client/Tables/Generated/AllTables.h"
