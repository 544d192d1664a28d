// The float program's map wrap in lanes, for sizes that are not powers of
// two: a whole wrap per lane type, and the cheap step-to-step follow-up.
#pragma once
#include "terrain/map_wrap.h"
#include "terrain/march/lanes.h"

// One axis of the map: the whole wrap of a truncated position into
// 0..size - 1, as map_index wraps it.
template <class L>
struct wrap_axis;

// Four lanes: the exact scalar remainder, lane by lane.
template <>
struct wrap_axis<sse2_lanes> {
    uint64_t magic;
    int size;
    wrap_axis(int size_, uint64_t magic_) : magic(magic_), size(size_) {}
    [[gnu::always_inline]] inline __m128i whole(__m128i v) const
    {
        alignas(16) int32_t t[4];
        sse2_lanes::store(t, v);
        for (int i = 0; i < 4; i++)
            t[i] = wrap_cell(t[i], false, 0, magic, size);
        return sse2_lanes::load(t);
    }
};

// Eight lanes: the floor of v / size by a double product. For any int v
// the product misses the quotient by less than 1 / size, so its floor is
// right except where v is a multiple of size and the product falls just
// below: there the remainder comes out as size and is mended. Exact for
// sizes below 2^29.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i wrap_lanes(__m256i v, __m256d size,
                                                                     __m256d inverse, __m256i isize)
{
    const __m256d lo = _mm256_cvtepi32_pd(_mm256_castsi256_si128(v));
    const __m256d hi = _mm256_cvtepi32_pd(_mm256_extracti128_si256(v, 1));
    const __m256d rlo =
        _mm256_sub_pd(lo, _mm256_mul_pd(_mm256_floor_pd(_mm256_mul_pd(lo, inverse)), size));
    const __m256d rhi =
        _mm256_sub_pd(hi, _mm256_mul_pd(_mm256_floor_pd(_mm256_mul_pd(hi, inverse)), size));
    __m256i r = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm256_cvtpd_epi32(rlo)),
                                        _mm256_cvtpd_epi32(rhi), 1);
    const __m256i last = _mm256_sub_epi32(isize, _mm256_set1_epi32(1));
    return _mm256_sub_epi32(r, _mm256_and_si256(_mm256_cmpgt_epi32(r, last), isize));
}

template <>
struct wrap_axis<avx2_lanes> {
    __m256d size, inverse;
    __m256i isize;
    [[gnu::target("avx2")]] wrap_axis(int size_, uint64_t)
        : size(_mm256_set1_pd(size_)), inverse(_mm256_set1_pd(1.0 / size_)),
          isize(_mm256_set1_epi32(size_))
    {
    }
    [[gnu::target("avx2"), gnu::always_inline]] inline __m256i whole(__m256i v) const
    {
        return wrap_lanes(v, size, inverse, isize);
    }
};

// The wrap of a truncated position t whose previous truncation's wrap is
// known: moved by their difference and mended once, which is exact while
// no lane moves more than a map size in one step (flagged in far
// otherwise). The lanes march this way only where every position lies
// within 2^30 of zero, so the difference cannot overflow.
template <class L>
[[gnu::always_inline]] inline typename L::I wrap_step(typename L::I t, typename L::I &last_t,
                                                      typename L::I &wrapped, typename L::I isize,
                                                      typename L::I &far)
{
    const typename L::I d = L::sub(t, last_t);
    far = L::or_(far, L::beyond(d, isize));
    typename L::I r = L::add(wrapped, d);
    r = L::sub(r, L::and_(L::greater(r, L::sub(isize, L::iset(1))), isize));
    r = L::add(r, L::and_(L::greater(L::zero(), r), isize));
    last_t = t;
    wrapped = r;
    return r;
}
