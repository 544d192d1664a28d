// Parser of voxel-import's command line: GNU-style long options, with the
// value either in the next word or after "=", and "--" ending the options.
#include "import/options.h"
#include "import/levels.h"
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Takes a decimal number from the whole of text and writes *value only on success. "12x" is
// refused because strtol stops at the x; the callers check the lower bound themselves.
static bool parse_int(const std::string &text, int *value)
{
    if (text.empty() || text[0] == '+' || text[0] == '-')
        return false;
    char *end = nullptr;
    // strtol sets errno on overflow but never clears it, so a value left by an earlier call would
    // refuse a good number.
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    // The cap of 1000000000 keeps a large number from overflowing int where long is wider.
    if (errno != 0 || *end != '\0' || v > 1000000000L)
        return false;
    *value = int(v);
    return true;
}

// Like parse_int, but for a real number above 0, up to and including IMPORT_MAX_EXAGGERATION, so
// "1.5" and "2e1" both pass.
static bool parse_factor(const std::string &text, double *value)
{
    if (text.empty())
        return false;
    char *end = nullptr;
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    // strtod also reads "nan", for which both range comparisons are false, so only the isfinite
    // test refuses it.
    if (errno != 0 || *end != '\0' || !std::isfinite(v) || v <= 0.0 || v > IMPORT_MAX_EXAGGERATION)
        return false;
    *value = v;
    return true;
}

// The limits 4096, 512 and 1000 are typed out in the text, so a change to IMPORT_DEFAULT_CAP,
// IMPORT_FIXED_SIZE or IMPORT_MAX_EXAGGERATION has to be repeated here by hand.
const char *options_help()
{
    return "Uso: voxel-import [OPÇÃO]... ENTRADA PASTA\n"
           "Faz de dados de altitude que o GDAL lê (GeoTIFF, SRTM .hgt, grade ASCII da ESRI, ...)\n"
           "uma pasta de cena para voxel_float e voxel_fixed.\n"
           "\n"
           "  --size N            lado maior dos mapas em células (padrão: a resolução mais\n"
           "                      fina do raster, no máximo 4096)\n"
           "  --fixed             exatamente 512 x 512 células do quadrado central, para voxel_fixed\n"
           "  --band N            a banda de ENTRADA que guarda as altitudes (necessária quando\n"
           "                      ENTRADA tem mais de uma)\n"
           "  --exaggeration F    exagero vertical sobre as proporções verdadeiras (padrão 1,\n"
           "                      no máximo 1000)\n"
           "  --wrap blend|none   blend: faz as bordas opostas se encontrarem (padrão); none:\n"
           "                      mantém o raster como está\n"
           "  --colour IMAGEM     mapa de cores de um raster RGB em vez das altitudes\n"
           "  --dither            pontilha a imagem de --colour ao reduzir suas cores\n"
           "  --no-pads           mantém o terreno sob os nove objetos como medido\n"
           "  --no-shift          não desloca o mapa para a partida da câmera\n"
           "  --force             substitui a cena de uma PASTA que contém voxel.dat\n"
           "  --quiet             sem linha de progresso nem notas\n"
           "  --help              mostra esta ajuda e sai\n"
           "  --version           mostra a versão e sai\n"
           "\n"
           "Estado de saída: 0 em caso de sucesso, 1 em caso de falha, 2 num erro de uso.\n";
}

