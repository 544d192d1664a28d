// Failures: one line on standard error naming the file and the cause, exit
// status 1 (2 for usage errors), and nothing left in or beside OUTDIR.
#include "import_fixture.h"
#include <sys/stat.h>
#include <unistd.h>

using namespace import_test;

namespace {

// Every test gets a small valid raster in `good`, so a refusal can be put down to the one bad
// argument the test adds. Most refusals go through expect_refused; usage errors, help and
// successful runs call run_tool directly.
class Errors : public ImportTest {
protected:
    fs::path good;
    void SetUp() override
    {
        // This override hides the base set-up, so it has to be called by hand, and first: the next
        // line already builds a path from dir.
        ImportTest::SetUp();
        good = dir / "good.tif";
        raster r;
        r.value = [](int i, int j, int) { return double(i + j); };
        // A fatal failure here makes GoogleTest skip the test body, so no test runs with a missing
        // `good`.
        ASSERT_TRUE(write_raster(good, r));
    }
    // Expects a refusal that names `named`, with OUTDIR as it was before.
    void expect_refused(const std::vector<std::string> &args, int status, const std::string &named,
                        const std::string &cause, const fs::path &outdir)
    {
        // The state is taken before the tool runs. OUTDIR may be absent, a plain file or a folder;
        // its entries are listed just for a folder, as directory_iterator throws on anything else.
        bool existed = fs::exists(outdir);
        std::vector<std::string> before;
        // An entry is recorded as its name, a colon and its first 64 bytes, such as
        // "mine.txt:kept", so added, removed or renamed files show up as well as changed
        // beginnings.
        if (existed && fs::is_directory(outdir))
            for (auto &e : fs::directory_iterator(outdir))
                before.push_back(e.path().filename().string() + ":" + slurp(e.path()).substr(0, 64));
        run_result r = run_tool(dir, args);
        EXPECT_EQ(r.status, status) << r.err;
        // Counting newlines pins the message to one finished line: a message without its line end
        // counts 0, and an extra warning from a library makes it 2.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(named), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(cause), std::string::npos) << r.err;
        EXPECT_EQ(fs::exists(outdir), existed);
        if (existed && fs::is_directory(outdir)) {
            std::vector<std::string> after;
            for (auto &e : fs::directory_iterator(outdir))
                after.push_back(e.path().filename().string() + ":" + slurp(e.path()).substr(0, 64));
            // directory_iterator promises no order, so both lists are sorted before they are
            // compared.
            std::sort(before.begin(), before.end());
            std::sort(after.begin(), after.end());
            EXPECT_EQ(after, before);
        }
        EXPECT_EQ(leftovers(), 0);
    }
};

TEST_F(Errors, UnusableInputsAreNamedWithTheirCause)
{
    fs::path text = dir / "notes.txt";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the tool reads it.
    std::ofstream(text) << "just some words, no raster\n";
    fs::path missing = dir / "missing.tif";

    raster empty;
    empty.has_nodata = true;
    empty.value = [](int, int, int) { return -9999.0; };
    fs::path void_file = dir / "void.tif";
    ASSERT_TRUE(write_raster(void_file, empty));

    raster complex_band;
    complex_band.type = GDT_CFloat32;
    fs::path complex_file = dir / "complex.tif";
    ASSERT_TRUE(write_raster(complex_file, complex_band));

    // Float cells that are NaN or infinite count as no-data.
    raster not_numbers;
    // Odd columns are NaN, columns 0, 4, 8 minus infinity and 2, 6, 10 plus infinity, so the
    // raster mixes all three kinds without one finite cell.
    not_numbers.value = [](int i, int, int) { return i % 2 ? NAN : (i % 4 ? HUGE_VAL : -HUGE_VAL); };
    fs::path nan_file = dir / "nan.tif";
    ASSERT_TRUE(write_raster(nan_file, not_numbers));

    // A picture is no elevation raster unless a band is chosen.
    raster rgb;
    rgb.type = GDT_Byte;
    rgb.bands = 3;
    // The remainder keeps values within a byte: i = 100, j = 10, b = 3 gives 310 % 256 = 54.
    rgb.value = [](int i, int j, int b) { return double((i * b + j) % 256); };
    fs::path rgb_file = dir / "photo.tif";
    ASSERT_TRUE(write_raster(rgb_file, rgb));

    // Not regular files: a FIFO (whose read would block) and a folder.
    fs::path fifo = dir / "pipe.tif";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::path folder = dir / "folder.tif";
    fs::create_directory(folder);

    // `cause` is matched as a part of the error line, accents included, so a reworded message in
    // the tool needs the same change here.
    struct {
        fs::path input;
        std::vector<std::string> options;
        const char *cause;
    } cases[] = {
        {text, {}, "não é um raster"},
        {missing, {}, "arquivo ou pasta inexistente"},
        {void_file, {}, "sem dados de altitude"},
        {nan_file, {}, "sem dados de altitude"},
        {complex_file, {}, "complexos"},
        {rgb_file, {}, "tem 3 bandas: escolha a das altitudes com --band N (uma imagem colorida vai com --colour)"},
        {rgb_file, {"--band", "4"}, "não tem a banda 4"},
        {good, {"--band", "2"}, "não tem a banda 2"},
        {fifo, {}, "não é um arquivo comum"},
        {folder, {}, "não é um arquivo comum"},
    };
    int n = 0;
    for (auto &c : cases) {
        SCOPED_TRACE(c.input.string());
        // Outputs are numbered rather than named after the input because photo.tif and good.tif
        // can serve several rows. No such folder exists yet, so expect_refused also checks that
        // the failed run created none.
        fs::path out = dir / ("out" + std::to_string(n++));
        // Options come before the two paths: the row with band 4 becomes --band 4 .../photo.tif
        // .../out6.
        std::vector<std::string> args = c.options;
        args.push_back(c.input.string());
        args.push_back(out.string());
        expect_refused(args, 1, c.input.string(), c.cause, out);
    }
}

TEST_F(Errors, UnusableColourImagesAreNamedWithTheirCause)
{
    fs::path text = dir / "notes.txt";
    std::ofstream(text) << "just some words, no raster\n";
    // One band: an elevation raster or a grey picture holds no colours.
    raster grey;
    grey.type = GDT_Byte;
    grey.value = [](int i, int, int) { return double(i * 3); };
    fs::path grey_file = dir / "grey.tif";
    ASSERT_TRUE(write_raster(grey_file, grey));
    // The copy keeps the byte type and the value function, which ignores the band, so both bands
    // hold the same greys.
    raster pair = grey;
    pair.bands = 2;
    fs::path pair_file = dir / "grey_alpha.tif";
    ASSERT_TRUE(write_raster(pair_file, pair));
    // A photo 100 km east of the elevation raster (same zone, same size).
    raster far;
    far.type = GDT_Byte;
    far.bands = 3;
    // gt[0] is the x of the raster's left edge; moving it alone leaves cell size and coordinate
    // system as they were, so the lack of overlap is what remains to refuse.
    far.gt[0] += 100000.0;
    far.value = [](int, int, int b) { return 60.0 * b; };
    fs::path far_file = dir / "elsewhere.tif";
    ASSERT_TRUE(write_raster(far_file, far));
    fs::path fifo = dir / "pipe.tif";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct {
        fs::path image;
        const char *cause;
    } cases[] = {
        {text, "não é um raster"},
        {grey_file, "tem uma banda, não as três de uma imagem RGB nem uma paleta"},
        {pair_file, "tem duas bandas"},
        {far_file, "não se sobrepõe ao raster de altitudes"},
        {fifo, "não é um arquivo comum"},
    };
    int n = 0;
    for (auto &c : cases) {
        SCOPED_TRACE(c.image.string());
        fs::path out = dir / ("out" + std::to_string(n++));
        // Two inputs are given, and the message must name the image, not the sound elevation
        // raster.
        expect_refused({"--colour", c.image.string(), good.string(), out.string()}, 1, c.image.string(), c.cause,
                       out);
    }
}

TEST_F(Errors, AnOutdirThatCannotBeWrittenIsRefused)
{
    // Below a plain file even root cannot make a folder.
    fs::path file = dir / "plain";
    std::ofstream(file) << "x";
    // The rows differ in what blocks the folder: a parent that is a plain file, OUTDIR itself
    // being a plain file, and parents that don't exist, which the tool is expected not to create.
    struct {
        fs::path outdir;
        const char *cause;
    } cases[] = {
        {file / "scene", "não é possível escrever"},
        {file, "não é uma pasta"},
        {dir / "no" / "such" / "parent", "não é possível escrever"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.outdir.string());
        expect_refused({good.string(), c.outdir.string()}, 1, c.outdir.string(), c.cause, c.outdir);
    }
    // Root ignores permission bits, so this case would not be refused for it. Read and execute
    // stay set so that expect_refused can still list the folder.
    if (geteuid() != 0) {
        fs::path locked = dir / "locked";
        fs::create_directory(locked);
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
        expect_refused({good.string(), locked.string()}, 1, locked.string(), "não é possível escrever", locked);
    }
}

TEST_F(Errors, AnExistingSceneIsKeptUnlessForced)
{
    fs::path out = dir / "scene";
    fs::create_directory(out);
    std::ofstream(out / "voxel.dat") << "ESCALA = 1\n";
    std::ofstream(out / "mine.txt") << "kept";
    // The refusal must name voxel.dat, and the snapshot covers both planted files.
    expect_refused({good.string(), out.string()}, 1, out.string(), "voxel.dat", out);

    // Forcing replaces the scene but not the folder: the unrelated mine.txt has to survive.
    run_result r = run_tool(dir, {"--force", good.string(), out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    scene s;
    ASSERT_TRUE(read_scene(out, &s));
    EXPECT_EQ(slurp(out / "mine.txt"), "kept");
    EXPECT_EQ(leftovers(), 0);
}

TEST_F(Errors, UsageErrorsExitWithStatusTwo)
{
    // One path serves all rows, since none may create it; a row that did would make the later ones
    // fail too.
    fs::path out = dir / "out";
    // Values are given both as a separate argument and after an equals sign. The rows ending in
    // --colour or --band leave the option without its value, and the empty row passes no arguments
    // at all.
    const std::vector<std::string> cases[] = {
        {},
        {good.string()},
        {"--size", "0", good.string(), out.string()},
        {"--size", "100000", good.string(), out.string()},
        {"--size=12x", good.string(), out.string()},
        {"--exaggeration", "-1", good.string(), out.string()},
        {"--wrap", "sideways", good.string(), out.string()},
        {"--fixed", "--size", "300", good.string(), out.string()},
        {"--frobnicate", good.string(), out.string()},
        {good.string(), out.string(), "third"},
        {"--colour"},
        {"--band", "0", good.string(), out.string()},
        {"--band=red", good.string(), out.string()},
        {"--band"},
    };
    for (auto &args : cases) {
        std::string line;
        for (auto &a : args)
            line += a + " ";
        SCOPED_TRACE(line);
        run_result r = run_tool(dir, args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // A usage error has no file to name, so the line is recognised by its pointer to --help
        // instead of going through expect_refused.
        EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST_F(Errors, HelpAndVersion)
{
    run_result help = run_tool(dir, {"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char *option : {"--size", "--band", "--fixed", "--exaggeration", "--wrap", "--colour", "--no-pads", "--force",
                               "--no-shift", "--quiet", "ENTRADA PASTA"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    run_result version = run_tool(dir, {"--version"});
    EXPECT_EQ(version.status, 0);
    // Equality, not a search: standard output may hold nothing besides this line.
    EXPECT_EQ(version.out, std::string("voxel-import ") + VOXEL_VERSION + "\n");
}

TEST_F(Errors, QuietWhenStandardErrorIsNotATerminal)
{
    // No progress line into a file; --quiet also drops the notes.
    raster r;
    // Without a coordinate system the import succeeds but has something to note, which gives
    // --quiet a message to suppress.
    r.epsg = 0;
    r.value = [](int i, int, int) { return double(i); };
    fs::path input = dir / "bare.tif";
    ASSERT_TRUE(write_raster(input, r));
    run_result plain = run_tool(dir, {input.string(), (dir / "a").string()});
    EXPECT_EQ(plain.status, 0);
    // Progress is recognised by its percent sign, so a note containing one would fail here too.
    EXPECT_EQ(plain.err.find('%'), std::string::npos) << plain.err;
    EXPECT_NE(plain.err.find("sem sistema de coordenadas"), std::string::npos) << plain.err;
    // A second folder is needed: "a" now holds a scene and would be refused without --force.
    run_result quiet = run_tool(dir, {"--quiet", input.string(), (dir / "b").string()});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
}

}  // namespace
