// Builds the allocation counter into this test program.
#include "../../oracle/allocation_count.cpp"