// Collects into a local o and copies it to *out only before OPTIONS_RUN, so other results leave
// the caller's options as they were. *error is written only with OPTIONS_USAGE. A repeated option
// overrides its earlier value.
options_result parse_options(int argc, char **argv, import_options *out, std::string *error)
{
    import_options o;
    int positional = 0;
    bool options_done = false;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        // A lone "-" or an empty word is too short to be an option and counts as positional; after
        // "--" so does a word such as "-x.tif".
        if (options_done || arg.size() < 2 || arg[0] != '-') {
            if (positional == 0)
                o.input = arg;
            else if (positional == 1)
                o.outdir = arg;
            else {
                *error = "argumento inesperado '" + arg + "'";
                return OPTIONS_USAGE;
            }
            positional++;
            continue;
        }
        if (arg == "--") {
            options_done = true;
            continue;
        }
        std::string name = arg, value;
        bool has_value = false;
        size_t eq = arg.find('=');
        // Only the first "=" splits, so "--colour=a=b.tif" gives the value "a=b.tif". A short form
        // such as "-q=1" is not split and ends as an unknown option.
        if (arg.compare(0, 2, "--") == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            has_value = true;
        }
        // An option that takes a value must be listed here as well as in the chain below, or its
        // value is refused or read as a positional.
        bool wants_value = name == "--size" || name == "--band" || name == "--exaggeration" || name == "--wrap" || name == "--colour";
        if (wants_value && !has_value) {
            if (i + 1 >= argc) {
                *error = "a opção '" + name + "' precisa de um valor";
                return OPTIONS_USAGE;
            }
            // The next word is taken whatever it looks like, and ++i keeps the loop from reading
            // it again: "--size --fixed" fails in parse_int with "--fixed" as the number.
            value = argv[++i];
        } else if (!wants_value && has_value) {
            *error = "a opção '" + name + "' não leva valor";
            return OPTIONS_USAGE;
        }
        // Returning at once skips the checks after the loop, so help needs no positionals; a bad
        // word earlier in the line is still reported first.
        if (name == "--help" || name == "-h")
            return OPTIONS_HELP;
        if (name == "--version")
            return OPTIONS_VERSION;
        if (name == "--size") {
            if (!parse_int(value, &o.size) || o.size < 1 || o.size > IMPORT_MAX_SIZE) {
                *error = "--size quer um número inteiro de 1 a " + std::to_string(IMPORT_MAX_SIZE) + ", não '" + value + "'";
                return OPTIONS_USAGE;
            }
        } else if (name == "--band") {
            if (!parse_int(value, &o.band) || o.band < 1) {
                *error = "--band quer um número de banda a partir de 1, não '" + value + "'";
                return OPTIONS_USAGE;
            }
        } else if (name == "--exaggeration") {
            if (!parse_factor(value, &o.exaggeration)) {
                *error = "--exaggeration quer um número acima de 0 e no máximo 1000, não '" + value + "'";
                return OPTIONS_USAGE;
            }
        } else if (name == "--wrap") {
            if (value == "none")
                o.seamless = false;
            else if (value == "blend")
                o.seamless = true;
            else {
                *error = "--wrap quer 'blend' ou 'none', não '" + value + "'";
                return OPTIONS_USAGE;
            }
        } else if (name == "--colour") {
            // An empty colour means that no image was asked for, so "--colour=" cannot be let
            // through.
            if (value.empty()) {
                *error = "--colour quer um arquivo de imagem";
                return OPTIONS_USAGE;
            }
            o.colour = value;
        } else if (name == "--fixed")
            o.fixed = true;
        else if (name == "--dither")
            o.dither = true;
        else if (name == "--no-pads")
            o.pads = false;
        else if (name == "--no-shift")
            o.shift = false;
        else if (name == "--force")
            o.force = true;
        else if (name == "--quiet" || name == "-q")
            o.quiet = true;
        else {
            *error = "opção desconhecida '" + arg + "'";
            return OPTIONS_USAGE;
        }
    }
    if (positional < 2) {
        *error = positional == 0 ? "faltam ENTRADA e PASTA" : "falta PASTA";
        return OPTIONS_USAGE;
    }
    // --size refuses 0, so a nonzero size shows that it was given. Testing after the loop catches
    // the pair in either order.
    if (o.fixed && o.size != 0) {
        *error = "--fixed e --size não se combinam";
        return OPTIONS_USAGE;
    }
    if (o.dither && o.colour.empty()) {
        *error = "--dither vale só com --colour";
        return OPTIONS_USAGE;
    }
    *out = o;
    return OPTIONS_RUN;
}
