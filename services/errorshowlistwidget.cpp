/*
 * Keeps one list of entries: append adds a plain message, appendErrStrInitDat adds one tied to a
 * project, page and line, and messages returns just the texts, in the order they were appended.
 */
#include "errorshowlistwidget.h"

void ErrorShowListWidget::append(const QString &message)
{
    Entry entry;
    entry.message = message;
    m_entries.append(entry);
}

void ErrorShowListWidget::appendErrStrInitDat(const QString &message, const QString &projectPath,
                                              const QString &pageName, int line)
{
    Entry entry;
    entry.message = message;
    entry.isPageLine = true;
    entry.projectPath = projectPath;
    entry.pageName = pageName;
    entry.line = line;
    m_entries.append(entry);
}

QStringList ErrorShowListWidget::messages() const
{
    QStringList out;
    out.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        out.append(entry.message);
    return out;
}
