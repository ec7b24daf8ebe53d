// The two-character escapes of string literals: `$` and one letter or sign.
// The reader of literals and the writer of their normal form share this one
// table, so that an escape always reads back as the byte it was written for.
#pragma once

namespace common {

// The byte `$` followed by `next` stands for ($$ $' $" $N $P $R $T, letters
// in either case, $L as $N), or -1 when `next` starts no such escape.
constexpr int letterEscapeByte(unsigned short next)
{
    switch (next) {
    case '$':
    case '\'':
    case '"':
        return next;
    case 'L':
    case 'l':
    case 'N':
    case 'n':
        return 0x0A;
    case 'P':
    case 'p':
        return 0x0C;
    case 'R':
    case 'r':
        return 0x0D;
    case 'T':
    case 't':
        return 0x09;
    default:
        return -1;
    }
}

// The character after `$` that a byte is written with in normal form, or 0
// for a byte that has no two-character escape.
constexpr char escapeLetterOf(int byte)
{
    switch (byte) {
    case '$':
    case '\'':
    case '"':
        return char(byte);
    case 0x0A:
        return 'N';
    case 0x0C:
        return 'P';
    case 0x0D:
        return 'R';
    case 0x09:
        return 'T';
    default:
        return 0;
    }
}

} // namespace common
