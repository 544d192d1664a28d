// The configuration reader against a table of scripts: the scale, the two map
// names, or the message each failing script must give.
#include "config/config.h"
#include "config/config_sandbox.h"
#include "config/config_script.h"
#include <lua.hpp>
#include <gtest/gtest.h>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char *const MSG_SCRIPT = "Erro na leitura do arquivo voxel.dat";
const char *const MSG_HEIGHT =
    "Erro na leitura do arquivo voxel.dat\nFalta de defini\xc3\xa7\xc3\xa3o do mapa de alturas";
const char *const MSG_COLOR =
    "Erro na leitura do arquivo voxel.dat\nFalta de defini\xc3\xa7\xc3\xa3o do mapa de cores";

class config_folder : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        char pattern[] = "/tmp/voxel_config_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        std::remove((dir + "/voxel.dat").c_str());
        for (const char *name : {"/marker", "/chunk.luac", "/text.lua", "/fifo"})
            std::remove((dir + name).c_str());
        rmdir(dir.c_str());
    }
    std::string write_script(const std::string &text, const char *name = "/voxel.dat")
    {
        std::string path = dir + name;
        FILE *f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        return path;
    }
    // Poisons the outputs so a test sees what this run set.
    int run(const std::string &text)
    {
        height_scale = -1.0f;
        height_map_file = "stale";
        color_map_file = "stale";
        return read_config(write_script(text).c_str());
    }
};

struct good_case {
    const char *script;
    float scale;
    const char *height_name;
    const char *color_name;
};

TEST_F(config_folder, accepted_scripts)
{
    const good_case cases[] = {
        {"TERRENO_ALT = 'alt.pcx'\nTERRENO_COR = 'cor.pcx'\n", 0.152243f, "alt.pcx", "cor.pcx"},
        {"ESCALA = 0.25 TERRENO_ALT = 'a' TERRENO_COR = 'b'", 0.25f, "a", "b"},
        {"ESCALA = 3 TERRENO_ALT = 'a' TERRENO_COR = 'b'", 3.0f, "a", "b"},
        {"ESCALA = '0.5' TERRENO_ALT = 'a' TERRENO_COR = 'b'", 0.5f, "a", "b"},
        {"ESCALA = ' 2.5e-1 ' TERRENO_ALT = 'a' TERRENO_COR = 'b'", 0.25f, "a", "b"},
        {"ESCALA = 'meio' TERRENO_ALT = 'a' TERRENO_COR = 'b'", 0.152243f, "a", "b"},
        {"ESCALA = '0.5x' TERRENO_ALT = 'a' TERRENO_COR = 'b'", 0.152243f, "a", "b"},
        {"ESCALA = {} TERRENO_ALT = 'a' TERRENO_COR = 'b'", 0.152243f, "a", "b"},
        // A zero or negative scale would divide by zero in the view: default.
        {"ESCALA = 0 TERRENO_ALT = 'a' TERRENO_COR = 'b'", 0.152243f, "a", "b"},
        {"ESCALA = -0.5 TERRENO_ALT = 'a' TERRENO_COR = 'b'", 0.152243f, "a", "b"},
        {"ESCALA = '-2' TERRENO_ALT = 'a' TERRENO_COR = 'b'", 0.152243f, "a", "b"},
        // Too large for a float, or not finite: default rather than infinity.
        {"ESCALA = 1e300 TERRENO_ALT = 'a' TERRENO_COR = 'b'", 0.152243f, "a", "b"},
        {"ESCALA = 1e999 TERRENO_ALT = 'a' TERRENO_COR = 'b'", 0.152243f, "a", "b"},
        {"ESCALA = 0/0 TERRENO_ALT = 'a' TERRENO_COR = 'b'", 0.152243f, "a", "b"},
        // Scales that draw no picture at any window width up to 16384:
        // below 5.6e-7 the fixed step overflows (and the float relief gets
        // sub-pixel), above 75000 it rounds to zero (only sky). The values
        // the issue met, then each side of each bound.
        {"ESCALA = 1e-44 TERRENO_ALT = 'a' TERRENO_COR = 'b'", 0.152243f, "a", "b"},
        {"ESCALA = 1e38 TERRENO_ALT = 'a' TERRENO_COR = 'b'", 0.152243f, "a", "b"},
        {"ESCALA = 5.5e-7 TERRENO_ALT = 'a' TERRENO_COR = 'b'", 0.152243f, "a", "b"},
        {"ESCALA = 5.6e-7 TERRENO_ALT = 'a' TERRENO_COR = 'b'", 5.6e-7f, "a", "b"},
        {"ESCALA = '75000' TERRENO_ALT = 'a' TERRENO_COR = 'b'", 75000.0f, "a", "b"},
        {"ESCALA = 75001 TERRENO_ALT = 'a' TERRENO_COR = 'b'", 0.152243f, "a", "b"},
        // Numbers become their text; an integral value its plain digits.
        {"TERRENO_ALT = 7 TERRENO_COR = 12", 0.152243f, "7", "12"},
        {"TERRENO_ALT = 1.5 TERRENO_COR = 'b'", 0.152243f, "1.5", "b"},
        {"#!/bin/sh ignored by the runner\nESCALA = 0.5 TERRENO_ALT = 'a' TERRENO_COR = 'b'", 0.5f,
         "a", "b"},
        // Names are used as the script sets them, spaces and folders kept.
        {"TERRENO_ALT = 'mapas/meu mapa.bmp' TERRENO_COR = '/abs/c.gif'", 0.152243f,
         "mapas/meu mapa.bmp", "/abs/c.gif"},
        // Built from base functions only: the rest of the script runs too.
        {"local n = 0 for i = 1, 4 do n = n + i end ESCALA = n / 20\n"
         "TERRENO_ALT = tostring(n) .. '.pcx' TERRENO_COR = select(2, 'x', 'c.pcx')",
         0.5f, "10.pcx", "c.pcx"},
    };
    for (const good_case &c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(run(c.script), CONFIG_OK);
        EXPECT_EQ(height_scale, c.scale);
        EXPECT_EQ(height_map_file, c.height_name);
        EXPECT_EQ(color_map_file, c.color_name);
    }
}

