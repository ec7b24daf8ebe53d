/*
 * Turns an error code from the page checks into its user-facing message, translated through
 * QObject::tr.
 */
#include "syntax/errorcodes.h"

#include <QObject>

QString errorMessage(int code)
{
    switch (code) {
    case InitDatErrOverlap:
        return QObject::tr("ERROR 2770:The address specified has already been assigned a value.");
    case InitDatErrStringLength:
        return QObject::tr("ERROR 2774:Length of the string is more than 255.");
    case InitDatErrWrongSize:
        return QObject::tr("ERROR 2773:The value is the wrong size for the address specified.");
    case InitDatErrAddressRange:
        return QObject::tr("ERROR 2771:The address is not valid for the PLC type selected.");
    // A wrong address prefix (-3) and a failed symbol lookup (-2) share ERROR 2779, so the message
    // text alone cannot tell them apart.
    case InitDatErrUndefinedAddress:
    case InitDatErrUndefinedSymbol:
        return QObject::tr("ERROR 2779:Undefined global symbol.");
    case InitDatErrSyntax:
        return QObject::tr("ERROR 2772:Illegal syntax for the Data Page entry.");
    default:
        return QString();
    }
}
