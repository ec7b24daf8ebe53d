// One value's piece of page text in the bytes a project stores: the pieces
// of valueformatter::appendPiece, numbers as they are (ASCII) and strings
// in the local 8-bit encoding.
#pragma once

#include <string>

namespace valueformatter {

// appendPiece's text in the local 8-bit encoding, appended to `text`. Equal
// to appending appendPiece's text converted with toLocal8Bit() wherever that
// encoding is UTF-8.
void appendLocalPiece(std::string *text, unsigned char tag, unsigned char continuation, int address,
                      const unsigned char *bytes, int width);

} // namespace valueformatter