struct bad_case {
    const char *script;
    int result;
};

TEST_F(config_folder, refused_scripts)
{
    const bad_case cases[] = {
        {"TERRENO_ALT = 'a' TERRENO_COR = ", CONFIG_ERR_SCRIPT},  // syntax error
        {"TERRENO_ALT = 'a' TERRENO_COR = 'b' error('x')", CONFIG_ERR_SCRIPT},
        {"TERRENO_ALT = nil .. 'a'", CONFIG_ERR_SCRIPT},  // runtime error
        // No library beyond the base one: these fail as runtime errors.
        {"os.execute('touch marker') TERRENO_ALT = 'a' TERRENO_COR = 'b'", CONFIG_ERR_SCRIPT},
        {"io.open('marker', 'w') TERRENO_ALT = 'a' TERRENO_COR = 'b'", CONFIG_ERR_SCRIPT},
        {"require('os') TERRENO_ALT = 'a' TERRENO_COR = 'b'", CONFIG_ERR_SCRIPT},
        {"TERRENO_ALT = string.rep('a', 2) TERRENO_COR = 'b'", CONFIG_ERR_SCRIPT},
        {"TERRENO_ALT = math.pi TERRENO_COR = 'b'", CONFIG_ERR_SCRIPT},
        {"debug.sethook() TERRENO_ALT = 'a' TERRENO_COR = 'b'", CONFIG_ERR_SCRIPT},
        // An error raised while the globals are read, not while the script ran.
        {"TERRENO_ALT = 'a' TERRENO_COR = 'b' setmetatable(_G, {__index = function() error('x') end})"
         " ESCALA = nil",
         CONFIG_ERR_SCRIPT},
        // Runaway scripts and precompiled chunks are refused, not run.
        {"TERRENO_ALT = 'a' TERRENO_COR = 'b' while true do end", CONFIG_ERR_SCRIPT},
        {"TERRENO_ALT = 'a' TERRENO_COR = 'b' local s = 'x' while true do s = s .. s end",
         CONFIG_ERR_SCRIPT},
        // Only the height-map message when both names are missing.
        {"ESCALA = 0.5", CONFIG_ERR_HEIGHT_MAP},
        {"", CONFIG_ERR_HEIGHT_MAP},
        {"TERRENO_ALT = {} TERRENO_COR = 'b'", CONFIG_ERR_HEIGHT_MAP},
        {"TERRENO_ALT = true TERRENO_COR = 'b'", CONFIG_ERR_HEIGHT_MAP},
        {"TERRENO_ALT = 'a'", CONFIG_ERR_COLOR_MAP},
        {"TERRENO_ALT = 'a' TERRENO_COR = print", CONFIG_ERR_COLOR_MAP},
    };
    for (const bad_case &c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(run(c.script), c.result);
        // A failed script leaves the names unset.
        EXPECT_EQ(height_map_file, "stale");
        EXPECT_EQ(color_map_file, "stale");
    }
    EXPECT_NE(access((dir + "/marker").c_str(), F_OK), 0) << "the script created a file";
}

