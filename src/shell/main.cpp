// Program entry of both viewers; the exit status is 0 on every path.
#include "shell/window.h"

int main() { return run_viewer(); }
