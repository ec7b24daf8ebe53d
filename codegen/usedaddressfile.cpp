#include "codegen/usedaddressfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace usedaddressfile {

namespace {

// Why the file at `path` is not the `expected` bytes that a failed write
// meant to leave, as the path shows it now; `systemReason` is what the
// failed step reported.
QString failureReason(const QString &path, qint64 expected, const QString &systemReason)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return QStringLiteral("a directory or other non-file is in its place");
    if (info.exists() && info.size() != expected)
        return QStringLiteral("it has %1 bytes instead of %2").arg(info.size()).arg(expected);
    if (!systemReason.isEmpty())
        return systemReason;
    return info.exists() ? QStringLiteral("it was not replaced")
                         : QStringLiteral("it was not created");
}

// The reason a file that could not be opened for replacing gives. For an
// existing file the system's own reason for not opening it for writing
// ("Permission denied") says more than the temporary file's; opening it to
// append neither creates nor truncates it.
QString openFailureReason(const QString &path, const QSaveFile &file)
{
    if (QFileInfo(path).isFile()) {
        QFile existing(path);
        if (!existing.open(QIODevice::Append))
            return existing.errorString();
    }
    return file.errorString();
}

} // namespace

QString pathFor(const QString &projectPath)
{
    return QFileInfo(projectPath).absolutePath() + QStringLiteral("/usevinidb.dat");
}

bool write(const QString &projectPath, const QByteArray &marks)
{
    QSaveFile file(pathFor(projectPath));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(marks) != marks.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool write(const QString &projectPath, const QByteArray &marks, QString *reason)
{
    const QString path = pathFor(projectPath);
    reason->clear();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *reason = failureReason(path, marks.size(), openFailureReason(path, file));
        return false;
    }
    if (file.write(marks) != marks.size()) {
        const QString systemReason = file.errorString();
        file.cancelWriting();
        *reason = failureReason(path, marks.size(), systemReason);
        return false;
    }
    if (!file.commit()) {
        *reason = failureReason(path, marks.size(), file.errorString());
        return false;
    }
    const QFileInfo written(path);
    if (written.isFile() && written.size() == marks.size())
        return true;
    *reason = failureReason(path, marks.size(), QString());
    return false;
}

} // namespace usedaddressfile
