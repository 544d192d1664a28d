// The blended colour of a band step in lanes, the same in both programs:
// each channel of the four corners' packed palette entries weighted and
// summed in the column renderers' order. Included once per target, as
// lanes-inl.h.
#if defined(VOXEL_MARCH_BAND_BLEND_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef VOXEL_MARCH_BAND_BLEND_INL_H_
#undef VOXEL_MARCH_BAND_BLEND_INL_H_
#else
#define VOXEL_MARCH_BAND_BLEND_INL_H_
#endif

#include "terrain/march/lanes-inl.h"
#include "terrain/march/strip.h"

HWY_BEFORE_NAMESPACE();
namespace voxel {
namespace HWY_NAMESPACE {

// Channel CH of the corners' entries blended in the order c01, c11, c10,
// c00.
template <class L, int CH>
HWY_INLINE typename L::F blend_channel(typename L::F w00, typename L::F w10, typename L::F w11,
                                       typename L::F w01, typename L::I P00, typename L::I P10,
                                       typename L::I P11, typename L::I P01)
{
    typename L::F v = hn::Mul(L::template byte_as_float<CH>(P01), w01);
    v = hn::Add(v, hn::Mul(L::template byte_as_float<CH>(P11), w11));
    v = hn::Add(v, hn::Mul(L::template byte_as_float<CH>(P10), w10));
    return hn::Add(v, hn::Mul(L::template byte_as_float<CH>(P00), w00));
}

// The strip pixels of a band step, step j in the spare byte: each blended
// channel made a byte by the program's own rule (to_byte: the float
// program keeps the truncation's low byte, the fixed one cuts it at 255)
// and put in its place.
template <class L, class TO_BYTE>
HWY_INLINE void blend_colours(typename L::F w00, typename L::F w10, typename L::F w11,
                              typename L::F w01, typename L::I P00, typename L::I P10,
                              typename L::I P11, typename L::I P01, int j, int32_t *px,
                              const TO_BYTE &to_byte)
{
    typedef typename L::DI DI;
    typename L::I packed = hn::Set(DI(), int32_t(with_step_code(0, j)));
    packed = hn::Or(packed, to_byte(blend_channel<L, 0>(w00, w10, w11, w01, P00, P10, P11, P01)));
    packed = hn::Or(packed, hn::ShiftLeft<8>(to_byte(blend_channel<L, 1>(w00, w10, w11, w01, P00, P10, P11, P01))));
    packed = hn::Or(packed, hn::ShiftLeft<16>(to_byte(blend_channel<L, 2>(w00, w10, w11, w01, P00, P10, P11, P01))));
    L::store(px, packed);
}

}  // namespace HWY_NAMESPACE
}  // namespace voxel
HWY_AFTER_NAMESPACE();

#endif
