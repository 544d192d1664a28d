// Test-side TIFF fixtures written through libtiff's own encoder; the
// expected planes are derived from the same sample pattern.
#include "tiff_writer.h"
#include "test_files.h"
#include <cstring>
#include <vector>

// Turns a fixture description into a TIFF on disk whose samples follow from their position, so a
// test can call the same pattern functions to work out the picture it expects. write_tiff sets the
// tags of each page, then sends pattern values through put_sample into tiles or scanlines, and
// stops at the first failed write of image data. drop_photometric_tag edits the bytes of a
// finished file, so it has to run after write_tiff.
unsigned tiff_fixture_sample(const tiff_fixture &f, uint32_t x, uint32_t y, int s, int page)
{
    unsigned v = x * 37u + y * 11u + unsigned(s) * 101u + unsigned(page) * 53u + (x * y) % 5u;
    // The mask keeps the low bits: x 3, y 2, s 1, page 0 gives 235, which stays 235 at 8 bits and
    // becomes 11 at 4. At 32 bits the shift itself would be undefined, so the value passes
    // unmasked.
    return f.bits >= 32 ? v : v & ((1u << f.bits) - 1u);
}

uint16_t tiff_fixture_colour_map(int i, int c)
{
    // Entries 0 and 1 carry the values whose top byte needs no rounding to
    // get right: 0x80FF gives 0x80 and 0xFFFF gives 0xFF.
    if (i == 0) return c == 0 ? 0x80FF : 0x0000;
    if (i == 1) return c == 0 ? 0xFFFF : 0x7F00;
    // Large sums wrap to 16 bits. Entry 2 of channel 1 is 2 * 0x1001 + 0x3210 + 0x11 = 0x5223.
    return uint16_t(i * (0x0101 + c * 0x0F00) + c * 0x3210 + 0x11);
}

namespace {

// Packs samples into a stored row (most significant bits first), or as
// native 16- and 32-bit words, which libtiff writes in the file's order.
void put_sample(std::vector<uint8_t> &row, size_t n, unsigned bits, unsigned value)
{
    // 32-bit samples are stored as floats holding the pattern's number, not its bit pattern.
    if (bits == 32) {
        float v = float(value);
        std::memcpy(&row[n * 4], &v, 4);
    } else if (bits == 16) {
        uint16_t v = uint16_t(value);
        std::memcpy(&row[n * 2], &v, 2);
    } else {
        size_t bit = n * bits;
        // The OR needs a zeroed row and a value already masked to its width. With 1-bit samples, n
        // = 5 shifts by 2; with 4-bit samples, n = 1 shifts by 0 and fills the low half.
        row[bit / 8] |= uint8_t(value << (8 - bits - bit % 8));
    }
}

}  // namespace

