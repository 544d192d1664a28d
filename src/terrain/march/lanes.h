// The lane types of the fast path: what the marches need of a vector width,
// four SSE2 lanes or eight AVX2 lanes, as one set of names (x86-64 only).
#pragma once
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
#include <immintrin.h>

// Every operation is forced inline, so that a march built once per lane
// type runs in registers. The eight-lane operations also carry the AVX2
// target, so that code outside the AVX2 translation units (the tests) can
// use them from AVX2 functions of its own; the marches themselves reach
// them only through the dispatch table.
// The eight-lane types pass through functions of translation units built
// without AVX2 only as declarations, never as calls: their ABI note is moot.
#pragma GCC diagnostic ignored "-Wpsabi"
#define LANE_OP [[gnu::always_inline]] static inline
#define AVX2_OP [[gnu::target("avx2"), gnu::always_inline]] static inline

// Lane masks are all ones or all zeros per lane, of the type compared (a
// float compare gives a float mask, an int compare an int mask).
struct sse2_lanes {
    static constexpr int WIDTH = 4;
    static constexpr unsigned ALL = 0xFu;
    typedef __m128 F;
    typedef __m128i I;

    LANE_OP F load(const float *p) { return _mm_load_ps(p); }
    LANE_OP I load(const int32_t *p) { return _mm_load_si128(reinterpret_cast<const __m128i *>(p)); }
    LANE_OP I load(const uint32_t *p) { return _mm_load_si128(reinterpret_cast<const __m128i *>(p)); }
    LANE_OP void store(float *p, F v) { _mm_store_ps(p, v); }
    LANE_OP void store(int32_t *p, I v) { _mm_store_si128(reinterpret_cast<__m128i *>(p), v); }
    LANE_OP void store(uint32_t *p, I v) { _mm_store_si128(reinterpret_cast<__m128i *>(p), v); }
    LANE_OP F fset(float v) { return _mm_set1_ps(v); }
    LANE_OP I iset(int32_t v) { return _mm_set1_epi32(v); }
    LANE_OP I zero() { return _mm_setzero_si128(); }

