// The configuration reader: runs the script in the sandbox, then copies the
// scale and the two map names out of it.
#include "config/config.h"
#include "config/config_script.h"
#include "config/config_sandbox.h"
#include <cmath>
#include <cstring>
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
// be undefined to convert: anything but a scale that can draw a picture at
// some window width up to 16384 pixels is the default.
//
// One screen row at unit distance spans 1 / (w x 0.5 / 0.57735026 x scale)
// height units, w the window's width; heights run 0..255. The fixed program
// keeps that span as a 16.16 step held below 2^23 (so that 256 steps fit
// 32 bits): below 65536 x 0.57735026 / (0.5 x 16384 x (2^23 - 1)) =
// 5.506e-7 the step overflows that limit at every width (and below 2.76e-7
// the whole height range is less than a pixel even 16384 pixels wide: the
// float program shows a flat ground). Above 65536 x 0.57735026 / 0.5 =
// 75674 the step rounds to zero even at width 1: only sky. The float
// program's heights stay finite and its step a normal float up to 6e33, so
// the fixed program sets both bounds, rounded inward.
constexpr double MIN_HEIGHT_SCALE = 5.6e-7;
constexpr double MAX_HEIGHT_SCALE = 75000.0;

static float scale_from(lua_Number value)
{
    if (!(value >= MIN_HEIGHT_SCALE && value <= MAX_HEIGHT_SCALE))
        return DEFAULT_HEIGHT_SCALE;
    return float(value);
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

// Loads and runs the main chunk; as a protected call, so that no error of
// the loader (a memory error among them) can escape unprotected.
static int run_main_chunk(lua_State *L)
{
    const char *path = static_cast<const char *>(lua_touserdata(L, 1));
    if (sandbox_load_file(L, path, std::strlen(path)) != LUA_OK)
        return lua_error(L);
    lua_call(L, 0, 0);
    return 0;
}

static int run_script(lua_State *L, const char *path, config_values *values)
{
    lua_pushcfunction(L, sandbox_open_base);
    if (lua_pcall(L, 0, 0, 0) != LUA_OK)
        return CONFIG_ERR_SCRIPT;

    lua_pushcfunction(L, run_main_chunk);
    lua_pushlightuserdata(L, const_cast<char *>(path));
    if (lua_pcall(L, 1, 0, 0) != LUA_OK)
        return CONFIG_ERR_SCRIPT;

    lua_pushcfunction(L, read_globals);
    lua_pushlightuserdata(L, values);
    if (lua_pcall(L, 1, 0, 0) != LUA_OK)
        return CONFIG_ERR_SCRIPT;
    return values->result;
}

int read_config(const char *path)
{
    lua_State *L = sandbox_new_state();
    if (!L)
        return CONFIG_ERR_SCRIPT;
    config_values values{CONFIG_ERR_SCRIPT, DEFAULT_HEIGHT_SCALE, {}, {}};
    int result = run_script(L, path, &values);
    // A budget spent where the script could catch the error (a load reader
    // swallows it) still fails the script as an endless loop would.
    lua_close(L);
    if (sandbox_spent())
        result = CONFIG_ERR_SCRIPT;
    if (result == CONFIG_ERR_SCRIPT)
        return result;
    height_scale = values.scale;
    if (result == CONFIG_OK) {
        height_map_file.swap(values.height_name);
        color_map_file.swap(values.color_name);
    }
    return result;
}