TEST_F(config_folder, missing_or_unreadable_file)
{
    EXPECT_EQ(read_config((dir + "/voxel.dat").c_str()), CONFIG_ERR_SCRIPT);
    // A folder by that name cannot be read as a script.
    ASSERT_EQ(mkdir((dir + "/voxel.dat").c_str(), 0700), 0);
    EXPECT_EQ(read_config((dir + "/voxel.dat").c_str()), CONFIG_ERR_SCRIPT);
    rmdir((dir + "/voxel.dat").c_str());
}

TEST_F(config_folder, names_outlive_the_interpreter)
{
    // Long names are heap strings inside Lua: they must be copies, and a
    // name with a NUL byte in it is carried whole.
    std::string long_name(300, 'n');
    ASSERT_EQ(run("TERRENO_ALT = '" + long_name + "' TERRENO_COR = 'x\\0y'"), CONFIG_OK);
    EXPECT_EQ(height_map_file, long_name);
    EXPECT_EQ(color_map_file, std::string("x\0y", 3));
}

TEST(config_messages, texts_for_each_result)
{
    EXPECT_STREQ(config_message(CONFIG_OK), "");
    EXPECT_STREQ(config_message(CONFIG_ERR_SCRIPT), MSG_SCRIPT);
    EXPECT_STREQ(config_message(CONFIG_ERR_HEIGHT_MAP), MSG_HEIGHT);
    EXPECT_STREQ(config_message(CONFIG_ERR_COLOR_MAP), MSG_COLOR);
}

// load_config reads "voxel.dat" from the working folder; on failure the
// message goes to standard error when no box can be shown, and the process
// ends with status 0.
TEST_F(config_folder, load_config_in_the_working_folder)
{
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);

    write_script("ESCALA = '0.75' TERRENO_ALT = 'h.bmp' TERRENO_COR = 'c.bmp'");
    load_config();
    EXPECT_EQ(height_scale, 0.75f);
    EXPECT_EQ(height_map_file, "h.bmp");
    EXPECT_EQ(color_map_file, "c.bmp");

    auto without_display = [] {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        load_config();
    };
    const struct {
        const char *script;
        const char *message;
    } failures[] = {
        {"ESCALA = ", "^Erro: Erro na leitura do arquivo voxel.dat\n$"},
        {"ESCALA = 1", "^Erro: Erro na leitura do arquivo voxel.dat\nFalta de defini....o "
                       "do mapa de alturas\n$"},
        {"TERRENO_ALT = 'a'", "^Erro: Erro na leitura do arquivo voxel.dat\nFalta de "
                              "defini....o do mapa de cores\n$"},
    };
    // (The exact texts are checked above; the patterns stay ASCII.)
    for (const auto &f : failures) {
        SCOPED_TRACE(f.script);
        write_script(f.script);
        EXPECT_EXIT(without_display(), ::testing::ExitedWithCode(0), f.message);
    }
    std::remove((dir + "/voxel.dat").c_str());
    EXPECT_EXIT(without_display(), ::testing::ExitedWithCode(0),
                "^Erro: Erro na leitura do arquivo voxel.dat\n$");

    ASSERT_EQ(chdir(previous), 0);
}

}  // namespace

static int append_chunk(lua_State *, const void *p, size_t size, void *out)
{
    static_cast<std::string *>(out)->append(static_cast<const char *>(p), size);
    return 0;
}

