// Scene output. voxel.dat goes last both when written and when moved, so a
// folder that has it holds a complete scene; a signal during the run removes
// the temporary folder with async-signal-safe calls only.
#include "import/scene_out.h"
#include "import/messages.h"
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include "scene/facade.h"
#include "scene/pcx_writer.h"
#pragma GCC diagnostic pop
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Checks that an output folder can take a scene, writes the scene's four files into a hidden
// temporary folder beside it, then renames them into place. The order of this table drives
// everything: entry i has its path in temp_paths[i + 1], is the i-th file written and the i-th
// moved, so the config file must stay last. Paths and live flag are static because a signal
// handler receives nothing but the signal number. They describe one run, so two scene_write calls
// must not overlap.
static const char *const SCENE_FILES[] = {SCENE_HEIGHT_FILE, SCENE_COLOUR_FILE, SCENE_TEXTURE_FILE,
                                          SCENE_CONFIG_FILE};
constexpr int SCENE_FILE_COUNT = 4;

// The temporary folder and its files' paths, for the signal handler.
static char temp_paths[SCENE_FILE_COUNT + 1][4096];
// Raised once all the paths are filled in and lowered when the folder has been moved or removed,
// so the handler doesn't act on half-built paths.
static volatile sig_atomic_t temp_live = 0;

// Uses the ready-made char buffers and allocates nothing, since the signal handler calls it too.
// Files not yet written just make unlink fail, which is ignored; they go first because rmdir needs
// an empty folder.
static void scene_remove_temp()
{
    for (int i = 0; i < SCENE_FILE_COUNT; i++)
        unlink(temp_paths[i + 1]);
    rmdir(temp_paths[0]);
}

static void scene_on_signal(int sig)
{
    if (temp_live)
        scene_remove_temp();
    // With the default action back, raising the signal again ends the process by that signal, and
    // its parent sees the true cause.
    signal(sig, SIG_DFL);
    raise(sig);
}

void scene_cleanup_on_signals()
{
    signal(SIGINT, scene_on_signal);
    signal(SIGTERM, scene_on_signal);
    signal(SIGHUP, scene_on_signal);
}

