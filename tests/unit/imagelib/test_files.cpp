// Test-side file helpers: temporary folder, whole-file bytes, truncated
// copies and ImageMagick runs.
#include "test_files.h"
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

struct temp_folder {
    std::string path;
    temp_folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "imagelib_tiff_gif.XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable, NUL-terminated copy
        // of the pattern.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data())) path = buffer.data();
    }
    ~temp_folder()
    {
        if (!path.empty()) {
            // The error_code form keeps a failed removal from throwing out of the destructor.
            std::error_code error;
            std::filesystem::remove_all(path, error);
        }
    }
};

temp_folder &folder()
{
    static temp_folder the_folder;
    return the_folder;
}

}  // namespace

std::string temp_path(const std::string &name) { return folder().path + "/" + name; }

std::vector<uint8_t> file_bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

std::string truncated_copy(const std::string &source, size_t size, const std::string &name)
{
    std::vector<uint8_t> bytes = file_bytes(source);
    // A size at or beyond the end gives a plain full copy.
    if (size < bytes.size()) bytes.resize(size);
    std::string path = temp_path(name);
    write_bytes(path, bytes);
    return path;
}

int open_fd_count()
{
    int count = 0;
    std::error_code error;
    // The iterator holds a descriptor of its own while it walks the folder, so the count includes
    // it. Compare two results of this function; one alone is too high.
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        count++;
    return count;
}

bool have_convert()
{
    // The shell is asked once per program run; later calls reuse the answer.
    static int found = std::system("convert -version >/dev/null 2>&1") == 0 ? 1 : 0;
    return found != 0;
}

bool run_convert(const std::string &arguments)
{
    // Changing into the temporary folder first lets callers pass bare file names, for both input
    // and output.
    std::string command = "cd '" + folder().path + "' && convert " + arguments + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}