    LANE_OP F add(F a, F b) { return _mm_add_ps(a, b); }
    LANE_OP F sub(F a, F b) { return _mm_sub_ps(a, b); }
    LANE_OP F mul(F a, F b) { return _mm_mul_ps(a, b); }
    LANE_OP F min(F a, F b) { return _mm_min_ps(a, b); }
    LANE_OP I add(I a, I b) { return _mm_add_epi32(a, b); }
    LANE_OP I sub(I a, I b) { return _mm_sub_epi32(a, b); }
    // The low 32 bits of each product (SSE2 has only the 64-bit products of
    // even lanes).
    LANE_OP I mullo(I a, I b)
    {
        const __m128i even = _mm_mul_epu32(a, b);
        const __m128i odd = _mm_mul_epu32(_mm_srli_si128(a, 4), _mm_srli_si128(b, 4));
        return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, 0x08), _mm_shuffle_epi32(odd, 0x08));
    }
    LANE_OP I min(I a, I b) { return select(greater(a, b), b, a); }
    LANE_OP I max(I a, I b) { return select(greater(a, b), a, b); }
    // n * magic >> shift in each lane, the product in 64 bits: a quotient
    // below 2^32 for shifts of 31 and more (step_divisor).
    LANE_OP I quotient(I n, I magic, __m128i shift)
    {
        const __m128i even = _mm_srl_epi64(_mm_mul_epu32(n, magic), shift);
        const __m128i odd = _mm_srl_epi64(_mm_mul_epu32(_mm_srli_epi64(n, 32), magic), shift);
        return _mm_or_si128(even, _mm_slli_epi64(odd, 32));
    }
    LANE_OP I and_(I a, I b) { return _mm_and_si128(a, b); }
    LANE_OP F and_(F a, F b) { return _mm_and_ps(a, b); }
    LANE_OP I or_(I a, I b) { return _mm_or_si128(a, b); }
    LANE_OP I andnot(I a, I b) { return _mm_andnot_si128(a, b); }
    LANE_OP I sll(I a, __m128i count) { return _mm_sll_epi32(a, count); }
    LANE_OP I srl(I a, __m128i count) { return _mm_srl_epi32(a, count); }
    template <int K>
    LANE_OP I slli(I a) { return _mm_slli_epi32(a, K); }
    template <int K>
    LANE_OP I srli(I a) { return _mm_srli_epi32(a, K); }

    LANE_OP I truncate(F a) { return _mm_cvttps_epi32(a); }
    LANE_OP F to_float(I a) { return _mm_cvtepi32_ps(a); }
    LANE_OP I bits(F a) { return _mm_castps_si128(a); }
    LANE_OP I bits(I a) { return a; }
    // An int mask as a mask of the type of the second argument.
    LANE_OP F as_mask(I m, F) { return _mm_castsi128_ps(m); }
    LANE_OP I as_mask(I m, I) { return m; }

    // a < b, a > b, a == b as masks.
    LANE_OP F less(F a, F b) { return _mm_cmplt_ps(a, b); }
    LANE_OP F not_less(F a, F b) { return _mm_cmpge_ps(a, b); }
    LANE_OP I less(I a, I b) { return _mm_cmpgt_epi32(b, a); }
    LANE_OP I greater(I a, I b) { return _mm_cmpgt_epi32(a, b); }
    LANE_OP I equal(I a, I b) { return _mm_cmpeq_epi32(a, b); }
    // a where the mask is set, else b.
    LANE_OP F select(F m, F a, F b) { return _mm_or_ps(_mm_and_ps(m, a), _mm_andnot_ps(m, b)); }
    LANE_OP I select(I m, I a, I b) { return _mm_or_si128(_mm_and_si128(m, a), _mm_andnot_si128(m, b)); }
    // One bit per lane of a mask, and back.
    LANE_OP unsigned movemask(F m) { return unsigned(_mm_movemask_ps(m)); }
    LANE_OP unsigned movemask(I m) { return unsigned(_mm_movemask_ps(_mm_castsi128_ps(m))); }
    LANE_OP bool none(I m) { return _mm_movemask_ps(_mm_castsi128_ps(m)) == 0; }
    LANE_OP I mask_of(unsigned lanes)
    {
        const __m128i lane_bits = _mm_setr_epi32(1, 2, 4, 8);
        return _mm_cmpeq_epi32(_mm_and_si128(_mm_set1_epi32(int(lanes)), lane_bits), lane_bits);
    }
    // Lane masks M, as the paint runs use them: here int masks, in
    // avx512_lanes mask registers. a < b (alone, or within mask m), a > b,
    // a & b and ~a & b, a where m is set else b, v + 1 where m is set.
    typedef I M;
    LANE_OP M m_less(F a, F b) { return bits(less(a, b)); }
    LANE_OP M m_less(I a, I b) { return less(a, b); }
    template <class V>
    LANE_OP M m_and_less(M m, V a, V b) { return and_(m, m_less(a, b)); }
    LANE_OP M m_greater(I a, I b) { return greater(a, b); }
    LANE_OP M m_and(M a, M b) { return and_(a, b); }
    LANE_OP M m_andnot(M a, M b) { return andnot(a, b); }
    LANE_OP F m_select(M m, F a, F b) { return select(as_mask(m, a), a, b); }
    LANE_OP I m_select(M m, I a, I b) { return select(m, a, b); }
    LANE_OP I m_inc(I v, M m) { return sub(v, m); }
    LANE_OP M m_of(unsigned lanes) { return mask_of(lanes); }
    LANE_OP unsigned m_bits(M m) { return movemask(m); }
    LANE_OP bool m_none(M m) { return none(m); }
    // |a| > b, for b >= 0.
    LANE_OP I beyond(I a, I b)
    {
        return _mm_or_si128(_mm_cmpgt_epi32(a, b), _mm_cmpgt_epi32(_mm_sub_epi32(_mm_setzero_si128(), b), a));
    }

    // Table entries at each lane's index.
    LANE_OP I bytes_at(const uint8_t *t, const int32_t *i) { return _mm_setr_epi32(t[i[0]], t[i[1]], t[i[2]], t[i[3]]); }
    LANE_OP I bytes_at(const uint8_t *t, I index)
    {
        alignas(16) int32_t i[4];
        store(i, index);
        return bytes_at(t, i);
    }
    LANE_OP I words_at(const int32_t *t, const int32_t *i) { return _mm_setr_epi32(t[i[0]], t[i[1]], t[i[2]], t[i[3]]); }
    LANE_OP I words_at(const int32_t *t, I index)
    {
        alignas(16) int32_t i[4];
        store(i, index);
        return words_at(t, i);
    }
    // The 32-bit word from 16-bit entry i on: entries i and i + 1.
    LANE_OP I pairs_at(const uint16_t *t, I index)
    {
        alignas(16) int32_t i[4], w[4];
        store(i, index);
        for (int k = 0; k < 4; k++)
            w[k] = int32_t(uint32_t(t[i[k]]) | uint32_t(t[i[k] + 1]) << 16);
        return load(w);
    }
    LANE_OP F floats_at(const float *t, const int32_t *i) { return _mm_setr_ps(t[i[0]], t[i[1]], t[i[2]], t[i[3]]); }
    // The same at the indices of a vector (avx512_lanes reads near ones
    // with one load; last is not needed here).
    LANE_OP F floats_near(const float *t, I index, int)
    {
        alignas(16) int32_t i[4];
        store(i, index);
        return floats_at(t, i);
    }
    // Four-float records at each lane's index, turned: float k of every
    // lane's record in out[k].
    LANE_OP void records_at(const float (*t)[4], const int32_t *i, F out[4])
    {
        __m128 r0 = _mm_load_ps(t[i[0]]), r1 = _mm_load_ps(t[i[1]]), r2 = _mm_load_ps(t[i[2]]),
               r3 = _mm_load_ps(t[i[3]]);
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        out[0] = r0;
        out[1] = r1;
        out[2] = r2;
        out[3] = r3;
    }
    // Byte CH of each lane as a float.
    template <int CH>
    LANE_OP F byte_as_float(I p)
    {
        return _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(p, 8 * CH), _mm_set1_epi32(0xFF)));
    }

    // The fixed march's paint blocks: FILL pixels of one lane's colour.
    static constexpr int FILL = 8;
    LANE_OP void fill_block(uint32_t *p, int32_t v) { fill8(p, v); }
    // Eight strip pixels, or depths, from p on.
    LANE_OP void fill8(uint32_t *p, int32_t v)
    {
        const __m128i c = _mm_set1_epi32(v);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(p), c);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(p + 4), c);
    }
    LANE_OP void fill8(float *p, F v)
    {
        _mm_storeu_ps(p, v);
        _mm_storeu_ps(p + 4, v);
    }
};

