// The configuration script's sandbox: a memory limit, an instruction budget
// that no pcall or load reader can outlast, a wall-clock backstop, no
// finalisers, and the base library's loaders restricted to text chunks.
#include "config/config_sandbox.h"
#include <cstdlib>
#include <ctime>

namespace {

// A configuration is a few assignments; a script that runs away with the
// memory or never ends is refused like one that fails, instead of taking the
// viewer down with it or hanging its start.
constexpr size_t SANDBOX_MEMORY_LIMIT = size_t(64) << 20;
// The hook runs every this many instructions: often enough that even
// instructions that copy tens of megabytes cannot carry the script far past
// the clock, rarely enough to cost nothing measurable.
constexpr int SANDBOX_HOOK_INTERVAL = 100;

sandbox_limits limits = {100000000, 5.0};

size_t memory_used;
long hook_calls;
long hook_limit;
timespec started;
bool spent;

void *limited_alloc(void *, void *block, size_t old_size, size_t new_size)
{
    if (!block)
        old_size = 0;
    if (new_size == 0) {
        std::free(block);
        memory_used -= old_size;
        return nullptr;
    }
    if (new_size > old_size && new_size - old_size > SANDBOX_MEMORY_LIMIT - memory_used)
        return nullptr;
    void *grown = std::realloc(block, new_size);
    if (grown)
        memory_used = memory_used - old_size + new_size;
    return grown;
}

double seconds_running()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec - started.tv_sec) + double(now.tv_nsec - started.tv_nsec) * 1e-9;
}

// Once the budget is spent the hook raises after every single instruction,
// so whatever catches the error (pcall, a load reader, the collector running
// a finaliser) gets no further than one instruction before the next one.
void budget_hook(lua_State *L, lua_Debug *)
{
    if (!spent) {
        if (++hook_calls <= hook_limit && seconds_running() <= limits.seconds)
            return;
        spent = true;
        lua_sethook(L, budget_hook, LUA_MASKCOUNT, 1);
    }
    luaL_error(L, "script runs too long");
}

// pcall and xpcall in front of the base library's own: a spent budget is
// raised again however the call ended, so an error object of any kind,
// caught in any loop, still ends the script.
int guarded_call(lua_State *L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    if (spent)
        return luaL_error(L, "script runs too long");
    return lua_gettop(L);
}

// A message handler runs where the error is raised, and the budget's error
// is raised inside its hook, where Lua calls no hooks: a handler that never
// returned would run there with nothing left to stop it. So the script's
// handler runs only while the budget lasts; once it is spent, the error goes
// on as it was raised. Every other error is raised where hooks run (Lua
// turns them off only in hooks and finalisers, and there are no finalisers),
// so a handler called for one is still counted.
int guarded_handler(lua_State *L)
{
    lua_settop(L, 1);
    if (spent)
        return 1;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, 1, 1);
    return 1;
}

// xpcall(f, handler, ...) with the handler behind guarded_handler.
int guarded_xpcall(lua_State *L)
{
    luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_pushvalue(L, 2);
    lua_pushcclosure(L, guarded_handler, 1);
    lua_replace(L, 2);
    return guarded_call(L);
}

// setmetatable without finalisers: Lua turns hooks off while it runs a
// __gc metamethod, so no budget could stop one that never returns, whether
// the collector runs it during the script or lua_close at the end. Lua marks
// a table for finalisation only when its metatable holds __gc as it is set,
// and setmetatable is the script's only way to set one.
int setmetatable_without_gc(lua_State *L)
{
    if (lua_istable(L, 2)) {
        lua_pushliteral(L, "__gc");
        if (lua_rawget(L, 2) != LUA_TNIL)
            return luaL_error(L, "finalisers are not offered to the configuration");
        lua_pop(L, 1);
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// load(chunk, chunkname, mode, env) with the mode always "t": Lua does not
// verify precompiled chunks, and a crafted one can crash the interpreter.
// The mode is checked on the chunk's first byte, from a string or a reader.
int text_load(lua_State *L)
{
    int args = lua_isnone(L, 4) ? 3 : 4;
    lua_settop(L, args);
    lua_pushliteral(L, "t");
    lua_replace(L, 3);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, args, LUA_MULTRET);
    return lua_gettop(L);
}

// loadfile(filename, mode, env): any mode means text. A missing name, which
// would read standard input, is a bad argument.
int text_loadfile(lua_State *L)
{
    size_t length = 0;
    const char *name = luaL_checklstring(L, 1, &length);
    int env = lua_isnone(L, 3) ? 0 : 3;
    if (sandbox_load_file(L, name, length) != LUA_OK) {
        luaL_pushfail(L);
        lua_insert(L, -2);
        return 2;
    }
    if (env) {
        lua_pushvalue(L, env);
        if (!lua_setupvalue(L, -2, 1))
            lua_pop(L, 1);
    }
    return 1;
}

// dofile(filename): runs a text file and returns what it returns.
int text_dofile(lua_State *L)
{
    size_t length = 0;
    const char *name = luaL_checklstring(L, 1, &length);
    lua_settop(L, 1);
    if (sandbox_load_file(L, name, length) != LUA_OK)
        return lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - 1;
}

// Replaces the global name by f, which gets the base library's own function
// as its upvalue.
void wrap_global(lua_State *L, const char *name, lua_CFunction f)
{
    lua_getglobal(L, name);
    lua_pushcclosure(L, f, 1);
    lua_setglobal(L, name);
}

}  // namespace

lua_State *sandbox_new_state()
{
    memory_used = 0;
    hook_calls = 0;
    hook_limit = limits.instructions / SANDBOX_HOOK_INTERVAL;
    spent = false;
    clock_gettime(CLOCK_MONOTONIC, &started);
    lua_State *L = lua_newstate(limited_alloc, nullptr);
    if (L)
        lua_sethook(L, budget_hook, LUA_MASKCOUNT, SANDBOX_HOOK_INTERVAL);
    return L;
}

bool sandbox_spent() { return spent; }

bool sandbox_out_of_time()
{
    if (!spent && seconds_running() > limits.seconds)
        spent = true;
    return spent;
}

int sandbox_open_base(lua_State *L)
{
    // The base library alone: no io, os, package, string, math, coroutine
    // or debug, so a configuration file cannot start programs or write files.
    luaL_requiref(L, LUA_GNAME, luaopen_base, 1);
    lua_pop(L, 1);
    wrap_global(L, "pcall", guarded_call);
    wrap_global(L, "xpcall", guarded_xpcall);
    wrap_global(L, "setmetatable", setmetatable_without_gc);
    wrap_global(L, "load", text_load);
    lua_pushcfunction(L, text_loadfile);
    lua_setglobal(L, "loadfile");
    lua_pushcfunction(L, text_dofile);
    lua_setglobal(L, "dofile");
    return 0;
}

sandbox_limits sandbox_get_limits() { return limits; }

void sandbox_set_limits(sandbox_limits new_limits) { limits = new_limits; }