static bool is_dir(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Works on the text alone: "/a/b//" gives "/a", "/scene" gives "/", and a bare "scene" gives ".".
static std::string parent_of(const std::string &path)
{
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    size_t slash = p.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : p.substr(0, slash);
}

static std::string base_of(const std::string &path)
{
    std::string p = path;
    // Without this, "out/" would yield an empty name; the size test keeps "/" itself from
    // vanishing.
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

bool outdir_usable(const std::string &outdir, bool force, std::string *error)
{
    struct stat st;
    if (stat(outdir.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) {
            *error = "existe e não é uma pasta";
            return false;
        }
        // Only the config file marks a scene, so a folder holding other files is accepted without
        // force.
        if (!force && access((outdir + "/" + SCENE_CONFIG_FILE).c_str(), F_OK) == 0) {
            *error = "já contém uma cena (voxel.dat); --force a substitui";
            return false;
        }
        if (access(outdir.c_str(), W_OK | X_OK) != 0) {
            *error = std::string("não é possível escrever: ") + import_errno_text(errno);
            return false;
        }
        return true;
    }
    // ENOENT leaves the name free to create, or means a missing parent, which the next check
    // reports.
    if (errno != ENOENT) {
        *error = std::string("não é possível escrever: ") + import_errno_text(errno);
        return false;
    }
    std::string parent = parent_of(outdir);
    if (stat(parent.c_str(), &st) != 0) {
        *error = std::string("não é possível escrever: pasta de cima: ") + import_errno_text(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        *error = "não é possível escrever: a de cima não é uma pasta";
        return false;
    }
    if (access(parent.c_str(), W_OK | X_OK) != 0) {
        *error = std::string("não é possível escrever: pasta de cima: ") + import_errno_text(errno);
        return false;
    }
    return true;
}

// Lua comment text: one line, no control characters.
static std::string comment_line(const std::string &text)
{
    // A newline would end the Lua comment and turn the rest into script. The cast keeps bytes from
    // 128 up, as in UTF-8 accents, from looking negative and being replaced.
    std::string out;
    for (char ch : text)
        out += (static_cast<unsigned char>(ch) < 32 || ch == 127) ? '?' : ch;
    return out;
}

static bool write_config(const char *path, const scene_content &scene)
{
    FILE *file = std::fopen(path, "wb");
    if (!file)
        return false;
    int n = std::fprintf(file,
                         "-- %s\n"
                         "ESCALA = %.9g\n"
                         "TERRENO_ALT = \"%s\"\n"
                         "TERRENO_COR = \"%s\"\n",
                         comment_line(scene.comment).c_str(), scene.scale, SCENE_HEIGHT_FILE, SCENE_COLOUR_FILE);
    bool ok = n > 0;
    // Closing flushes the buffer, so a full disk may show only here; fclose stands first in the
    // test so that the file is closed even after a failed print.
    ok = (std::fclose(file) == 0) && ok;
    return ok;
}

// Sets *failed to the 1-based number of the file before trying it, so the caller can name the
// culprit as SCENE_FILES[failed - 1].
static bool write_files(const scene_content &scene, int *failed)
{
    // Grey ramp of 256 r, g, b triples: height 200 is shown as (200, 200, 200).
    uint8_t grey[768];
    for (int i = 0; i < 256; i++)
        grey[i * 3] = grey[i * 3 + 1] = grey[i * 3 + 2] = uint8_t(i);
    facade_planes facade;
    scene_build_facade(1, facade);  // the demo scene's own facade
    *failed = 1;
    if (!pcx_write_indexed(temp_paths[1], scene.width, scene.height, scene.heights, grey))
        return false;
    *failed = 2;
    if (!pcx_write_indexed(temp_paths[2], scene.width, scene.height, scene.colour, scene.palette))
        return false;
    *failed = 3;
    if (!pcx_write_rgb(temp_paths[3], FACADE_SIZE, FACADE_SIZE, facade.red.data(), facade.green.data(),
                       facade.blue.data()))
        return false;
    *failed = 4;
    return write_config(temp_paths[4], scene);
}

bool scene_write(const std::string &outdir, const scene_content &scene, std::string *file, std::string *error)
{
    std::string parent = parent_of(outdir);
    std::string templ = parent + "/." + base_of(outdir) + ".voxel-import-XXXXXX";
    // The 32 spare bytes cover a slash, the longest file name (12 characters) and the terminator,
    // 14 in all.
    if (templ.size() + 32 >= sizeof temp_paths[0]) {
        *file = outdir;
        *error = "nome longo demais";
        return false;
    }
    // mkdtemp replaces the X's in this buffer, so the file paths can be built only after it
    // succeeds.
    std::strcpy(temp_paths[0], templ.c_str());
    for (int i = 0; i < SCENE_FILE_COUNT; i++)
        temp_paths[i + 1][0] = '\0';
    if (!mkdtemp(temp_paths[0])) {
        *file = outdir;
        *error = std::string("não é possível escrever: ") + import_errno_text(errno);
        return false;
    }
    // mkdtemp makes the folder private; the scene gets a plain folder's mode.
    mode_t mask = umask(0);
    // umask can be read only by setting it, so it is put back at once; a mask of 022 gives mode
    // 0755.
    umask(mask);
    chmod(temp_paths[0], 0777 & ~mask);
    for (int i = 0; i < SCENE_FILE_COUNT; i++) {
        std::string path = std::string(temp_paths[0]) + "/" + SCENE_FILES[i];
        std::memcpy(temp_paths[i + 1], path.c_str(), path.size() + 1);  // fits: checked above
    }
    temp_live = 1;
    int failed = 0;
    // Cleared so that a failure which sets no errno gets the general message, not a stale cause.
    errno = 0;
    if (!write_files(scene, &failed)) {
        // Saved before the string work and the cleanup, which may change errno.
        int e = errno;
        *file = outdir + "/" + SCENE_FILES[failed - 1];
        *error = std::string("não é possível escrever: ") + (e ? import_errno_text(e) : "falha na escrita");
        scene_remove_temp();
        temp_live = 0;
        return false;
    }
    // A new folder: the temporary one becomes it in one step.
    if (!is_dir(outdir) && rename(temp_paths[0], outdir.c_str()) == 0) {
        temp_live = 0;
        return true;
    }
    // An existing folder: the files move in one by one, voxel.dat last. A
    // failed move takes back the files this run added.
    bool added[SCENE_FILE_COUNT] = {false, false, false, false};
    for (int i = 0; i < SCENE_FILE_COUNT; i++) {
        std::string target = outdir + "/" + SCENE_FILES[i];
        // Must be asked before the rename, after which the target exists either way.
        bool existed = access(target.c_str(), F_OK) == 0;
        if (rename(temp_paths[i + 1], target.c_str()) != 0) {
            int e = errno;
            *file = target;
            *error = std::string("não é possível escrever: ") + import_errno_text(e);
            for (int k = 0; k < i; k++)
                if (added[k])
                    unlink((outdir + "/" + SCENE_FILES[k]).c_str());
            scene_remove_temp();
            temp_live = 0;
            return false;
        }
        added[i] = !existed;
    }
    // All four files have moved out, so the folder is empty and can go.
    rmdir(temp_paths[0]);
    temp_live = 0;
    return true;
}
