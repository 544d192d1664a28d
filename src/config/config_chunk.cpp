// Text chunks from files for the configuration script: the main chunk and
// what loadfile and dofile read, opened so that no FIFO or device can block,
// no larger than a script can be, and read within the script's time.
#include "config/config_sandbox.h"
#include "platform/regular_file.h"
#include <cstdio>
#include <cstring>

namespace {

struct chunk_reader {
    FILE *file;
    bool started;
    bool refused;  // too large or out of time: whatever was read is dropped
    long bytes_read;
    char buffer[4096];
};

// Reading and compiling run no instruction, so the budget's hook never sees
// them: the size and the clock are checked here, block by block (a file may
// grow after its size was taken).
size_t read_block(chunk_reader *r)
{
    if (r->refused)
        return 0;
    if (sandbox_out_of_time()) {
        r->refused = true;
        return 0;
    }
    size_t count = std::fread(r->buffer, 1, sizeof r->buffer, r->file);
    r->bytes_read += long(count);
    if (r->bytes_read > SCRIPT_FILE_LIMIT) {
        r->refused = true;
        return 0;
    }
    return count;
}

// The first block loses a UTF-8 byte order mark and a first line that starts
// with '#' (its line break stays, so line numbers still count it), as Lua's
// own file loader does.
const char *first_block(chunk_reader *r, size_t *size)
{
    size_t count = read_block(r);
    size_t at = 0;
    if (count >= 3 && std::memcmp(r->buffer, "\xef\xbb\xbf", 3) == 0)
        at = 3;
    if (at < count && r->buffer[at] == '#') {
        for (;;) {
            const void *end = std::memchr(r->buffer + at, '\n', count - at);
            if (end) {
                at = size_t(static_cast<const char *>(end) - r->buffer);
                break;
            }
            count = read_block(r);
            at = 0;
            if (count == 0)
                break;
        }
    }
    *size = count - at;
    return *size ? r->buffer + at : nullptr;
}

const char *read_chunk(lua_State *, void *data, size_t *size)
{
    chunk_reader *r = static_cast<chunk_reader *>(data);
    if (!r->started) {
        r->started = true;
        return first_block(r, size);
    }
    *size = read_block(r);
    return *size ? r->buffer : nullptr;
}

}  // namespace

int sandbox_load_file(lua_State *L, const char *path, size_t path_length)
{
    if (std::strlen(path) != path_length) {
        lua_pushliteral(L, "file name holds a NUL byte");
        return LUA_ERRFILE;
    }
    // Everything that may raise a memory error comes before the open or
    // after the close, so that no error leaves the file open.
    lua_pushfstring(L, "@%s", path);
    chunk_reader *r = static_cast<chunk_reader *>(lua_newuserdatauv(L, sizeof(chunk_reader), 0));
    r->file = open_regular_file(path);
    r->started = false;
    r->refused = false;
    r->bytes_read = 0;
    if (!r->file) {
        lua_pop(L, 2);
        lua_pushfstring(L, "cannot open %s", path);
        return LUA_ERRFILE;
    }
    if (opened_file_size(r->file) > SCRIPT_FILE_LIMIT) {
        std::fclose(r->file);
        r->file = nullptr;
        lua_pop(L, 2);
        lua_pushfstring(L, "%s is too large for a script", path);
        return LUA_ERRFILE;
    }
    int status = lua_load(L, read_chunk, r, lua_tostring(L, -2), "t");
    bool failed = std::ferror(r->file) != 0;
    bool refused = r->refused;
    std::fclose(r->file);
    r->file = nullptr;
    // Chunk name and reader go; the function or the message stays.
    lua_rotate(L, -3, 1);
    lua_pop(L, 2);
    if (refused) {
        lua_pop(L, 1);
        lua_pushfstring(L, "%s is too large or too slow to read", path);
        return LUA_ERRFILE;
    }
    if (status == LUA_OK && failed) {
        lua_pop(L, 1);
        lua_pushfstring(L, "cannot read %s", path);
        return LUA_ERRFILE;
    }
    return status;
}
