// Whether bytes are plain ASCII, checked eight at a time: the fast paths of
// the symbol table and the symbols file take ASCII bytes as they are and
// leave anything else to the UTF-8 decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace common {

inline bool isAsciiBytes(const char *data, std::size_t size)
{
    std::uint64_t any = 0;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, sizeof word);
        any |= word;
    }
    for (; i < size; ++i)
        any |= static_cast<unsigned char>(data[i]);
    return (any & 0x8080808080808080ULL) == 0;
}

} // namespace common
