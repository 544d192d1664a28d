// Test-side file helpers: a private temporary folder per test program, whole
// files as bytes, truncated copies, and ImageMagick runs for real-encoder files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Path of a file name inside this program's temporary folder (made on first
// use, removed with its contents when the program ends).
std::string temp_path(const std::string &name);

std::vector<uint8_t> file_bytes(const std::string &path);
void write_bytes(const std::string &path, const std::vector<uint8_t> &bytes);

// Writes the first size bytes of source to a new file and returns its path.
std::string truncated_copy(const std::string &source, size_t size, const std::string &name);

// True when ImageMagick's convert can be run.
bool have_convert();
// Runs convert with the arguments; true on exit status 0.
bool run_convert(const std::string &arguments);

// Number of file descriptors this process holds open: every entry must
// close what it opened, on every path.
int open_fd_count();

// A plane set filled with one byte, to see which bytes a read writes.
struct rgb_planes {
    std::vector<uint8_t> red, green, blue;
    rgb_planes(size_t bytes, uint8_t fill) : red(bytes, fill), green(bytes, fill), blue(bytes, fill) {}
};