struct avx2_lanes {
    static constexpr int WIDTH = 8;
    static constexpr unsigned ALL = 0xFFu;
    typedef __m256 F;
    typedef __m256i I;

    AVX2_OP F load(const float *p) { return _mm256_load_ps(p); }
    AVX2_OP I load(const int32_t *p) { return _mm256_load_si256(reinterpret_cast<const __m256i *>(p)); }
    AVX2_OP I load(const uint32_t *p) { return _mm256_load_si256(reinterpret_cast<const __m256i *>(p)); }
    AVX2_OP void store(float *p, F v) { _mm256_store_ps(p, v); }
    AVX2_OP void store(int32_t *p, I v) { _mm256_store_si256(reinterpret_cast<__m256i *>(p), v); }
    AVX2_OP void store(uint32_t *p, I v) { _mm256_store_si256(reinterpret_cast<__m256i *>(p), v); }
    AVX2_OP F fset(float v) { return _mm256_set1_ps(v); }
    AVX2_OP I iset(int32_t v) { return _mm256_set1_epi32(v); }
    AVX2_OP I zero() { return _mm256_setzero_si256(); }

    AVX2_OP F add(F a, F b) { return _mm256_add_ps(a, b); }
    AVX2_OP F sub(F a, F b) { return _mm256_sub_ps(a, b); }
    AVX2_OP F mul(F a, F b) { return _mm256_mul_ps(a, b); }
    AVX2_OP F min(F a, F b) { return _mm256_min_ps(a, b); }
    AVX2_OP I add(I a, I b) { return _mm256_add_epi32(a, b); }
    AVX2_OP I sub(I a, I b) { return _mm256_sub_epi32(a, b); }
    AVX2_OP I mullo(I a, I b) { return _mm256_mullo_epi32(a, b); }
    AVX2_OP I min(I a, I b) { return _mm256_min_epi32(a, b); }
    AVX2_OP I max(I a, I b) { return _mm256_max_epi32(a, b); }
    AVX2_OP I quotient(I n, I magic, __m128i shift)
    {
        const __m256i even = _mm256_srl_epi64(_mm256_mul_epu32(n, magic), shift);
        const __m256i odd = _mm256_srl_epi64(_mm256_mul_epu32(_mm256_srli_epi64(n, 32), magic), shift);
        return _mm256_or_si256(even, _mm256_slli_epi64(odd, 32));
    }
    AVX2_OP I and_(I a, I b) { return _mm256_and_si256(a, b); }
    AVX2_OP F and_(F a, F b) { return _mm256_and_ps(a, b); }
    AVX2_OP I or_(I a, I b) { return _mm256_or_si256(a, b); }
    AVX2_OP I andnot(I a, I b) { return _mm256_andnot_si256(a, b); }
    AVX2_OP I sll(I a, __m128i count) { return _mm256_sll_epi32(a, count); }
    AVX2_OP I srl(I a, __m128i count) { return _mm256_srl_epi32(a, count); }
    template <int K>
    AVX2_OP I slli(I a) { return _mm256_slli_epi32(a, K); }
    template <int K>
    AVX2_OP I srli(I a) { return _mm256_srli_epi32(a, K); }

