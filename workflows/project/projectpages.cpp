/*
 * Gives a compile report what it needs beyond the compile's output. readPageTexts reads the
 * project again inside a read scope and keeps the texts only if every diagnostic's page index and
 * name still match that fresh read. unreadableProjectReason first takes the store's last error.
 * When the store gave none, it reads the project again and lets damagedPageReason name the first
 * page flagged unreadable.
 */
#include "workflows/project/projectpages.h"

#include "workflows/project/storereason.h"

#include "compiler/projectinput.h"

#include <prjproject.h>
#include <prjtransaction.h>

namespace initdat {
namespace {

QString damagedRecordMessage(const QString &projectPath, const QString &page)
{
    return QStringLiteral("%1: the record of page '%2' is damaged").arg(projectPath, page);
}

} // namespace

QStringList readPageTexts(const QString &projectPath, const codegen::CompileOutput &output)
{
    QStringList texts;
    codegen::CompileInput input;
    {
        const PrjStoreReadScope readScope(projectPath);
        // The read scope closes at the brace, so the loops below run after it is released; a
        // failed read returns the empty list.
        if (!projectinput::read(projectPath, &input))
            return texts;
    }
    for (const codegen::SourcePage &page : input.pages) {
        // Stopping at the first damaged page keeps list index i equal to page index i; readable
        // pages after it are dropped.
        if (page.textUnreadable)
            break;
        texts.append(page.text);
    }
    for (const codegen::Diagnostic &d : output.diagnostics) {
        // For example, a diagnostic with pageIndex 3 when only three pages were read, or whose
        // page 3 now has another name, clears every text.
        if (d.pageIndex < 0 || d.pageIndex >= input.pages.size() ||
            input.pages.at(d.pageIndex).name != d.pageName) {
            texts.clear();
            break;
        }
    }
    return texts;
}

QString damagedPageReason(const QString &projectPath, const codegen::CompileInput &input)
{
    for (const codegen::SourcePage &page : input.pages) {
        if (page.textUnreadable)
            return damagedRecordMessage(projectPath, page.name);
    }
    return QString();
}

QString unreadableProjectReason(const QString &projectPath, codegen::CompileOutput::Outcome outcome)
{
    if (outcome != codegen::CompileOutput::Unreadable)
        return QString();
    // prjLastError is taken before any new store call could replace it, which is why this must run
    // right after the compile.
    const QString reason = prjLastError();
    if (!reason.isEmpty())
        return projectMessage(projectPath, reason);
    // The store read every record; one of them is not a page record.
    codegen::CompileInput input;
    const PrjStoreReadScope readScope(projectPath);
    // If this second read also fails, no reason is known and the result is empty.
    if (!projectinput::read(projectPath, &input))
        return QString();
    return damagedPageReason(projectPath, input);
}

} // namespace initdat