// Lua does not verify precompiled chunks, so even a well-formed one is refused:
// the reader takes text only.
TEST_F(config_folder, precompiled_chunk_refused)
{
    lua_State *L = luaL_newstate();
    ASSERT_EQ(luaL_loadstring(L, "TERRENO_ALT = 'a' TERRENO_COR = 'b'"), LUA_OK);
    std::string chunk;
    ASSERT_EQ(lua_dump(L, append_chunk, &chunk, 1), 0);
    lua_close(L);
    ASSERT_EQ(chunk[0], '\x1b');
    std::string path = dir + "/voxel.dat";
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(chunk.data(), 1, chunk.size(), f);
    std::fclose(f);
    EXPECT_EQ(read_config(path.c_str()), CONFIG_ERR_SCRIPT);
}

// However the budget's error is caught, the script ends and is refused: a
// loop around pcall or xpcall, a message handler that never returns (it runs
// where the budget's error is raised, inside the budget's hook, where Lua
// runs no hooks), a __close that never returns, whether a normal exit, an
// error or the budget's own error runs it. A finaliser runs with hooks off,
// so none is let in: one that never returns would run, unstoppable, when the
// collector or the interpreter's close got to it. There is no coroutine
// library, so a coroutine (a state with a hook of its own) cannot be made.
// Each of the first ten ran for ever once, as did the loops around pcall and
// xpcall and the finalisers.
TEST_F(config_folder, budget_outlasts_every_catch)
{
    const std::string names = "TERRENO_ALT = 'a' TERRENO_COR = 'b'\n";
    const std::string loop = "function() while true do end end";
    const std::string closing = "local x <close> = setmetatable({}, {__close = " + loop + "}) ";
    const std::string scripts[] = {
        "xpcall(error, " + loop + ")",
        "xpcall(" + loop + ", " + loop + ")",
        "xpcall(error, function() while true do pcall(" + loop + ") end end)",
        "xpcall(error, function() xpcall(error, " + loop + ") while true do end end)",
        "pcall(xpcall, " + loop + ", " + loop + ")",
        "local function f() xpcall(f, " + loop + ") end f()",
        "xpcall(error, function() " + closing + "end)",
        "xpcall(function() " + closing + "error('x') end, " + loop + ")",
        "xpcall(function() " + closing + "while true do end end, " + loop + ")",
        "xpcall(error, function(e) return tostring(setmetatable({}, {__tostring = " + loop + "})) end)",
        "while true do pcall(" + loop + ") end",
        "while true do xpcall(" + loop + ", function(e) return e end) end",
        "do " + closing + "error('x') end",
        closing + "while true do end",
        "load(" + loop + ")",
        "coroutine.wrap(" + loop + ")()",
        "coroutine.resume(coroutine.create(function() xpcall(error, " + loop + ") end))",
        "setmetatable({}, {__gc = " + loop + "})",
        "setmetatable({}, {__gc = " + loop + "}) collectgarbage()",
    };
    // A budget of a million instructions is spent as the full one is, only
    // sooner (the full one takes about 0.25 s a script, under qemu up to 5).
    const sandbox_limits usual = sandbox_get_limits();
    sandbox_set_limits({1000000, usual.seconds});
    for (const std::string &script : scripts) {
        SCOPED_TRACE(script);
        EXPECT_EQ(run(names + script), CONFIG_ERR_SCRIPT);
        EXPECT_EQ(height_map_file, "stale");
        EXPECT_EQ(color_map_file, "stale");
    }
    // Lua marks a table for finalisation only as its metatable is set, so a
    // __gc added afterwards never runs: the script passes, and ends.
    EXPECT_EQ(run(names + "local mt = {} setmetatable({}, mt) mt.__gc = " + loop + " collectgarbage()"),
              CONFIG_OK);
    sandbox_set_limits(usual);
}

namespace {

volatile sig_atomic_t signal_noted = 0;
void note_signal(int) { signal_noted = 1; }

// Waits up to seconds for the child to end; its wait status, or -1.
int wait_for(pid_t child, double seconds)
{
    for (int i = 0; i < int(seconds * 100); i++) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child)
            return status;
        usleep(10000);
    }
    return -1;
}

}  // namespace

