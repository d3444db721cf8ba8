#pragma once

// Four floats (and pairs of doubles) worked on lane by lane, for the pipelined filter loop. Each lane
// operation is the single IEEE operation a scalar statement would perform, so
// four filters run side by side give the bits of four filters run one by one.
//
// Where the compiler has GCC's vector extensions (GCC, clang) a lane set is one
// vector register; elsewhere (Visual C++), or when SUMFLOOR_PORTABLE_KERNEL is
// defined, it is a plain array with a loop per operation. Both give the same
// bits: the arithmetic is the same, operation by operation, and the build does
// not contract a multiply and an add into one.

#include <cstdint>

#if (defined(__GNUC__) || defined(__clang__)) && ! defined(SUMFLOOR_PORTABLE_KERNEL)
 #define SUMFLOOR_VECTOR_LANES 1
#else
 #define SUMFLOOR_VECTOR_LANES 0
#endif

#if SUMFLOOR_VECTOR_LANES && defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace sumfloor::dsp::lanes
{

inline constexpr bool usesVectorRegisters = SUMFLOOR_VECTOR_LANES != 0;

#if SUMFLOOR_VECTOR_LANES

using Lanes = float __attribute__ ((vector_size (16)));
using Indices = std::int32_t __attribute__ ((vector_size (16)));
using Flags = Indices; // all bits set in a lane that is flagged
using Wide = double __attribute__ ((vector_size (16))); // two doubles

inline Lanes broadcast (float x) noexcept { return Lanes {} + x; }
inline Lanes make (float a, float b, float c, float d) noexcept { return Lanes { a, b, c, d }; }
inline Lanes select (Flags which, Lanes a, Lanes b) noexcept { return which ? a : b; }
inline Indices descendingFrom (int t) noexcept { return t - Indices { 0, 1, 2, 3 }; }

inline Wide broadcastWide (double x) noexcept { return Wide {} + x; }

// Lane k moves to lane k + 1, the last lane drops out and `first` enters lane 0.
inline Lanes shiftIn (Lanes lanes, float first) noexcept
{
    auto shifted = __builtin_shufflevector (lanes, Lanes {}, 4, 0, 1, 2);
    shifted[0] = first;
    return shifted;
}

// Lanes 0 and 1, or 2 and 3, widened to double.
inline Wide widenLow (Lanes lanes) noexcept { return __builtin_convertvector (__builtin_shufflevector (lanes, lanes, 0, 1), Wide); }
inline Wide widenHigh (Lanes lanes) noexcept
{
   #if defined(__SSE2__)
    // GCC otherwise widens the two lanes one by one.
    return (Wide) _mm_cvtps_pd (_mm_movehl_ps ((__m128) lanes, (__m128) lanes));
   #else
    return __builtin_convertvector (__builtin_shufflevector (lanes, lanes, 2, 3), Wide);
   #endif
}

#else

template <typename T>
struct Quad
{
    T v[4];

    T operator[] (int k) const noexcept { return v[k]; }
    T& operator[] (int k) noexcept { return v[k]; }
};

using Lanes = Quad<float>;
using Indices = Quad<int>;
using Flags = Quad<bool>;

struct Wide
{
    double v[2];

    double operator[] (int k) const noexcept { return v[k]; }
    double& operator[] (int k) noexcept { return v[k]; }
};

template <typename T, typename Operation>
Quad<T> laneWise (const Quad<T>& a, const Quad<T>& b, Operation operation) noexcept
{
    return { { operation (a.v[0], b.v[0]), operation (a.v[1], b.v[1]), operation (a.v[2], b.v[2]), operation (a.v[3], b.v[3]) } };
}

inline Lanes operator+ (const Lanes& a, const Lanes& b) noexcept { return laneWise (a, b, [] (float x, float y) { return x + y; }); }
inline Lanes operator- (const Lanes& a, const Lanes& b) noexcept { return laneWise (a, b, [] (float x, float y) { return x - y; }); }
inline Lanes operator* (const Lanes& a, const Lanes& b) noexcept { return laneWise (a, b, [] (float x, float y) { return x * y; }); }
inline Flags operator& (const Flags& a, const Flags& b) noexcept { return laneWise (a, b, [] (bool x, bool y) { return x && y; }); }

inline Flags operator>= (const Indices& a, int b) noexcept { return { { a.v[0] >= b, a.v[1] >= b, a.v[2] >= b, a.v[3] >= b } }; }
inline Flags operator< (const Indices& a, int b) noexcept { return { { a.v[0] < b, a.v[1] < b, a.v[2] < b, a.v[3] < b } }; }

inline Wide operator+ (const Wide& a, const Wide& b) noexcept { return { { a.v[0] + b.v[0], a.v[1] + b.v[1] } }; }
inline Wide operator* (const Wide& a, const Wide& b) noexcept { return { { a.v[0] * b.v[0], a.v[1] * b.v[1] } }; }

inline Lanes broadcast (float x) noexcept { return { { x, x, x, x } }; }
inline Wide broadcastWide (double x) noexcept { return { { x, x } }; }
inline Lanes make (float a, float b, float c, float d) noexcept { return { { a, b, c, d } }; }
inline Indices descendingFrom (int t) noexcept { return { { t, t - 1, t - 2, t - 3 } }; }

inline Lanes select (const Flags& which, const Lanes& a, const Lanes& b) noexcept
{
    return { { which.v[0] ? a.v[0] : b.v[0], which.v[1] ? a.v[1] : b.v[1],
               which.v[2] ? a.v[2] : b.v[2], which.v[3] ? a.v[3] : b.v[3] } };
}

inline Lanes shiftIn (const Lanes& lanes, float first) noexcept
{
    return { { first, lanes.v[0], lanes.v[1], lanes.v[2] } };
}

inline Wide widenLow (const Lanes& lanes) noexcept { return { { (double) lanes.v[0], (double) lanes.v[1] } }; }
inline Wide widenHigh (const Lanes& lanes) noexcept { return { { (double) lanes.v[2], (double) lanes.v[3] } }; }

#endif

} // namespace sumfloor::dsp::lanes
