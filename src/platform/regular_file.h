// Opening input files so that only regular files are ever read: a FIFO, a
// device or a folder is refused at the open and never blocks a read. Below
// the image library and the configuration reader alike.
#pragma once
#include <cstdio>

// The descriptor of a regular file opened for reading, or -1; for the
// libraries that take a descriptor.
int open_regular_fd(const char *path);

// The same as a stream for raw byte reads, or null.
FILE *open_regular_file(const char *path);

// Size in bytes of an open file, or -1; leaves the position alone.
long opened_file_size(FILE *file);
