// Builds the float oracle into this test program (the test folders take the
// sources of their own folder only).
#include "../../oracle/oracle_float.cpp"
