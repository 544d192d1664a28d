// The near-field bands' limits and weight tables; shared by both programs.
#pragma once
#include <cstdint>

// band_limits from the march limit (the float program's single value or the
// fixed program's 16.16 integer, both exact in double): 45 % and 65 % of it,
// truncated toward zero.
void set_band_limits(double limit);

// Frees the rows of weight_table_8, those of weight_table_4, then the two
// tables; build_weight_tables builds them again afterwards.
void release_weight_tables();
