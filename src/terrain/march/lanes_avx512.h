// Sixteen AVX-512 lanes under the operation names of lanes.h, for the plain
// steps of both marches and the fixed-point bands (the float bands keep
// eight lanes). Masks stay vectors of
// all-ones lanes, as in the narrower types, so that the marches and the
// paint run are written once; the compares go through mask registers.
#pragma once
#include "terrain/march/lanes.h"
#include "terrain/march/wrap_lanes.h"
#include <immintrin.h>
#include <cstring>

#define AVX512_OP                                                                        \
    [[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl"), gnu::always_inline]] static \
    inline

struct avx512_lanes {
    static constexpr int WIDTH = 16;
    static constexpr unsigned ALL = 0xFFFFu;
    typedef __m512 F;
    typedef __m512i I;

    AVX512_OP F load(const float *p) { return _mm512_load_ps(p); }
    AVX512_OP I load(const int32_t *p) { return _mm512_load_si512(p); }
    AVX512_OP void store(float *p, F v) { _mm512_store_ps(p, v); }
    AVX512_OP void store(int32_t *p, I v) { _mm512_store_si512(p, v); }
    AVX512_OP F fset(float v) { return _mm512_set1_ps(v); }
    AVX512_OP I iset(int32_t v) { return _mm512_set1_epi32(v); }
    AVX512_OP I zero() { return _mm512_setzero_si512(); }

    AVX512_OP F add(F a, F b) { return _mm512_add_ps(a, b); }
    AVX512_OP F sub(F a, F b) { return _mm512_sub_ps(a, b); }
    AVX512_OP F mul(F a, F b) { return _mm512_mul_ps(a, b); }
    AVX512_OP F min(F a, F b) { return _mm512_min_ps(a, b); }
    AVX512_OP I add(I a, I b) { return _mm512_add_epi32(a, b); }
    AVX512_OP I sub(I a, I b) { return _mm512_sub_epi32(a, b); }
    AVX512_OP I mullo(I a, I b) { return _mm512_mullo_epi32(a, b); }
    AVX512_OP I min(I a, I b) { return _mm512_min_epi32(a, b); }
    AVX512_OP I max(I a, I b) { return _mm512_max_epi32(a, b); }
    AVX512_OP I quotient(I n, I magic, __m128i shift)
    {
        const __m512i even = _mm512_srl_epi64(_mm512_mul_epu32(n, magic), shift);
        const __m512i odd = _mm512_srl_epi64(_mm512_mul_epu32(_mm512_srli_epi64(n, 32), magic), shift);
        return _mm512_or_si512(even, _mm512_slli_epi64(odd, 32));
    }
    AVX512_OP I and_(I a, I b) { return _mm512_and_si512(a, b); }
    AVX512_OP F and_(F a, F b) { return _mm512_and_ps(a, b); }
    AVX512_OP I or_(I a, I b) { return _mm512_or_si512(a, b); }
    AVX512_OP I andnot(I a, I b) { return _mm512_andnot_si512(a, b); }
    AVX512_OP I sll(I a, __m128i count) { return _mm512_sll_epi32(a, count); }
    template <int K>
    AVX512_OP I slli(I a) { return _mm512_slli_epi32(a, K); }
    template <int K>
    AVX512_OP I srli(I a) { return _mm512_srli_epi32(a, K); }

    AVX512_OP I truncate(F a) { return _mm512_cvttps_epi32(a); }
    AVX512_OP F to_float(I a) { return _mm512_cvtepi32_ps(a); }
    AVX512_OP I bits(F a) { return _mm512_castps_si512(a); }
    AVX512_OP I bits(I a) { return a; }
    AVX512_OP F as_mask(I m, F) { return _mm512_castsi512_ps(m); }
    AVX512_OP I as_mask(I m, I) { return m; }

    // a < b, a > b as masks.
    AVX512_OP F less(F a, F b) { return _mm512_castsi512_ps(_mm512_movm_epi32(_mm512_cmp_ps_mask(a, b, _CMP_LT_OS))); }
    AVX512_OP F not_less(F a, F b) { return _mm512_castsi512_ps(_mm512_movm_epi32(_mm512_cmp_ps_mask(a, b, _CMP_GE_OS))); }
    AVX512_OP I less(I a, I b) { return _mm512_movm_epi32(_mm512_cmpgt_epi32_mask(b, a)); }
    AVX512_OP I equal(I a, I b) { return _mm512_movm_epi32(_mm512_cmpeq_epi32_mask(a, b)); }
    AVX512_OP I greater(I a, I b) { return _mm512_movm_epi32(_mm512_cmpgt_epi32_mask(a, b)); }
    // a where the mask is set, else b.
    AVX512_OP F select(F m, F a, F b) { return _mm512_mask_blend_ps(_mm512_movepi32_mask(_mm512_castps_si512(m)), b, a); }
    AVX512_OP I select(I m, I a, I b) { return _mm512_mask_blend_epi32(_mm512_movepi32_mask(m), b, a); }
    AVX512_OP unsigned movemask(F m) { return unsigned(_mm512_movepi32_mask(_mm512_castps_si512(m))); }
    AVX512_OP unsigned movemask(I m) { return unsigned(_mm512_movepi32_mask(m)); }
    AVX512_OP bool none(I m) { return _mm512_movepi32_mask(m) == 0; }
    AVX512_OP I mask_of(unsigned lanes) { return _mm512_movm_epi32(__mmask16(lanes)); }
    // The paint runs' masks in mask registers (lanes.h has their meaning).
    typedef __mmask16 M;
    AVX512_OP M m_less(F a, F b) { return _mm512_cmp_ps_mask(a, b, _CMP_LT_OS); }
    AVX512_OP M m_less(I a, I b) { return _mm512_cmplt_epi32_mask(a, b); }
    AVX512_OP M m_and_less(M m, F a, F b) { return _mm512_mask_cmp_ps_mask(m, a, b, _CMP_LT_OS); }
    AVX512_OP M m_and_less(M m, I a, I b) { return _mm512_mask_cmplt_epi32_mask(m, a, b); }
    AVX512_OP M m_greater(I a, I b) { return _mm512_cmpgt_epi32_mask(a, b); }
    AVX512_OP M m_and(M a, M b) { return M(a & b); }
    AVX512_OP M m_andnot(M a, M b) { return M(~a & b); }
    AVX512_OP F m_select(M m, F a, F b) { return _mm512_mask_blend_ps(m, b, a); }
    AVX512_OP I m_select(M m, I a, I b) { return _mm512_mask_blend_epi32(m, b, a); }
    AVX512_OP I m_inc(I v, M m) { return _mm512_mask_add_epi32(v, m, v, _mm512_set1_epi32(1)); }
    AVX512_OP M m_of(unsigned lanes) { return M(lanes); }
    AVX512_OP unsigned m_bits(M m) { return m; }
    AVX512_OP bool m_none(M m) { return m == 0; }
    // |a| > b as a mask.
    AVX512_OP I beyond(I a, I b) { return _mm512_movm_epi32(_mm512_cmpgt_epi32_mask(_mm512_abs_epi32(a), b)); }

    // Table entries at each lane's index, loaded one by one (as in the
    // eight lanes, scalar loads beat a gather here), in two halves.
    AVX512_OP I bytes_at(const uint8_t *t, const int32_t *i)
    {
        return _mm512_inserti64x4(_mm512_castsi256_si512(avx2_lanes::bytes_at(t, i)),
                                  avx2_lanes::bytes_at(t, i + 8), 1);
    }
    AVX512_OP I words_at(const int32_t *t, const int32_t *i)
    {
        return _mm512_inserti64x4(_mm512_castsi256_si512(avx2_lanes::words_at(t, i)),
                                  avx2_lanes::words_at(t, i + 8), 1);
    }
    AVX512_OP F floats_at(const float *t, const int32_t *i)
    {
        return _mm512_insertf32x8(_mm512_castps256_ps512(avx2_lanes::floats_at(t, i)),
                                  avx2_lanes::floats_at(t, i + 8), 1);
    }

    // Table entries at each lane's index: one load of sixteen and a permute
    // where every index lies within 7 below and 8 above lane 0's (the rows
    // of adjacent columns all but always do), else one by one. The table
    // has sixteen entries from every start up to last. The float march's
    // slope after a paint waits on this look-up, and the vector store read
    // back lane by lane took the longer.
    AVX512_OP F floats_near(const float *t, I index, int last)
    {
        int base = _mm_cvtsi128_si32(_mm512_castsi512_si128(index)) - 7;
        base = base < 0 ? 0 : base > last ? last : base;
        const I offset = _mm512_sub_epi32(index, _mm512_set1_epi32(base));
        if (_mm512_cmpgt_epu32_mask(offset, _mm512_set1_epi32(15)) == 0)
            return _mm512_permutexvar_ps(offset, _mm512_loadu_ps(t + base));
        alignas(64) int32_t i[16];
        store(i, index);
        return floats_at(t, i);
    }
    AVX512_OP I bytes_at(const uint8_t *t, I index)
    {
        alignas(64) int32_t i[16];
        store(i, index);
        return bytes_at(t, i);
    }
    AVX512_OP I words_at(const int32_t *t, I index)
    {
        alignas(64) int32_t i[16];
        store(i, index);
        return words_at(t, i);
    }
    // The 32-bit word from 16-bit entry i on: entries i and i + 1.
    AVX512_OP I pairs_at(const uint16_t *t, I index)
    {
        alignas(64) int32_t i[16], w[16];
        store(i, index);
#pragma GCC unroll 16
        for (int k = 0; k < 16; k++)
            std::memcpy(&w[k], t + i[k], 4);
        return load(w);
    }
    // Four-float records at each lane's index, turned: float k of every
    // lane's record in out[k].
    AVX512_OP void records_at(const float (*t)[4], const int32_t *i, F out[4])
    {
        __m256 lo[4], hi[4];
        avx2_lanes::records_at(t, i, lo);
        avx2_lanes::records_at(t, i + 8, hi);
        for (int k = 0; k < 4; k++)
            out[k] = _mm512_insertf32x8(_mm512_castps256_ps512(lo[k]), hi[k], 1);
    }
    // Byte CH of each lane as a float.
    template <int CH>
    AVX512_OP F byte_as_float(I p)
    {
        return _mm512_cvtepi32_ps(_mm512_and_si512(_mm512_srli_epi32(p, 8 * CH), _mm512_set1_epi32(0xFF)));
    }

    // Eight pixels of one lane's colour or of every lane's depth d (the
    // depth is the same in every lane: the step's).
    AVX512_OP void fill8(uint32_t *p, int32_t v)
    {
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), _mm256_set1_epi32(v));
    }
    AVX512_OP void fill8(float *p, F v) { _mm256_storeu_ps(p, _mm512_castps512_ps256(v)); }
    // The fixed march paints in blocks of sixteen rows, a vector store
    // each: its runs average about seven rows, and against blocks of eight
    // the fixed flights took about 5 % less (1920 x 1080).
    static constexpr int FILL = 16;
    AVX512_OP void fill_block(uint32_t *p, int32_t v)
    {
        _mm512_storeu_si512(p, _mm512_set1_epi32(v));
    }
};

// The whole wrap of sixteen lanes: the eight-lane wrap of each half.
template <>
struct wrap_axis<avx512_lanes> {
    wrap_axis<avx2_lanes> half;
    [[gnu::target("avx2")]] wrap_axis(int size_, uint64_t magic_) : half(size_, magic_) {}
    [[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl"), gnu::always_inline]] inline __m512i
    whole(__m512i v) const
    {
        return _mm512_inserti64x4(_mm512_castsi256_si512(half.whole(_mm512_castsi512_si256(v))),
                                  half.whole(_mm512_extracti64x4_epi64(v, 1)), 1);
    }
};
