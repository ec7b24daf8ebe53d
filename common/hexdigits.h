// Hexadecimal digits, read and written: the one table of the escape reader,
// the number reader and the writers of "$hh" and "16#..." texts.
#pragma once

namespace common {

constexpr char lowerHexDigits[] = "0123456789abcdef";
constexpr char upperHexDigits[] = "0123456789ABCDEF";

// The value of the hexadecimal digit `u` in either case, or -1.
constexpr int hexDigitValue(unsigned short u)
{
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace common