// A signal while the script runs ends the process at once with status 0, as
// a quit ends the running viewer, and shows no message. The child stands in
// for the viewer: its own handler only notes the signal, as SDL's does, and
// the limits would let the script run for ten minutes (once it waited them
// out). A signal the viewer was started ignoring stays ignored: the script
// runs on to its limit and fails as it would have.
TEST_F(config_folder, signal_ends_a_running_script)
{
    write_script("TERRENO_ALT = 'a' TERRENO_COR = 'b' print('running') while true do end");
    const struct {
        int sig;
        void (*handler)(int);
        double seconds;
        const char *output;
    } cases[] = {
        {SIGTERM, note_signal, 600.0, "running\n"},
        {SIGINT, note_signal, 600.0, "running\n"},
        {SIGINT, SIG_IGN, 0.5, "running\nErro: Erro na leitura do arquivo voxel.dat\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.sig)) + (c.handler == SIG_IGN ? ", ignored" : ""));
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            struct sigaction given {};
            given.sa_handler = c.handler;
            sigemptyset(&given.sa_mask);
            sigaction(c.sig, &given, nullptr);
            dup2(out[1], 1);
            dup2(out[1], 2);
            close(out[0]);
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            sandbox_set_limits({LONG_MAX, c.seconds});
            if (chdir(dir.c_str()) == 0)
                load_config();
            _exit(3);
        }
        close(out[1]);
        // The script is running once its line has come.
        std::string seen;
        char buffer[256];
        ssize_t got = 0;
        while (seen.find('\n') == std::string::npos && (got = read(out[0], buffer, sizeof buffer)) > 0)
            seen.append(buffer, size_t(got));
        EXPECT_EQ(seen, "running\n");
        kill(child, c.sig);
        const int status = wait_for(child, 10.0);
        if (status == -1) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            ADD_FAILURE() << "the script ran on after the signal";
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
        }
        while ((got = read(out[0], buffer, sizeof buffer)) > 0)
            seen.append(buffer, size_t(got));
        EXPECT_EQ(seen, c.output);
        close(out[0]);
    }
}

// The wall clock stops a script that the instruction budget would still let
// run: with no time at all, a short loop is refused that passes otherwise.
TEST_F(config_folder, wall_clock_backstop)
{
    const char *script = "for i = 1, 100000 do end TERRENO_ALT = 'a' TERRENO_COR = 'b'";
    const sandbox_limits usual = sandbox_get_limits();
    EXPECT_EQ(run(script), CONFIG_OK);
    sandbox_set_limits({LONG_MAX, 0.0});
    EXPECT_EQ(run(script), CONFIG_ERR_SCRIPT);
    // Reading and compiling count too: a script of a few instructions, too
    // few for the budget's hook ever to run, directly or through dofile.
    write_script("TERRENO_ALT = 'a' TERRENO_COR = 'b'", "/text.lua");
    for (const std::string &few : {std::string("TERRENO_ALT = 'a' TERRENO_COR = 'b'"),
                                   "dofile('" + dir + "/text.lua')"}) {
        SCOPED_TRACE(few);
        sandbox_set_limits(usual);
        EXPECT_EQ(run(few), CONFIG_OK);
        sandbox_set_limits({LONG_MAX, 0.0});
        EXPECT_EQ(run(few), CONFIG_ERR_SCRIPT);
    }
    sandbox_set_limits(usual);
}

// A file of size bytes that begins with head and ends with tail, the rest a
// hole: a sparse file costs nothing to make however large it is.
static void sparse_file(const std::string &path, const std::string &head, off_t size,
                        const std::string &tail = "")
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, head.data(), head.size()), ssize_t(head.size()));
    ASSERT_EQ(ftruncate(fd, size), 0);
    if (!tail.empty()) {
        ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), size - off_t(tail.size())), ssize_t(tail.size()));
    }
    close(fd);
}