    AVX2_OP I truncate(F a) { return _mm256_cvttps_epi32(a); }
    AVX2_OP F to_float(I a) { return _mm256_cvtepi32_ps(a); }
    AVX2_OP I bits(F a) { return _mm256_castps_si256(a); }
    AVX2_OP I bits(I a) { return a; }
    AVX2_OP F as_mask(I m, F) { return _mm256_castsi256_ps(m); }
    AVX2_OP I as_mask(I m, I) { return m; }

    AVX2_OP F less(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_LT_OS); }
    AVX2_OP F not_less(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_GE_OS); }
    AVX2_OP I less(I a, I b) { return _mm256_cmpgt_epi32(b, a); }
    AVX2_OP I greater(I a, I b) { return _mm256_cmpgt_epi32(a, b); }
    AVX2_OP I equal(I a, I b) { return _mm256_cmpeq_epi32(a, b); }
    AVX2_OP F select(F m, F a, F b) { return _mm256_blendv_ps(b, a, m); }
    AVX2_OP I select(I m, I a, I b) { return _mm256_blendv_epi8(b, a, m); }
    AVX2_OP unsigned movemask(F m) { return unsigned(_mm256_movemask_ps(m)); }
    AVX2_OP unsigned movemask(I m) { return unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(m))); }
    AVX2_OP bool none(I m) { return _mm256_testz_si256(m, m); }
    AVX2_OP I mask_of(unsigned lanes)
    {
        const __m256i lane_bits = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
        return _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(int(lanes)), lane_bits), lane_bits);
    }
    typedef I M;
    AVX2_OP M m_less(F a, F b) { return bits(less(a, b)); }
    AVX2_OP M m_less(I a, I b) { return less(a, b); }
    template <class V>
    AVX2_OP M m_and_less(M m, V a, V b) { return and_(m, m_less(a, b)); }
    AVX2_OP M m_greater(I a, I b) { return greater(a, b); }
    AVX2_OP M m_and(M a, M b) { return and_(a, b); }
    AVX2_OP M m_andnot(M a, M b) { return andnot(a, b); }
    AVX2_OP F m_select(M m, F a, F b) { return select(as_mask(m, a), a, b); }
    AVX2_OP I m_select(M m, I a, I b) { return select(m, a, b); }
    AVX2_OP I m_inc(I v, M m) { return sub(v, m); }
    AVX2_OP M m_of(unsigned lanes) { return mask_of(lanes); }
    AVX2_OP unsigned m_bits(M m) { return movemask(m); }
    AVX2_OP bool m_none(M m) { return none(m); }
    AVX2_OP I beyond(I a, I b) { return _mm256_cmpgt_epi32(_mm256_abs_epi32(a), b); }

    // Bytes inserted one by one into one register and widened: fewer
    // operations than eight words put together.
    AVX2_OP I bytes_at(const uint8_t *t, const int32_t *i)
    {
        __m128i v = _mm_cvtsi32_si128(t[i[0]]);
        v = _mm_insert_epi8(v, t[i[1]], 1);
        v = _mm_insert_epi8(v, t[i[2]], 2);
        v = _mm_insert_epi8(v, t[i[3]], 3);
        v = _mm_insert_epi8(v, t[i[4]], 4);
        v = _mm_insert_epi8(v, t[i[5]], 5);
        v = _mm_insert_epi8(v, t[i[6]], 6);
        v = _mm_insert_epi8(v, t[i[7]], 7);
        return _mm256_cvtepu8_epi32(v);
    }
    // The index overloads load one by one as well: on the processors
    // measured (Zen 5 among them) eight scalar loads beat a gather.
    AVX2_OP I bytes_at(const uint8_t *t, I index)
    {
        alignas(32) int32_t i[8];
        store(i, index);
        return bytes_at(t, i);
    }
    AVX2_OP I words_at(const int32_t *t, const int32_t *i)
    {
        return _mm256_setr_epi32(t[i[0]], t[i[1]], t[i[2]], t[i[3]], t[i[4]], t[i[5]], t[i[6]], t[i[7]]);
    }
    AVX2_OP I words_at(const int32_t *t, I index)
    {
        alignas(32) int32_t i[8];
        store(i, index);
        return words_at(t, i);
    }
    // The 32-bit word from 16-bit entry i on: entries i and i + 1.
    AVX2_OP I pairs_at(const uint16_t *t, I index)
    {
        alignas(32) int32_t i[8], w[8];
        store(i, index);
#pragma GCC unroll 8
        for (int k = 0; k < 8; k++)
            std::memcpy(&w[k], t + i[k], 4);
        return load(w);
    }
    AVX2_OP F floats_at(const float *t, const int32_t *i)
    {
        return _mm256_setr_ps(t[i[0]], t[i[1]], t[i[2]], t[i[3]], t[i[4]], t[i[5]], t[i[6]], t[i[7]]);
    }
    AVX2_OP F floats_near(const float *t, I index, int)
    {
        alignas(32) int32_t i[8];
        store(i, index);
        return floats_at(t, i);
    }
    // Unrolled, the records stay in registers.
    AVX2_OP void records_at(const float (*t)[4], const int32_t *i, F out[4])
    {
        __m128i r[8];
#pragma GCC unroll 8
        for (int k = 0; k < 8; k++)
            r[k] = _mm_castps_si128(_mm_load_ps(t[i[k]]));
        const __m256i v0 = _mm256_inserti128_si256(_mm256_castsi128_si256(r[0]), r[4], 1);
        const __m256i v1 = _mm256_inserti128_si256(_mm256_castsi128_si256(r[1]), r[5], 1);
        const __m256i v2 = _mm256_inserti128_si256(_mm256_castsi128_si256(r[2]), r[6], 1);
        const __m256i v3 = _mm256_inserti128_si256(_mm256_castsi128_si256(r[3]), r[7], 1);
        const __m256i t0 = _mm256_unpacklo_epi32(v0, v1), t1 = _mm256_unpackhi_epi32(v0, v1);
        const __m256i t2 = _mm256_unpacklo_epi32(v2, v3), t3 = _mm256_unpackhi_epi32(v2, v3);
        out[0] = _mm256_castsi256_ps(_mm256_unpacklo_epi64(t0, t2));
        out[1] = _mm256_castsi256_ps(_mm256_unpackhi_epi64(t0, t2));
        out[2] = _mm256_castsi256_ps(_mm256_unpacklo_epi64(t1, t3));
        out[3] = _mm256_castsi256_ps(_mm256_unpackhi_epi64(t1, t3));
    }
    // The top byte needs no mask: a packed palette entry's spare byte is 0.
    template <int CH>
    AVX2_OP F byte_as_float(I p)
    {
        if (CH == 0)
            return _mm256_cvtepi32_ps(_mm256_and_si256(p, _mm256_set1_epi32(0xFF)));
        if (CH == 1)
            return _mm256_cvtepi32_ps(_mm256_shuffle_epi8(
                p, _mm256_setr_epi8(1, -1, -1, -1, 5, -1, -1, -1, 9, -1, -1, -1, 13, -1, -1, -1, 1,
                                    -1, -1, -1, 5, -1, -1, -1, 9, -1, -1, -1, 13, -1, -1, -1)));
        return _mm256_cvtepi32_ps(_mm256_srli_epi32(p, 16));
    }

    static constexpr int FILL = 8;
    AVX2_OP void fill_block(uint32_t *p, int32_t v) { fill8(p, v); }
    AVX2_OP void fill8(uint32_t *p, int32_t v)
    {
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), _mm256_set1_epi32(v));
    }
    AVX2_OP void fill8(float *p, F v) { _mm256_storeu_ps(p, v); }
};
