// Internal error codes of the page checks and the page compiler. 0 is
// success; each negative code names one data page error message (getErrStr).
#pragma once

enum InitDatErrorCode {
    InitDatOk = 0,
    InitDatErrSyntax = -1,           // ERROR 2772 illegal syntax
    InitDatErrUndefinedSymbol = -2,  // ERROR 2779 undefined global symbol (value or lookup)
    InitDatErrUndefinedAddress = -3, // ERROR 2779 first token neither symbol nor address prefix
    InitDatErrAddressRange = -4,     // ERROR 2771 address not valid for the PLC type
    InitDatErrWrongSize = -5,        // ERROR 2773 value does not fit the address width
    InitDatErrStringLength = -6,     // ERROR 2774 string longer than 255
    InitDatErrOverlap = -7,          // ERROR 2770 address already assigned
};

// Width codes of addresses and values.
enum InitDatWidth {
    InitDatByte = 0,       // VB, 1 byte
    InitDatWord = 1,       // VW, 2 bytes
    InitDatDoubleWord = 2, // VD, 4 bytes
};

#include "common/initdatexport.h"

#include <QString>

// The message shown for an error code, through the translation function in
// the base class context: "ERROR 2772:Illegal syntax for the Data Page
// entry." for -1, and so on; the empty string for 0 and any unknown code.
INITDATBLK_EXPORT QString errorMessage(int code);
