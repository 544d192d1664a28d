// The limits a configuration script runs under: memory, an instruction
// budget and a wall-clock backstop, and the base functions made safe.
#pragma once
#include <lua.hpp>

// A Lua state whose allocations count against the memory limit and whose
// every instruction counts against the budget; the budget and the clock
// start now. Null when not even the state can be had.
lua_State *sandbox_new_state();

// The budget or the clock ran out at some point since sandbox_new_state,
// lua_close included: the script must be refused, whatever caught the error
// that ended it.
bool sandbox_spent();

// The clock ran out since sandbox_new_state; the script is then spent, as
// if the budget had caught it. For the work that runs no instruction:
// reading and compiling a chunk.
bool sandbox_out_of_time();

// Largest file a script is read from, the main chunk or what it loads: a
// configuration is a few lines, and a huge file (a sparse one costs nothing
// to make) would otherwise be read and compiled whole before any limit saw it.
constexpr long SCRIPT_FILE_LIMIT = 16L << 20;

// Opens the base library, then puts text-only load, loadfile and dofile in
// place of its own, pcall and xpcall that cannot swallow a spent budget (nor
// run the script's message handler once it is spent), and a setmetatable
// that refuses finalisers (__gc).
// Runs as a protected call (lua_pushcfunction, lua_pcall).
int sandbox_open_base(lua_State *L);

// Loads a text chunk from a regular file, never blocking on a FIFO or a
// device; pushes the function or an error message and returns Lua's status.
// A name with a NUL in it is refused (Lua would open it cut short).
int sandbox_load_file(lua_State *L, const char *path, size_t path_length);

// The limits; tests narrow them to reach each one quickly.
struct sandbox_limits {
    long instructions;
    double seconds;
};
sandbox_limits sandbox_get_limits();
void sandbox_set_limits(sandbox_limits limits);
