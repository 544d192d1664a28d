// Byte-order helpers for the readers' header fields: the host's order, found
// at run time, the two reversals, and reads that reverse when asked.
#pragma once
#include <cstdio>

int img_host_little_endian();
void img_swap16(void *p);
void img_swap32(void *p);
// Read 2 or 4 bytes into p, reversed when swap is set; 0 on a short read.
int img_read16(FILE *file, void *p, int swap);
int img_read32(FILE *file, void *p, int swap);
