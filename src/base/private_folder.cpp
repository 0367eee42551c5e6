/*
 * Makes the folder owner-only (read, write, enter), first creating any missing parents with
 * default rights; an existing folder has its rights narrowed in place.
 */
#include "private_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool makePrivateFolder(const QString &path)
{
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QFileInfo info(path);
    if (!info.exists())
        return QDir().mkpath(info.absolutePath()) && QDir().mkdir(path, ownerOnly);
    // A path that exists but is not a folder gives false.
    return info.isDir() && QFile::setPermissions(path, ownerOnly);
}
