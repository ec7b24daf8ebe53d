// How a real literal is stored: its value (read as a double) narrowed to the
// nearest single-precision number. The page compiler, its general check and
// the decompiler's choice of digits all use this one rule, so that every real
// a decompile writes reads back as the same four bytes.
#pragma once

#include <cmath>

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

} // namespace syntax
