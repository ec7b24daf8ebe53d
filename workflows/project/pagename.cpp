/*
 * Checks a proposed page name against each rule in turn, giving the first rule it breaks as the
 * reason.
 */
#include "workflows/project/pagename.h"

namespace initdat {
namespace {

// The compiled block records a page name's byte count in one byte.
constexpr int maxPageNameBytes = 255;

} // namespace

bool checkNewPageName(const QString &name, QString *reason)
{
    if (name.isEmpty()) {
        *reason = QStringLiteral("a page name cannot be empty");
        return false;
    }
    // A name of only blanks, such as three spaces, passes the empty check but fails here.
    if (name.trimmed().isEmpty()) {
        *reason = QStringLiteral("a page name cannot be only blanks");
        return false;
    }
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control) {
            *reason = QStringLiteral("a page name cannot contain control characters");
            return false;
        }
    }
    // The limit counts local-encoding bytes, not characters, so a short name of multibyte
    // characters can still fail.
    if (name.toLocal8Bit().size() > maxPageNameBytes) {
        *reason = QStringLiteral("a page name can have at most %1 bytes").arg(maxPageNameBytes);
        return false;
    }
    return true;
}

} // namespace initdat
