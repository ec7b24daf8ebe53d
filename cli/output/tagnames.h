// Readable names of the value type tags, for the block listings.
#pragma once

#include <QString>

namespace cli {

// "word, hexadecimal", "real", "string"; "invalid" for a tag no value has.
QString tagMeaning(quint8 tag);

} // namespace cli
