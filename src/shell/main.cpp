// Program entry of both viewers. The exit status is 0 on every path but a
// VOXEL_TARGET this processor or build does not run (2); --version says the
// version on standard output and the fast path's target on standard error.
#include <cstdio>
#include <cstring>
#include "shell/shell.h"
#include "shell/window.h"

int main(int argc, char **argv)
{
    const bool version = argc == 2 && std::strcmp(argv[1], "--version") == 0;
    if (!choose_fast_path_target(version))
        return 2;
    if (version) {
        std::printf("%s %s\n", PROGRAM_NAME, VOXEL_VERSION);
        return 0;
    }
    return run_viewer();
}