bool write_tiff(const std::string &path, const tiff_fixture &f)
{
    TIFF *tif = TIFFOpen(path.c_str(), "w");
    if (!tif) return false;
    bool ok = true;
    for (int page = 0; page < f.pages && ok; page++) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, f.width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, f.height);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, f.bits);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, f.samples);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, f.photometric);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, f.compression);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, f.planar);
        if (f.sample_format) TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, f.sample_format);
        if (f.orientation) TIFFSetField(tif, TIFFTAG_ORIENTATION, f.orientation);
        // Predictor belongs to the codec, so libtiff knows the tag only once Compression is set.
        if (f.predictor) TIFFSetField(tif, TIFFTAG_PREDICTOR, f.predictor);
        if (f.samples == 2 || f.samples == 4) {
            uint16_t extra = EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
        }
        if (f.photometric == PHOTOMETRIC_PALETTE) {
            // libtiff reads 2^BitsPerSample entries from each array, so the depth must be set
            // first; 4 bits means 16 entries.
            size_t n = size_t(1) << f.bits;
            std::vector<uint16_t> map[3];
            for (int c = 0; c < 3; c++)
                for (size_t i = 0; i < n; i++)
                    map[c].push_back(tiff_fixture_colour_map(int(i), c));
            TIFFSetField(tif, TIFFTAG_COLORMAP, map[0].data(), map[1].data(), map[2].data());
        }
        bool separate = f.planar == PLANARCONFIG_SEPARATE;
        int per_row = separate ? 1 : f.samples;
        int planes = separate ? f.samples : 1;
        if (f.tile) {
            // libtiff accepts only multiples of 16 here when writing, and the tile sizes below are
            // computed from these tags.
            TIFFSetField(tif, TIFFTAG_TILEWIDTH, f.tile);
            TIFFSetField(tif, TIFFTAG_TILELENGTH, f.tile);
            std::vector<uint8_t> tile(size_t(TIFFTileSize(tif)));
            size_t tile_row = size_t(TIFFTileRowSize(tif));
            for (uint32_t ty = 0; ty < f.height && ok; ty += f.tile)
                for (uint32_t tx = 0; tx < f.width && ok; tx += f.tile) {
                    std::fill(tile.begin(), tile.end(), 0);
                    for (uint32_t y = 0; y < f.tile; y++) {
                        std::vector<uint8_t> row(tile_row, 0);
                        // Pixels beyond the picture stay zero: at width 20 and tile side 16, the
                        // second tile has 4 real columns and 12 of padding.
                        for (uint32_t x = 0; x < f.tile; x++)
                            for (int s = 0; s < per_row; s++)
                                if (tx + x < f.width && ty + y < f.height)
                                    put_sample(row, x * per_row + s, f.bits, tiff_fixture_sample(f, tx + x, ty + y, s, page));
                        std::copy(row.begin(), row.end(), tile.begin() + y * tile_row);
                    }
                    ok = TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0) > 0;
                }
        } else {
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, f.rows_per_strip);
            size_t row_bytes = size_t(TIFFScanlineSize(tif));
            // Rows go in order within a plane, since compressed strips cannot be written at
            // random.
            for (int plane = 0; plane < planes && ok; plane++)
                for (uint32_t y = 0; y < f.height && ok; y++) {
                    std::vector<uint8_t> row(row_bytes, 0);
                    for (uint32_t x = 0; x < f.width; x++)
                        for (int s = 0; s < per_row; s++)
                            put_sample(row, x * per_row + s, f.bits, tiff_fixture_sample(f, x, y, plane + s, page));
                    ok = TIFFWriteScanline(tif, row.data(), y, uint16_t(plane)) > 0;
                }
        }
        // Ends this page's directory, so the next pass sets its tags afresh. A single page is left
        // for TIFFClose to write out.
        if (ok && f.pages > 1) ok = TIFFWriteDirectory(tif) != 0;
    }
    TIFFClose(tif);
    return ok;
}

bool drop_photometric_tag(const std::string &path)
{
    std::vector<uint8_t> bytes = file_bytes(path);
    // libtiff writes the host's order; these tests run little-endian.
    if (bytes.size() < 8 || bytes[0] != 'I') return false;
    // Bytes 4 to 7 of the header hold the first directory's offset, low byte first.
    uint32_t ifd = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | uint32_t(bytes[7]) << 24;
    if (ifd + 2 > bytes.size()) return false;
    unsigned count = bytes[ifd] | bytes[ifd + 1] << 8;
    for (unsigned i = 0; i < count; i++) {
        // Entries of 12 bytes follow the two-byte count: with the directory at 8, entry 2 starts
        // at 34.
        size_t entry = ifd + 2 + 12 * size_t(i);
        if (entry + 12 > bytes.size()) return false;
        if ((bytes[entry] | bytes[entry + 1] << 8) == TIFFTAG_PHOTOMETRIC) {
            // Tags 262 and 263 are 0x0106 and 0x0107, so the high byte can stay.
            bytes[entry] = TIFFTAG_THRESHHOLDING & 0xff;  // 263: the next tag number, so order holds
            write_bytes(path, bytes);
            return true;
        }
    }
    return false;
}
