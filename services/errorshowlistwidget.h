// The host's message list. The compiler appends to it; the host reads it back.
#pragma once

#include "prjservices_global.h"

#include <QList>
#include <QString>
#include <QStringList>

class PRJSERVICES_EXPORT ErrorShowListWidget
{
public:
    struct Entry {
        QString message;
        // Set for page-line errors only.
        bool isPageLine = false;
        QString projectPath;
        QString pageName;
        int line = 0;
    };

    void append(const QString &message);
    void appendErrStrInitDat(const QString &message, const QString &projectPath,
                             const QString &pageName, int line);

    const QList<Entry> &entries() const { return m_entries; }
    QStringList messages() const;
    int count() const { return m_entries.size(); }
    void clear() { m_entries.clear(); }

private:
    QList<Entry> m_entries;
};
