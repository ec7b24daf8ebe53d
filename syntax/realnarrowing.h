// How a real literal is stored: its value (read as a double) narrowed to the
// nearest single-precision number. The page compiler, its general check and
// the decompiler's choice of digits all use this one rule, so that every real
// a decompile writes reads back as the same four bytes. The bits of a real
// are taken here too, for the same readers and writers.
#pragma once

#include <QtGlobal>

#include <cmath>
#include <cstring>

namespace syntax {

// False when the value does not fit single precision: it is not finite, it
// rounds beyond the largest finite real (3.40282347E+38 is that real's own
// nine-digit text and fits), or it is not zero but rounds to zero
// (subnormals that stay non-zero fit).
inline bool narrowsToSingle(double value, float *narrowed)
{
    if (!std::isfinite(value))
        return false;
    const float single = float(value);
    if (std::isinf(single) || (value != 0 && single == 0))
        return false;
    *narrowed = single;
    return true;
}

// The 32 bits a single-precision real is stored as, and the real they hold.
inline quint32 singleBits(float value)
{
    static_assert(sizeof(quint32) == sizeof value, "single precision real is 32 bits");
    quint32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline float singleFromBits(quint32 bits)
{
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// narrowsToSingle, giving the bits of the narrowed value.
inline bool narrowsToSingleBits(double value, quint32 *bits)
{
    float narrowed = 0;
    if (!narrowsToSingle(value, &narrowed))
        return false;
    *bits = singleBits(narrowed);
    return true;
}

} // namespace syntax
