#include "codegen/usedaddressfile.h"

#include <QFileInfo>
#include <QSaveFile>

namespace usedaddressfile {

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

} // namespace usedaddressfile