// No file larger than a script can be is read, as the script itself or
// through dofile or loadfile: a sparse 20 GB file whose long comment never
// ends once took most of a minute to read and compile. A valid script up to
// the limit still runs; one byte more and it is refused as a failing one.
TEST_F(config_folder, files_past_the_size_limit_are_refused)
{
    const std::string names = "TERRENO_ALT = 'a' TERRENO_COR = 'b' ";
    const off_t huge = off_t(20000000000LL);
    const struct {
        off_t size;
        const char *tail;  // closes the comment: a valid script of that size
        int result;
    } files[] = {
        {SCRIPT_FILE_LIMIT, "]]", CONFIG_OK},
        {SCRIPT_FILE_LIMIT + 1, "]]", CONFIG_ERR_SCRIPT},
        {huge, "", CONFIG_ERR_SCRIPT},
    };
    const std::string text = dir + "/text.lua";
    for (const auto &f : files) {
        SCOPED_TRACE(std::to_string(f.size) + " bytes");
        sparse_file(dir + "/voxel.dat", names + "--[[", f.size, f.tail);
        height_map_file = "stale";
        EXPECT_EQ(read_config((dir + "/voxel.dat").c_str()), f.result);
        EXPECT_EQ(height_map_file, f.result == CONFIG_OK ? "a" : "stale");

        sparse_file(text, "ESCALA = 0.5 --[[", f.size, f.tail);
        for (const std::string &load : {"dofile('" + text + "')", "assert(loadfile('" + text + "'))()"}) {
            SCOPED_TRACE(load);
            EXPECT_EQ(run(names + load), f.result);
            EXPECT_EQ(height_scale, f.result == CONFIG_OK ? 0.5f : -1.0f);
        }
    }
}

// A chunk as a Lua string literal, every byte escaped.
static std::string lua_literal(const std::string &bytes)
{
    std::string out = "'";
    for (unsigned char c : bytes)
        out += "\\" + std::to_string(unsigned(c));
    return out + "'";
}

// Precompiled chunks are refused by every door of the base library, whatever
// mode is asked for; text chunks still pass through each of them.
TEST_F(config_folder, loaders_take_text_only)
{
    lua_State *L = luaL_newstate();
    ASSERT_EQ(luaL_loadstring(L, "TERRENO_ALT = 'a' TERRENO_COR = 'b'"), LUA_OK);
    std::string chunk;
    ASSERT_EQ(lua_dump(L, append_chunk, &chunk, 1), 0);
    lua_close(L);
    const std::string bin = lua_literal(chunk);
    const std::string text = "'TERRENO_ALT = \"a\" TERRENO_COR = \"b\"'";
    write_script(chunk, "/chunk.luac");
    write_script("TERRENO_ALT = 'a' TERRENO_COR = 'b'", "/text.lua");
    const std::string luac = "'" + dir + "/chunk.luac'", lua = "'" + dir + "/text.lua'";
    // One chunk from a reader, whole in its first piece.
    auto reader = [](const std::string &source) {
        return "local s = " + source + " local function r() local p = s s = nil return p end ";
    };

    const std::string refused[] = {
        "assert(load(" + bin + "))()",
        "assert(load(" + bin + ", 'c', 'b'))()",
        "assert(load(" + bin + ", 'c', 'bt', _G))()",
        reader(bin) + "assert(load(r, 'c', 'b'))()",
        "assert(loadfile(" + luac + ", 'b'))()",
        "assert(loadfile(" + luac + "))()",
        "dofile(" + luac + ")",
    };
    for (const std::string &script : refused) {
        SCOPED_TRACE(script);
        EXPECT_EQ(run(script), CONFIG_ERR_SCRIPT);
    }
    const std::string accepted[] = {
        "assert(load(" + text + ", 'c', 'b'))()",
        reader(text) + "assert(load(r, 'c', 'b'))()",
        "assert(loadfile(" + lua + ", 'b', _G))()",
        "dofile(" + lua + ")",
    };
    for (const std::string &script : accepted) {
        SCOPED_TRACE(script);
        EXPECT_EQ(run(script), CONFIG_OK);
        EXPECT_EQ(height_map_file, "a");
    }
}

// Files that are not regular files are refused without blocking: a FIFO as
// the script itself or given to dofile or loadfile (each once waited for
// ever for a writer), and a name with a NUL, which once ran the file named
// by the part before it.
TEST_F(config_folder, only_regular_files_by_their_whole_name)
{
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(read_config(fifo.c_str()), CONFIG_ERR_SCRIPT);
    write_script("TERRENO_ALT = 'a' TERRENO_COR = 'b'", "/text.lua");
    const std::string refused[] = {
        "dofile('" + fifo + "')",
        "assert(loadfile('" + fifo + "'))",
        "dofile('" + dir + "/text.lua\\0x')",
        "assert(loadfile('" + dir + "/text.lua\\0x'))()",
    };
    for (const std::string &script : refused) {
        SCOPED_TRACE(script);
        EXPECT_EQ(run(script + " TERRENO_ALT = 'a' TERRENO_COR = 'b'"), CONFIG_ERR_SCRIPT);
    }
}
