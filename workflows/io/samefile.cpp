#include "workflows/io/samefile.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace initdat {
namespace {

// The path a write would land on: the target of a symbolic link (even one
// whose target does not exist yet), else the path itself, made absolute.
QString landingPath(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return QFileInfo(info.symLinkTarget()).absoluteFilePath();
    return info.absoluteFilePath();
}

} // namespace

bool isSameFile(const QString &a, const QString &b)
{
    struct stat statA {
    };
    struct stat statB {
    };
    const QByteArray pathA = QFile::encodeName(a);
    const QByteArray pathB = QFile::encodeName(b);
    if (::stat(pathA.constData(), &statA) == 0 && ::stat(pathB.constData(), &statB) == 0)
        return statA.st_dev == statB.st_dev && statA.st_ino == statB.st_ino;
    return landingPath(a) == landingPath(b);
}

} // namespace initdat
