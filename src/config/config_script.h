// Running a configuration script without ending the process: the result code
// and its message, so the reader can be checked on its own.
#pragma once

enum {
    CONFIG_OK = 0,
    CONFIG_ERR_SCRIPT = 1,      // missing, unreadable, does not compile or fails while running
    CONFIG_ERR_HEIGHT_MAP = 2,  // TERRENO_ALT absent or neither string nor number
    CONFIG_ERR_COLOR_MAP = 3,   // TERRENO_COR absent or neither string nor number
};

// Runs the script at path with only the base library open and reads the
// three globals. Sets height_scale once the script has run, and the two map
// names only when both are present.
int read_config(const char *path);

// The text shown for a result code; empty for CONFIG_OK.
const char *config_message(int code);
