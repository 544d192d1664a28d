// The configuration reader: runs the script in a Lua state that has only the
// base library, then copies the scale and the two map names out of it.
#include "config/config.h"
#include "config/config_script.h"
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <lua.hpp>

float height_scale = DEFAULT_HEIGHT_SCALE;
std::string height_map_file;
std::string color_map_file;

const char *config_message(int code)
{
    switch (code) {
    case CONFIG_OK:
        return "";
    case CONFIG_ERR_HEIGHT_MAP:
        return "Erro na leitura do arquivo voxel.dat\nFalta de definição do mapa de alturas";
    case CONFIG_ERR_COLOR_MAP:
        return "Erro na leitura do arquivo voxel.dat\nFalta de definição do mapa de cores";
    default:
        return "Erro na leitura do arquivo voxel.dat";
    }
}

// The view divides by the scale, and a value that does not fit a float would
// be undefined to convert: anything but a finite positive float is the default.
static float scale_from(lua_Number value)
{
    if (!(value > 0.0) || value > FLT_MAX)
        return DEFAULT_HEIGHT_SCALE;
    float scale = float(value);
    return scale > 0.0f ? scale : DEFAULT_HEIGHT_SCALE;
}

// What the protected reader hands back; names are copied out of the state.
struct config_values {
    int result;
    float scale;
    std::string height_name;
    std::string color_name;
};

// Fetches a global that must be a string or a number (turned into its text).
// Lua unwinds with longjmp, so no exception may leave here.
static bool read_name(lua_State *L, const char *global, std::string &out, bool &no_memory)
{
    lua_getglobal(L, global);
    bool ok = lua_isstring(L, -1);
    if (ok) {
        size_t length = 0;
        const char *text = lua_tolstring(L, -1, &length);
        try {
            out.assign(text, length);
        } catch (...) {
            no_memory = true;
        }
    }
    lua_pop(L, 1);
    return ok;
}

// Runs as a protected call: a script can give _G an __index that raises an
// error, and outside a protected call that would abort the process.
static int read_globals(lua_State *L)
{
    config_values *values = static_cast<config_values *>(lua_touserdata(L, 1));
    lua_getglobal(L, "ESCALA");
    int is_number = 0;
    lua_Number value = lua_tonumberx(L, -1, &is_number);
    values->scale = is_number ? scale_from(value) : DEFAULT_HEIGHT_SCALE;
    lua_pop(L, 1);

    bool no_memory = false;
    if (!read_name(L, "TERRENO_ALT", values->height_name, no_memory))
        values->result = CONFIG_ERR_HEIGHT_MAP;
    else if (!read_name(L, "TERRENO_COR", values->color_name, no_memory))
        values->result = CONFIG_ERR_COLOR_MAP;
    else
        values->result = CONFIG_OK;
    if (no_memory)
        values->result = CONFIG_ERR_SCRIPT;
    return 0;
}

static int open_base(lua_State *L)
{
    luaL_requiref(L, LUA_GNAME, luaopen_base, 1);
    return 0;
}

static int run_script(lua_State *L, const char *path)
{
    // The base library alone: no io, os, package, string, math or debug, so a
    // configuration file cannot start programs or write files.
    lua_pushcfunction(L, open_base);
    if (lua_pcall(L, 0, 0, 0) != LUA_OK)
        return CONFIG_ERR_SCRIPT;

    // Text only: Lua does not verify precompiled chunks, and a damaged or
    // crafted one can crash the interpreter.
    if (luaL_loadfilex(L, path, "t") != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK)
        return CONFIG_ERR_SCRIPT;

    config_values values{CONFIG_ERR_SCRIPT, DEFAULT_HEIGHT_SCALE, {}, {}};
    lua_pushcfunction(L, read_globals);
    lua_pushlightuserdata(L, &values);
    if (lua_pcall(L, 1, 0, 0) != LUA_OK)
        return CONFIG_ERR_SCRIPT;

    height_scale = values.scale;
    if (values.result == CONFIG_OK) {
        height_map_file.swap(values.height_name);
        color_map_file.swap(values.color_name);
    }
    return values.result;
}

// A configuration is a few assignments; a script that runs away with the
// memory or never ends is refused like one that fails, instead of taking the
// viewer down with it or hanging its start.
constexpr size_t CONFIG_MEMORY_LIMIT = size_t(64) << 20;
constexpr int CONFIG_HOOK_INTERVAL = 10000;
constexpr long CONFIG_HOOK_LIMIT = 10000;  // times the interval: 10^8 instructions

static size_t config_memory_used;
static long config_hook_calls;

static void *limited_alloc(void *, void *block, size_t old_size, size_t new_size)
{
    if (!block)
        old_size = 0;
    if (new_size == 0) {
        std::free(block);
        config_memory_used -= old_size;
        return nullptr;
    }
    if (new_size > old_size && new_size - old_size > CONFIG_MEMORY_LIMIT - config_memory_used)
        return nullptr;
    void *grown = std::realloc(block, new_size);
    if (grown)
        config_memory_used = config_memory_used - old_size + new_size;
    return grown;
}

static void instruction_limit(lua_State *L, lua_Debug *)
{
    if (++config_hook_calls > CONFIG_HOOK_LIMIT)
        luaL_error(L, "script runs too long");
}

int read_config(const char *path)
{
    config_memory_used = 0;
    config_hook_calls = 0;
    lua_State *L = lua_newstate(limited_alloc, nullptr);
    if (!L)
        return CONFIG_ERR_SCRIPT;
    lua_sethook(L, instruction_limit, LUA_MASKCOUNT, CONFIG_HOOK_INTERVAL);
    int result = run_script(L, path);
    lua_close(L);
    return result;
}
