// The float program's map wrap in lanes, for sizes that are not powers of
// two: the whole wrap of an axis, and the cheap step-to-step follow-up.
// Included once per target, as lanes-inl.h.
#if defined(VOXEL_MARCH_WRAP_LANES_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef VOXEL_MARCH_WRAP_LANES_H_
#undef VOXEL_MARCH_WRAP_LANES_H_
#else
#define VOXEL_MARCH_WRAP_LANES_H_
#endif

#include "terrain/map_wrap.h"
#include "terrain/march/lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace voxel {
namespace HWY_NAMESPACE {

// One axis of the map, as map_index wraps it.
struct wrap_axis {
    int size;
    uint64_t magic;  // for the exact scalar remainder
    double size_d, inverse;
    wrap_axis(int size_, uint64_t magic_)
        : size(size_), magic(magic_), size_d(size_), inverse(1.0 / size_)
    {
    }
};

#if HWY_HAVE_FLOAT64
// The remainders of one half of the lanes, in doubles.
template <class DH>
HWY_INLINE hn::Vec<DH> wrap_half(DH dh, hn::Vec<DH> v, const wrap_axis &a)
{
    const hn::Rebind<double, DH> dd;
    const auto x = hn::PromoteTo(dd, v);
    const auto q = hn::Floor(hn::Mul(x, hn::Set(dd, a.inverse)));
    return hn::DemoteTo(dh, hn::Sub(x, hn::Mul(q, hn::Set(dd, a.size_d))));
}
#endif

// The whole wrap of truncated positions into 0..size - 1: the floor of
// v / size by a double product. For any int v the product misses the
// quotient by less than 1 / size, so its floor is right except where v is a
// multiple of size and the product falls just below: there the remainder
// comes out as size and is mended. Exact for sizes below 2^29. One lane
// takes the exact scalar remainder.
template <class L>
HWY_INLINE typename L::I wrap_whole(typename L::I v, const wrap_axis &a)
{
    using DI = typename L::DI;
    const DI di;
    if constexpr (L::WIDTH == 1) {
        return hn::Set(di, wrap_cell(hn::GetLane(v), false, 0, a.magic, a.size));
    } else {
#if !HWY_HAVE_FLOAT64
        // No double lanes (WASM): the exact scalar remainder, lane by lane.
        HWY_ALIGN int32_t lanes[L::WIDTH];
        hn::Store(v, di, lanes);
        for (int &lane : lanes)
            lane = wrap_cell(lane, false, 0, a.magic, a.size);
        return hn::Load(di, lanes);
#else
        const hn::Half<DI> dh;
        const typename L::I r = Combine(di, wrap_half(dh, UpperHalf(dh, v), a),
                                        wrap_half(dh, LowerHalf(dh, v), a));
        const typename L::I isize = hn::Set(di, a.size);
        return hn::Sub(r, hn::And(hn::VecFromMask(di, hn::Gt(r, hn::Set(di, a.size - 1))), isize));
#endif
    }
}

// The wrap of a truncated position t whose previous truncation's wrap is
// known: moved by their difference and mended once, which is exact while
// no lane moves more than a map size in one step (flagged in far
// otherwise). The lanes march this way only where every position lies
// within 2^30 of zero, so the difference cannot overflow.
template <class L>
HWY_INLINE typename L::I wrap_step(typename L::I t, typename L::I &last_t, typename L::I &wrapped,
                                   typename L::I isize, typename L::M &far)
{
    typedef typename L::DI DI;
    const typename L::I d = hn::Sub(t, last_t);
    far = hn::Or(far, L::beyond(d, isize));
    typename L::I r = hn::Add(wrapped, d);
    r = hn::Sub(r, hn::IfThenElseZero(hn::Gt(r, hn::Sub(isize, hn::Set(DI(), 1))), isize));
    r = hn::Add(r, hn::IfThenElseZero(hn::Gt(hn::Zero(DI()), r), isize));
    last_t = t;
    wrapped = r;
    return r;
}

}  // namespace HWY_NAMESPACE
}  // namespace voxel
HWY_AFTER_NAMESPACE();

#endif
