// The one lane type of the fast path: what both marches need of a vector,
// in Highway's operations, for the target being compiled. Included once per
// target (foreach_target.h), so it has no include guard of its own kind.
#if defined(VOXEL_MARCH_LANES_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef VOXEL_MARCH_LANES_H_
#undef VOXEL_MARCH_LANES_H_
#else
#define VOXEL_MARCH_LANES_H_
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace voxel {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Bytes of v at the byte indices of from (each below 16), and the 32-bit
// lanes of v at the lane indices of i (each a lane of v). At WASM Highway
// 1.0.3 looks bytes up one by one through memory (for engines whose
// swizzle was once broken); WebAssembly's swizzle is one instruction.
template <class V, class VI>
HWY_INLINE VI lookup_bytes(V v, VI from)
{
#if HWY_TARGET == HWY_WASM
    return VI{wasm_i8x16_swizzle(v.raw, from.raw)};
#else
    return hn::TableLookupBytes(v, from);
#endif
}
template <class D, class VI>
HWY_INLINE hn::Vec<D> lookup_lanes(D d, hn::Vec<D> v, VI i)
{
#if HWY_TARGET == HWY_WASM
    if constexpr (sizeof(hn::TFromD<D>) == 4 && hn::MaxLanes(D()) == 4) {
        // Lane k's four bytes: 4 i + 0 to 4 i + 3.
        const hn::RebindToUnsigned<D> du;
        const auto at = hn::Add(hn::Mul(hn::BitCast(du, i), hn::Set(du, 0x04040404u)), hn::Set(du, 0x03020100u));
        return hn::BitCast(d, lookup_bytes(hn::BitCast(du, v), at));
    }
#endif
    return hn::TableLookupLanes(v, hn::IndicesFromVec(d, i));
}

// The marches keep a few values of every lane in arrays (their columns'
// start and end, the cells a step reads), so their width is a constant.
// Where the target's vectors have one, that is the width; scalable SVE
// vectors are at least 128 bits, so four lanes are exact on every SVE
// machine (the SVE_256 target, whose vectors are known, takes eight).
#if HWY_TARGET == HWY_SVE || HWY_TARGET == HWY_SVE2
using march_tag = hn::CappedTag<float, 4>;
#else
using march_tag = hn::ScalableTag<float>;
#endif
// The checked float march, for rays that may leave int range: four lanes,
// or fewer where the target has fewer (its lanes take the column
// renderers' rules one by one).
using checked_tag = hn::CappedTag<float, 4>;

// What the adaptor adds to Highway's operations (spelled hn:: everywhere
// else): loads and stores whose tag is the pointer's type, the int-lane
// masks that float compares give too, truncation, mask bits, table
// look-ups lane by lane and the quotient. Products are never fused with an
// add (-ffp-contract=off): the column renderers round them.
// Every operation is inlined, so that a march built once per lane type runs
// in registers; no vector is kept in a struct or an array, which SVE's
// sizeless vectors do not allow. Combine, InterleaveLower/Upper and
// Upper/LowerHalf are called unqualified, found through their arguments:
// the scalar target has none of them, and takes other branches.
template <class DF_>
struct lanes {
    using DF = DF_;
    using DI = hn::RebindToSigned<DF>;
    using DU = hn::RebindToUnsigned<DF>;
    using F = hn::Vec<DF>;
    using I = hn::Vec<DI>;
    using M = hn::Mask<DI>;
    static constexpr int WIDTH = int(hn::MaxLanes(DF()));
    static constexpr unsigned ALL = WIDTH >= 32 ? ~0u : (1u << WIDTH) - 1u;
    static_assert(WIDTH <= 16, "the marches' lane bits are unsigned");

    static HWY_INLINE F load(const float *p) { return hn::Load(DF(), p); }
    static HWY_INLINE I load(const int32_t *p) { return hn::Load(DI(), p); }
    static HWY_INLINE void store(float *p, F v) { hn::Store(v, DF(), p); }
    static HWY_INLINE void store(int32_t *p, I v) { hn::Store(v, DI(), p); }

    // n * magic >> shift in each lane, the product in 64 bits: a quotient
    // below 2^32 for shifts of 31 and more (step_divisor). Even lanes and
    // odd ones are multiplied apart, as the processors multiply.
    static HWY_INLINE I quotient(I n, I magic, int shift)
    {
        if constexpr (WIDTH == 1) {
            const uint64_t p = uint64_t(uint32_t(hn::GetLane(n))) * uint32_t(hn::GetLane(magic));
            return hn::Set(DI(), int32_t(uint32_t(p >> shift)));
        } else {
            const DU du;
            const hn::Repartition<uint64_t, DU> d64;
            const auto un = hn::BitCast(du, n), um = hn::BitCast(du, magic);
            const auto even = hn::ShiftRightSame(hn::MulEven(un, um), shift);
            const auto odd_n = hn::BitCast(du, hn::ShiftRight<32>(hn::BitCast(d64, un)));
            const auto odd = hn::ShiftRightSame(hn::MulEven(odd_n, um), shift);
            return hn::BitCast(DI(), hn::Or(hn::BitCast(du, even), hn::BitCast(du, hn::ShiftLeft<32>(odd))));
        }
    }
    // Logical: zeros come in from the top.
    template <int K>
    static HWY_INLINE I srli(I a)
    {
        return hn::BitCast(DI(), hn::ShiftRight<K>(hn::BitCast(DU(), a)));
    }

    // v << k in each lane, one count for all (the map's row shift).
    static HWY_INLINE I shift_left(I v, int k)
    {
#if HWY_TARGET == HWY_WASM
        // LLVM 14 takes the count's splat out of the march's loop and then
        // shifts lane by lane (WebAssembly shifts by one scalar count); a
        // product by 2^k stays one instruction.
        return hn::Mul(v, hn::Set(DI(), int32_t(1u << k)));
#else
        return hn::ShiftLeftSame(v, k);
#endif
    }

    // Toward zero, on values that fit (the callers make sure of it, or
    // replace the lanes that do not).
    static HWY_INLINE I truncate(F a)
    {
#if HWY_ARCH_X86 && HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
        // Highway 1.0.3 has no conversion without its mending of lanes that
        // overflow: three more operations a conversion, on the plain
        // steps' critical path (bench/README.md). The processor's own
        // truncation is exact for every lane that fits.
        if constexpr (sizeof(F) == 64)
            return I{_mm512_cvttps_epi32(a.raw)};
        else if constexpr (sizeof(F) == 32)
            return I{_mm256_cvttps_epi32(a.raw)};
        else
            return I{_mm_cvttps_epi32(a.raw)};
#elif HWY_TARGET == HWY_SCALAR || HWY_TARGET == HWY_EMU128
        // Highway 1.0.3 converts a NaN lane here by a C++ cast, which is
        // undefined: the checked march truncates such lanes before it
        // replaces them, so they become 0 first.
        return hn::ConvertTo(DI(), hn::IfThenElseZero(hn::Eq(a, a), a));
#else
        return hn::ConvertTo(DI(), a);
#endif
    }

    // a < b and a >= b as masks of the int lanes, float lanes too.
    static HWY_INLINE M less(F a, F b)
    {
        M m = hn::RebindMask(DI(), hn::Lt(a, b));
        keep(m);
        return m;
    }
    static HWY_INLINE M not_less(F a, F b) { return hn::RebindMask(DI(), hn::Ge(a, b)); }
    static HWY_INLINE M less(I a, I b) { return hn::Lt(a, b); }
    // |a| > b, for b >= 0 and a above the least int.
    static HWY_INLINE M beyond(I a, I b) { return hn::Gt(hn::Abs(a), b); }
    // a where the mask is set, else b; v + 1 where it is set.
    static HWY_INLINE F select(M m, F a, F b) { return hn::IfThenElse(hn::RebindMask(DF(), m), a, b); }
    static HWY_INLINE I select(M m, I a, I b) { return hn::IfThenElse(m, a, b); }
    // (A set lane of a mask vector is -1.)
    static HWY_INLINE I inc(I v, M m) { return hn::Sub(v, hn::VecFromMask(DI(), m)); }
    // One bit per lane, and back.
    static HWY_INLINE unsigned bits(M m)
    {
#if HWY_TARGET == HWY_WASM
        // Highway 1.0.3 takes a WASM mask's bits through memory (a store,
        // four loads and their ors); WebAssembly has one instruction for
        // it, and the march asks for them every step.
        if constexpr (WIDTH == 4)
            return unsigned(wasm_i32x4_bitmask(m.raw));
#endif
        uint8_t b[8] = {};
        hn::StoreMaskBits(DI(), m, b);
        return WIDTH > 8 ? unsigned(b[0]) | unsigned(b[1]) << 8 : unsigned(b[0]);
    }
    static HWY_INLINE M mask_of(unsigned lanes_set)
    {
        const uint8_t b[8] = {uint8_t(lanes_set), uint8_t(lanes_set >> 8)};
        return hn::LoadMaskBits(DI(), b);
    }
    // No lane set: Highway's AllFalse, but for WASM.
    static HWY_INLINE bool none(M m)
    {
#if HWY_TARGET == HWY_WASM
        // The lanes' sign bits, as bits() takes them, where Highway 1.0.3
        // extracts and ors two halves: V8 makes an any-true a test and a
        // flag's move, the bits one instruction.
        if constexpr (WIDTH == 4)
            return wasm_i32x4_bitmask(m.raw) == 0;
#endif
        return hn::AllFalse(DI(), m);
    }

    // Keeps v computed where it stands. At WASM LLVM moves a value used
    // once down to its use, to take it from its operand stack: a chain of
    // selects then keeps every operand alive to its end, and V8 spills
    // them. A no-op elsewhere.
    template <class V>
    static HWY_INLINE void keep(V &v)
    {
#if HWY_TARGET == HWY_WASM
        __asm__ volatile(""
                         : "+r"(v.raw));
#else
        (void)v;
#endif
    }

    // A vector whose first N lanes are value(first + k): 128-bit blocks of
    // single inserts put together. N is given: on SVE a tag rebound to
    // bytes does not know its lanes (Highway 1.0.3 gives it one). Table
    // entries are read one by one: on the processors measured (Zen 5 among
    // them) scalar loads beat a gather.
    template <size_t N, size_t K, class D, class VALUE>
    static HWY_INLINE hn::Vec<D> insert_rest(D d, hn::Vec<D> v, const VALUE &value, size_t first)
    {
        if constexpr (K >= N)
            return v;
        else
            return insert_rest<N, K + 1>(d, hn::InsertLane(v, K, value(first + K)), value, first);
    }
    template <size_t N, class D, class VALUE>
    static HWY_INLINE hn::Vec<D> lanes_of(D d, const VALUE &value, size_t first = 0)
    {
        if constexpr (N > 1 && N * sizeof(hn::TFromD<D>) > 16) {
            const hn::Half<D> dh;
            return Combine(d, lanes_of<N / 2>(dh, value, first + N / 2), lanes_of<N / 2>(dh, value, first));
        } else {
            return insert_rest<N, 0>(d, hn::Zero(d), value, first);
        }
    }

    // Table entries at each lane's index, from an array of indices or a
    // vector of them.
    static HWY_INLINE I bytes_at(const uint8_t *t, const int32_t *i)
    {
        if constexpr (WIDTH == 1) {
            return hn::Set(DI(), t[i[0]]);
        } else {
            const hn::Rebind<uint8_t, DI> d8;
            const auto v = lanes_of<WIDTH>(d8, [&](size_t k) { return t[i[k]]; });
            return hn::BitCast(DI(), hn::PromoteTo(DU(), v));
        }
    }
    static HWY_INLINE I bytes_at(const uint8_t *t, I index)
    {
        alignas(64) int32_t i[WIDTH];
        store(i, index);
        return bytes_at(t, i);
    }
    static HWY_INLINE I words_at(const int32_t *t, const int32_t *i)
    {
        return lanes_of<WIDTH>(DI(), [&](size_t k) { return t[i[k]]; });
    }
    static HWY_INLINE I words_at(const int32_t *t, I index)
    {
        alignas(64) int32_t i[WIDTH];
        store(i, index);
        return words_at(t, i);
    }
    // The 32-bit word from 16-bit entry i on: entries i and i + 1.
    static HWY_INLINE I pairs_at(const uint16_t *t, I index)
    {
        alignas(64) int32_t i[WIDTH];
        store(i, index);
        return lanes_of<WIDTH>(DI(), [&](size_t k) {
            int32_t w;
            std::memcpy(&w, t + i[k], 4);
            return w;
        });
    }
    // Put together as int lanes: an int insert reads its lane from memory
    // itself, where GCC loads the float first and then inserts it.
    static HWY_INLINE F floats_at(const float *t, const int32_t *i)
    {
        return hn::BitCast(DF(), lanes_of<WIDTH>(DI(), [&](size_t k) {
                               int32_t w;
                               std::memcpy(&w, t + i[k], 4);
                               return w;
                           }));
    }
    // The same at the indices of a vector. At sixteen lanes: one load of
    // sixteen and a permute where every index lies within 7 below and 8
    // above lane 0's (the rows of adjacent columns all but always do), else
    // one by one; the table has sixteen entries from every start up to
    // last. The float march's slope after a paint waits on this look-up,
    // and the vector stored and read back lane by lane took the longer.
    static HWY_INLINE F floats_near(const float *t, I index, int last)
    {
        if constexpr (WIDTH == 16) {
            int base = hn::GetLane(index) - 7;
            if (base < 0)
                base = 0;
            else if (base > last)
                base = last;
            const I offset = hn::Sub(index, hn::Set(DI(), base));
            const DU du;
            if (hn::AllTrue(du, hn::Lt(hn::BitCast(du, offset), hn::Set(du, 16u))))
                return hn::TableLookupLanes(hn::LoadU(DF(), t + base), hn::IndicesFromVec(DF(), offset));
        }
        alignas(64) int32_t i[WIDTH];
        store(i, index);
        return floats_at(t, i);
    }

    // The vector whose 128-bit block b holds the four floats at index
    // i[4b + k], for the N lanes of D.
    template <size_t N, class D>
    static HWY_INLINE hn::Vec<D> record_blocks(D d, const float (*t)[4], const int32_t *i, int k)
    {
        if constexpr (N > 4) {
            const hn::Half<D> dh;
            return Combine(d, record_blocks<N / 2>(dh, t, i + N / 2, k), record_blocks<N / 2>(dh, t, i, k));
        } else {
            return hn::LoadU(d, t[i[k]]);
        }
    }
    // Four-float records at each lane's index, turned: float k of every
    // lane's record in rk.
    static HWY_INLINE void records_at(const float (*t)[4], const int32_t *i, F &r0, F &r1, F &r2,
                                      F &r3)
    {
        if constexpr (WIDTH < 4) {
            alignas(64) float v[4][WIDTH];
            for (int lane = 0; lane < WIDTH; lane++)
                for (int k = 0; k < 4; k++)
                    v[k][lane] = t[i[lane]][k];
            r0 = load(v[0]);
            r1 = load(v[1]);
            r2 = load(v[2]);
            r3 = load(v[3]);
        } else {
            const DF df;
            const hn::Repartition<uint64_t, DF> d64;
            const F a = record_blocks<WIDTH>(df, t, i, 0), b = record_blocks<WIDTH>(df, t, i, 1);
            const F c = record_blocks<WIDTH>(df, t, i, 2), d = record_blocks<WIDTH>(df, t, i, 3);
            const auto ab_lo = hn::BitCast(d64, InterleaveLower(df, a, b));
            const auto ab_hi = hn::BitCast(d64, InterleaveUpper(df, a, b));
            const auto cd_lo = hn::BitCast(d64, InterleaveLower(df, c, d));
            const auto cd_hi = hn::BitCast(d64, InterleaveUpper(df, c, d));
            r0 = hn::BitCast(df, InterleaveLower(d64, ab_lo, cd_lo));
            r1 = hn::BitCast(df, InterleaveUpper(d64, ab_lo, cd_lo));
            r2 = hn::BitCast(df, InterleaveLower(d64, ab_hi, cd_hi));
            r3 = hn::BitCast(df, InterleaveUpper(d64, ab_hi, cd_hi));
        }
    }
    // Byte CH of each lane as a float. The top byte needs no mask: a packed
    // palette entry's spare byte is 0.
    template <int CH>
    static HWY_INLINE F byte_as_float(I p)
    {
        if constexpr (CH == 2)
            return hn::ConvertTo(DF(), srli<16>(p));
        else
            return hn::ConvertTo(DF(), hn::And(srli<8 * CH>(p), hn::Set(DI(), 0xFF)));
    }

    // Eight pixels of one colour, or depths of one value, from p on.
    static HWY_INLINE void fill8(uint32_t *p, int32_t v)
    {
        const hn::CappedTag<uint32_t, 8> d;
        for (size_t k = 0; k < 8; k += hn::Lanes(d))
            hn::StoreU(hn::Set(d, uint32_t(v)), d, p + k);
    }
    static HWY_INLINE void fill8(float *p, float v)
    {
        const hn::CappedTag<float, 8> d;
        for (size_t k = 0; k < 8; k += hn::Lanes(d))
            hn::StoreU(hn::Set(d, v), d, p + k);
    }
    // The fixed march's paint blocks: FILL pixels of one lane's colour. At
    // sixteen lanes sixteen rows, a vector store each: its runs average
    // about seven rows, and the fixed flights were the faster for it
    // (bench/README.md, "Measured choices").
    static constexpr int FILL = WIDTH >= 16 ? 16 : 8;
    static HWY_INLINE void fill_block(uint32_t *p, int32_t v)
    {
        const hn::CappedTag<uint32_t, FILL> d;
        for (size_t k = 0; k < size_t(FILL); k += hn::Lanes(d))
            hn::StoreU(hn::Set(d, uint32_t(v)), d, p + k);
    }
};

}  // namespace HWY_NAMESPACE
}  // namespace voxel
HWY_AFTER_NAMESPACE();

#endif
