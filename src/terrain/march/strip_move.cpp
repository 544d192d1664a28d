// The strip's move into the row-major frame images, written once over the
// vector width and compiled for every Highway target: blocks of N x N
// pixels turned in registers, N the lanes of a vector of 32-bit pixels (at
// most sixteen), and the sky rows above the strip's columns.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "terrain/march/strip_move.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>
#include <hwy/cache_control.h>
#include "terrain/march/lanes-inl.h"
#include "terrain/march/strip.h"
#include "terrain/terrain.h"
#include "state/state.h"
#include <algorithm>
#include <cstring>

HWY_BEFORE_NAMESPACE();
namespace voxel {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The frame's pointers and choices of one strip's move.
struct move_target {
    uint8_t *rgb;       // frame row 0, column c0
    float *depth;       // the same in the depth image; null without depth
    size_t row_bytes;   // 3 x view_width
    size_t row_floats;  // view_width
    int n;              // columns
    bool codes;         // depths from the pixels' steps, not the depth strip
    // Depth rows of whole blocks start on a cache line and a vector is
    // whole lines: they are streamed. Nothing reads the depth image before
    // the frame's upload, and such stores need not read each line first
    // (bench/README.md, "Measured choices").
    bool stream;
};

// The depth of the strip pixel at offset at (column i's row r is at
// i x strip_stride + r).
inline float depth_at(bool codes, size_t at)
{
    return codes ? depth_table[strip_rgb[at] >> 24] : strip_depth[at];
}

#if HWY_TARGET == HWY_SCALAR
// One lane (Highway's fallback where the compiler's emulated 128-bit
// vectors are broken): no block to turn, every pixel moved by itself.
constexpr size_t N = 1;

void move_rows(const move_target &t, int r, int end)
{
    for (; r < end; r++)
        for (int i = 0; i < t.n; i++) {
            const size_t at = size_t(i) * strip_stride + size_t(r);
            std::memcpy(t.rgb + size_t(r) * t.row_bytes + 3 * size_t(i), strip_rgb + at, 3);
            if (t.depth)
                t.depth[size_t(r) * t.row_floats + size_t(i)] = depth_at(t.codes, at);
        }
}

void move_sky_rows(const move_target &t, int r, int end)
{
    for (; r < end; r++)
        for (int i = 0; i < t.n; i++) {
            std::memcpy(t.rgb + size_t(r) * t.row_bytes + 3 * size_t(i), strip_sky_column + r, 3);
            if (t.depth)
                t.depth[size_t(r) * t.row_floats + size_t(i)] = strip_sky_depth_column[r];
        }
}
#else
// One block's pixels: a vector per strip column, and after the turn a
// vector per frame row. Sixteen columns is one cache line of each strip
// column. Scalable vectors take 128 bits, since N must be known when
// compiling.
#if HWY_HAVE_SCALABLE
using block_tag = hn::CappedTag<uint32_t, 4>;
#else
using block_tag = hn::CappedTag<uint32_t, 16>;
#endif
constexpr size_t N = hn::MaxLanes(block_tag());
static_assert(N >= 4 && N % 4 == 0, "a block turns groups of four 128-bit lanes");
using block_vec = hn::Vec<block_tag>;

#if HWY_HAVE_SCALABLE
// Scalable vectors are sizeless and no array may hold them: the block's vectors
// live in memory there.
struct block_vecs {
    uint32_t lanes[N * N];
    HWY_INLINE block_vec get(size_t k) const { return hn::LoadU(block_tag(), lanes + k * N); }
    HWY_INLINE void set(size_t k, block_vec v) { hn::StoreU(v, block_tag(), lanes + k * N); }
};
#else
struct block_vecs {
    block_vec v[N];
    // Written out, so that it is built for the target like the rest.
    HWY_INLINE block_vecs() {}
    HWY_INLINE block_vec get(size_t k) const { return v[k]; }
    HWY_INLINE void set(size_t k, block_vec x) { v[k] = x; }
};
#endif

// a holds strip column q's N rows at q (depths go through as their bits);
// afterwards it holds frame row k of the N columns at k. First every
// 128-bit lane is turned as a 4 x 4 block: then lane l of vector g + c
// holds row 4l + c of columns g to g + 3, and the lanes are exchanged
// between the vectors of each c, pairs of lanes first, then halves.
HWY_INLINE void turn(block_vecs &a)
{
    const block_tag d;
    const hn::Repartition<uint64_t, block_tag> d64;
    HWY_UNROLL(16)
    for (size_t g = 0; g < N; g += 4) {
        const auto t0 = hn::BitCast(d64, hn::InterleaveLower(d, a.get(g), a.get(g + 1)));
        const auto t1 = hn::BitCast(d64, hn::InterleaveUpper(d, a.get(g), a.get(g + 1)));
        const auto t2 = hn::BitCast(d64, hn::InterleaveLower(d, a.get(g + 2), a.get(g + 3)));
        const auto t3 = hn::BitCast(d64, hn::InterleaveUpper(d, a.get(g + 2), a.get(g + 3)));
        a.set(g, hn::BitCast(d, hn::InterleaveLower(d64, t0, t2)));
        a.set(g + 1, hn::BitCast(d, hn::InterleaveUpper(d64, t0, t2)));
        a.set(g + 2, hn::BitCast(d, hn::InterleaveLower(d64, t1, t3)));
        a.set(g + 3, hn::BitCast(d, hn::InterleaveUpper(d64, t1, t3)));
    }
    if constexpr (N == 16) {
        // Lane pairs: vectors c and 4 + c (and 8 + c, 12 + c) trade their
        // odd and even lanes.
        HWY_UNROLL(16)
        for (size_t c = 0; c < 4; c++)
            for (size_t g = c; g < N; g += 8) {
                const block_vec x = a.get(g), y = a.get(g + 4);
                a.set(g, hn::OddEvenBlocks(hn::SwapAdjacentBlocks(y), x));
                a.set(g + 4, hn::OddEvenBlocks(y, hn::SwapAdjacentBlocks(x)));
            }
    }
    if constexpr (N >= 8) {
        // Halves: vectors c and N / 2 + c.
        const size_t h = N / 2;
        HWY_UNROLL(8)
        for (size_t c = 0; c < h; c++) {
            const block_vec x = a.get(c), y = a.get(c + h);
            a.set(c, hn::ConcatLowerLower(d, y, x));
            a.set(c + h, hn::ConcatUpperUpper(d, y, x));
        }
    }
}

// The lane each packed lane takes: lane j of a frame row's 3N colour bytes
// is lane j + j / 3 of the vector whose 128-bit lanes each hold their four
// pixels' twelve bytes first.
struct lane_list {
    int32_t lane[N];
};
constexpr lane_list make_join()
{
    lane_list t{};
    for (size_t j = 0; j < N; j++)
        t.lane[j] = int32_t(std::min(j + j / 3, N - 1));
    return t;
}
constexpr lane_list JOIN = make_join();

// Bytes 0-2, 4-6, 8-10 and 12-14 of each 128-bit lane first.
alignas(64) constexpr uint8_t PACK[64] = {
    0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 15, 15, 15, 15,
    0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 15, 15, 15, 15,
    0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 15, 15, 15, 15,
    0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 15, 15, 15, 15};

// A frame row's N pixels as their 3N colour bytes from byte 0, then N
// bytes of no meaning.
HWY_INLINE hn::Vec<hn::Repartition<uint8_t, block_tag>> packed_rgb(block_vec row)
{
    const block_tag d;
    const hn::Repartition<uint8_t, block_tag> d8;
    const auto bytes = lookup_bytes(hn::BitCast(d8, row), hn::Load(d8, PACK));
    if constexpr (N == 4)
        return bytes;
    const auto join = hn::SetTableIndices(d, JOIN.lane);
    return hn::BitCast(d8, hn::TableLookupLanes(hn::BitCast(d, bytes), join));
}

// The depth_table entries of a frame row's step codes, where no window of
// the block serves them: from one window of 2N entries where they lie
// within it (neighbouring columns all but always took steps close
// together), else each from the table.
HWY_INLINE hn::Vec<hn::Rebind<float, block_tag>> depths_of_codes(hn::Vec<block_tag> codes)
{
    const block_tag d;
    const hn::Rebind<float, block_tag> df;
    const hn::Rebind<int32_t, block_tag> di;
    const uint32_t least = hn::GetLane(hn::MinOfLanes(d, codes));
    const uint32_t base = std::min<uint32_t>(least, uint32_t(256 - 2 * N));
    const auto offset = hn::Sub(codes, hn::Set(d, base));
    if (!hn::AllTrue(d, hn::Lt(offset, hn::Set(d, uint32_t(2 * N)))))
        return hn::GatherIndex(df, depth_table, hn::BitCast(di, codes));
    const auto in_window = hn::BitCast(di, hn::And(offset, hn::Set(d, uint32_t(N - 1))));
    const auto low = lookup_lanes(df, hn::LoadU(df, depth_table + base), in_window);
    const auto high = lookup_lanes(df, hn::LoadU(df, depth_table + base + N), in_window);
    return hn::IfThenElse(hn::RebindMask(df, hn::Lt(offset, hn::Set(d, uint32_t(N)))), low, high);
}

// Rows r to r + rows - 1 (rows at most N) of strip columns i to i + cols - 1
// (cols at most N, i a multiple of N), all of them moved: the block is read
// as N whole vectors of N rows (past the rows moved lie at most N - 1 rows,
// inside the strip's slack), columns past cols repeating the last. A row
// of N pixels is one store of 4N bytes where the N bytes past its 3N
// belong to columns of this strip written after it (the block has
// ceil(N / 3) such columns to its right); otherwise, and in a block of
// fewer columns, exactly its own bytes are stored.
HWY_INLINE void move_block(const move_target &t, int r, size_t rows, int i, size_t cols)
{
    const block_tag d;
    const hn::Rebind<float, block_tag> df;
    const hn::Repartition<uint8_t, block_tag> d8;
    const size_t stride = strip_stride;
    block_vecs a;
    const uint32_t *s = strip_rgb + size_t(i) * stride + size_t(r);
    HWY_UNROLL(16)
    for (size_t q = 0; q < N; q++)
        a.set(q, hn::LoadU(d, s + std::min(q, cols - 1) * stride));
    // The block's steps mostly lie within N of each other: then every
    // row's depths come from one window of depth_table, found once for the
    // block (the least and greatest pixel: the step is the top byte).
    uint32_t base = 0;
    bool one_window = false;
    hn::Vec<decltype(df)> window = hn::Zero(df);
    if (t.depth && t.codes) {
        auto lo = a.get(0), hi = a.get(0);
        HWY_UNROLL(16)
        for (size_t q = 1; q < N; q++) {
            lo = hn::Min(lo, a.get(q));
            hi = hn::Max(hi, a.get(q));
        }
        const uint32_t least = hn::GetLane(hn::MinOfLanes(d, lo)) >> 24;
        base = std::min<uint32_t>(least, uint32_t(256 - N));
        one_window = (hn::GetLane(hn::MaxOfLanes(d, hi)) >> 24) - base < N;
        if (one_window)
            window = hn::LoadU(df, depth_table + base);
    }
    turn(a);
    const bool whole = cols == N;
    const bool spill = whole && size_t(i) + N + (N + 2) / 3 <= size_t(t.n);
    uint8_t *dst = t.rgb + size_t(r) * t.row_bytes + 3 * size_t(i);
    auto put_rgb_row = [&](size_t k) {
        const auto p = packed_rgb(a.get(k));
        uint8_t *dk = dst + k * t.row_bytes;
        if (spill) {
            hn::StoreU(p, d8, dk);
        } else {
            HWY_ALIGN uint8_t bytes[4 * N];
            hn::Store(p, d8, bytes);
            std::memcpy(dk, bytes, 3 * cols);
        }
    };
    if (rows == N && spill) {
        // The common block on its own, every row one store: with the other
        // rows' choice in the same loop, LLVM stored the row in memory first.
        HWY_UNROLL(16)
        for (size_t k = 0; k < N; k++)
            hn::StoreU(packed_rgb(a.get(k)), d8, dst + k * t.row_bytes);
    } else {
        // Unrolled too: a row known only at run time would put the block's
        // vectors in memory, for every block.
        HWY_UNROLL(16)
        for (size_t k = 0; k < N; k++)
            if (k < rows)
                put_rgb_row(k);
    }
    if (!t.depth)
        return;
    float *ddst = t.depth + size_t(r) * t.row_floats + size_t(i);
    auto put_depth_row = [&](size_t k, hn::Vec<decltype(df)> v) {
        float *dk = ddst + k * t.row_floats;
        if (whole && t.stream) {
            hn::Stream(v, df, dk);
        } else if (whole) {
            hn::StoreU(v, df, dk);
        } else {
            HWY_ALIGN float floats[N];
            hn::Store(v, df, floats);
            std::memcpy(dk, floats, sizeof(float) * cols);
        }
    };
    if (t.codes) {
        const auto b = hn::Set(d, base);
        // Given the row, not the block: the compiler may keep this out of
        // line, and the block would then live in memory.
        auto depth_row = [&](block_vec row) {
            const auto codes = hn::ShiftRight<24>(row);
            return one_window ? lookup_lanes(df, window, hn::Sub(codes, b))
                              : depths_of_codes(codes);
        };
        if (rows == N) {
            HWY_UNROLL(16)
            for (size_t k = 0; k < N; k++)
                put_depth_row(k, depth_row(a.get(k)));
        } else {
            HWY_UNROLL(16)
            for (size_t k = 0; k < N; k++)
                if (k < rows)
                    put_depth_row(k, depth_row(a.get(k)));
        }
        return;
    }
    const float *ds = strip_depth + size_t(i) * stride + size_t(r);
    HWY_UNROLL(16)
    for (size_t q = 0; q < N; q++)
        a.set(q, hn::BitCast(d, hn::LoadU(df, ds + std::min(q, cols - 1) * stride)));
    turn(a);
    if (rows == N) {
        HWY_UNROLL(16)
        for (size_t k = 0; k < N; k++)
            put_depth_row(k, hn::BitCast(df, a.get(k)));
    } else {
        HWY_UNROLL(16)
        for (size_t k = 0; k < N; k++)
            if (k < rows)
                put_depth_row(k, hn::BitCast(df, a.get(k)));
    }
}

// Rows r to end - 1 where every column is moved: N rows at a time, then
// the rows left, in blocks of N columns and then the columns left.
void move_rows(const move_target &t, int r, int end)
{
    for (; r < end; r += int(N)) {
        const size_t rows = std::min(size_t(end - r), N);
        int i = 0;
        for (; size_t(i) + N <= size_t(t.n); i += int(N))
            move_block(t, r, rows, i, N);
        if (i < t.n)
            move_block(t, r, rows, i, size_t(t.n - i));
    }
}

// Rows r to end - 1 of the strip's columns all in their sky colour (and
// depth, where t has depth), by frame row: three vectors of the row's
// colour (4N pixels) stored straight into the row, not a pattern of the
// strip's width built and copied (bench/README.md, "Measured choices").
void move_sky_rows(const move_target &t, int r, int end)
{
    const hn::Repartition<uint8_t, block_tag> d8;
    const hn::Rebind<float, block_tag> df;
    constexpr size_t V = 4 * N;  // bytes of a vector
    // V + 2 bytes of the colour: the vector at byte o of a row starts at
    // byte o % 3 of the pattern.
    HWY_ALIGN uint8_t pattern[V + 16];
    uint32_t made_px = 0;
    bool made = false;
    auto v0 = hn::Zero(d8), v1 = v0, v2 = v0;
    for (; r < end; r++) {
        uint8_t *dst = t.rgb + size_t(r) * t.row_bytes;
        const uint32_t px = strip_sky_column[r];
        if (!made || px != made_px) {
            for (size_t b = 0; b < V + 2; b += 3)
                std::memcpy(pattern + b, &px, 3);
            v0 = hn::Load(d8, pattern);
            v1 = hn::LoadU(d8, pattern + V % 3);
            v2 = hn::LoadU(d8, pattern + 2 * V % 3);
            made = true;
            made_px = px;
        }
        const size_t bytes = 3 * size_t(t.n);
        size_t o = 0;
        for (; o + 3 * V <= bytes; o += 3 * V) {
            hn::StoreU(v0, d8, dst + o);
            hn::StoreU(v1, d8, dst + o + V);
            hn::StoreU(v2, d8, dst + o + 2 * V);
        }
        for (; o + V <= bytes; o += V)
            hn::StoreU(hn::LoadU(d8, pattern + o % 3), d8, dst + o);
        std::memcpy(dst + o, pattern + o % 3, bytes - o);
        if (!t.depth)
            continue;
        // Streamed from the first vector-aligned float on: see stream.
        float *dd = t.depth + size_t(r) * t.row_floats;
        const float z = strip_sky_depth_column[r];
        const auto vz = hn::Set(df, z);
        int i = 0;
        for (; i < t.n && reinterpret_cast<uintptr_t>(dd + i) % V != 0; i++)
            dd[i] = z;
        for (; size_t(i) + N <= size_t(t.n); i += int(N))
            hn::Stream(vz, df, dd + i);
        for (; i < t.n; i++)
            dd[i] = z;
    }
}

#endif  // HWY_TARGET == HWY_SCALAR

// A row where row r lies below column i's count only for some columns:
// pixel i is moved where it does and left as it is elsewhere, four pixels
// at a time without a branch per pixel.
void move_row_masked(const move_target &t, int r)
{
    const size_t stride = strip_stride;
    const uint32_t *src = strip_rgb + r;
    uint8_t *dst = t.rgb + size_t(r) * t.row_bytes;
    int i = 0;
    for (; i + 4 <= t.n; i += 4) {
        const uint32_t *s = src + size_t(i) * stride;
        uint32_t px[4], m[4];
        for (int q = 0; q < 4; q++) {
            px[q] = s[size_t(q) * stride];
            m[q] = 0u - uint32_t(r < strip_rows[i + q]);
        }
        uint8_t *dq = dst + 3 * i;
        uint8_t w[12], mask[12], old[12];
        for (int q = 0; q < 4; q++) {
            std::memcpy(w + 3 * q, &px[q], 3);
            std::memcpy(mask + 3 * q, &m[q], 3);
        }
        std::memcpy(old, dq, 12);
        for (int k = 0; k < 12; k++)
            old[k] = uint8_t((w[k] & mask[k]) | (old[k] & ~mask[k]));
        std::memcpy(dq, old, 12);
    }
    for (; i < t.n; i++)
        if (r < strip_rows[i])
            std::memcpy(dst + 3 * i, src + size_t(i) * stride, 3);
    if (!t.depth)
        return;
    float *ddst = t.depth + size_t(r) * t.row_floats;
    for (i = 0; i < t.n; i++)
        if (r < strip_rows[i])
            ddst[i] = depth_at(t.codes, size_t(i) * stride + size_t(r));
}

// Rows r to end - 1, moved whole or masked by the counts.
void move_rows_by(const move_target &t, int r, int end, bool masked)
{
    if (!masked) {
        move_rows(t, r, end);
        return;
    }
    for (; r < end; r++)
        move_row_masked(t, r);
}

void flush_strip_at(const strip_frame &s, int c0, int n, bool with_depth)
{
    const size_t stride = strip_stride;
    const int rows = view_height;
    const size_t w = size_t(view_width);
    const int sky_lo = s.sky_lo, sky_hi = s.sky_hi;
    int low = rows, high = 0;
    for (int i = 0; i < n; i++) {
        const int count = std::min(std::max(strip_rows[i], 0), rows);
        low = std::min(low, count);
        high = std::max(high, count);
    }
    // Where the pre-fill's rows reach the top (as they always do but for
    // sizes set by hand), the rows above every column's count are sky
    // alone and are written as such; the strip holds the sky only below.
    const bool sky_to_top = sky_lo < sky_hi && sky_hi == rows;
    const int strip_sky_end = sky_to_top ? std::max(high, sky_lo) : sky_hi;
    for (int i = 0; i < n; i++) {
        // The sky above the column's own rows, where the pre-fill puts it.
        const int from = std::max(std::min(std::max(strip_rows[i], 0), rows), sky_lo);
        if (from < strip_sky_end) {
            std::memcpy(strip_rgb + size_t(i) * stride + from, strip_sky_column + from,
                        size_t(strip_sky_end - from) * sizeof(uint32_t));
            if (with_depth && s.sky_with_depth && !s.codes)
                std::memcpy(strip_depth + size_t(i) * stride + from, strip_sky_depth_column + from,
                            size_t(strip_sky_end - from) * sizeof(float));
        }
    }
    float *depth = with_depth ? frame_depth + size_t(c0) : nullptr;
    const move_target t{frame_rgb + 3 * size_t(c0),
                        depth,
                        3 * w,
                        w,
                        n,
                        s.codes,
                        depth && 4 * N % 64 == 0 && w % N == 0 &&
                            reinterpret_cast<uintptr_t>(depth) % 64 == 0};
    // Whole rows: below every column's count, and the sky rows (which the
    // pre-fill covers wherever the column did not paint). Masked rows: the
    // others up to the highest count.
    if (sky_to_top) {
        if (sky_lo <= low) {
            move_rows_by(t, 0, strip_sky_end, false);
        } else {
            move_rows_by(t, 0, low, false);
            move_rows_by(t, low, std::min(sky_lo, high), true);
            move_rows_by(t, sky_lo, strip_sky_end, false);
        }
        move_target sky = t;
        if (!(with_depth && s.sky_with_depth))
            sky.depth = nullptr;
        move_sky_rows(sky, strip_sky_end, rows);
    } else if (sky_lo >= sky_hi || sky_lo > low) {
        move_rows_by(t, 0, low, false);
        const int lo2 = sky_lo < sky_hi ? sky_lo : high;
        move_rows_by(t, low, std::min(lo2, high), true);
        if (sky_lo < sky_hi) {
            move_rows_by(t, sky_lo, sky_hi, false);
            move_rows_by(t, sky_hi, std::max(high, sky_hi), true);
        }
    } else {
        const int whole = std::max(low, sky_hi);
        move_rows_by(t, 0, whole, false);
        move_rows_by(t, whole, std::max(high, whole), true);
    }
    // The streaming stores reach memory before anything else reads it.
    hwy::FlushStream();
}

}  // namespace HWY_NAMESPACE
}  // namespace voxel
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace voxel {
HWY_EXPORT(flush_strip_at);
}  // namespace voxel

void flush_strip(const strip_frame &s, int c0, int n, bool with_depth)
{
    return HWY_DYNAMIC_DISPATCH(voxel::flush_strip_at)(s, c0, n, with_depth);
}
#endif
