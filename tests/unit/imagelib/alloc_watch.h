// The largest single heap request since the last reset, for tests that must
// show a reader never asked for storage a header merely claims.
#pragma once
#include <cstddef>

void alloc_watch_reset();
size_t alloc_watch_largest();
