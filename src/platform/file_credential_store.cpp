/*
 * Keeps each credential as one file in a private folder, with an in-memory map in front, and falls
 * back to memory alone once the folder fails. Every read, write and remove first consults or
 * updates `_known`, then checks the key and calls usable(), which makes and checks the folder and
 * caches a pass in `_checked`. Reads go through readFile(), which refuses anything but a small
 * plain UTF-8 file and moves a bad one aside. Writes go to a ".new" file that is synced and then
 * renamed over the key's file. Any disk failure goes through fallBackToMemory(), which clears
 * `_persistent` so that later calls skip the disk.
 */
#include "file_credential_store.h"

#include "platform/log_sink.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString tag = QStringLiteral("FileCredentialStore");
// A token is a few KiB; anything far larger is no value of ours.
constexpr qint64 maxValueBytes = 64 * 1024;

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Writes all of data to fd; false with errno set on failure.
bool writeAll(int fd, const QByteArray &data)
{
    // ::write may write only part of the buffer, so the loop advances by what was written; an
    // interrupted call (EINTR) is retried rather than reported.
    const char *at = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        at += written;
        left -= written;
    }
    return true;
}
} // namespace

FileCredentialStore::FileCredentialStore(QString folder, QObject *parent)
    : CredentialStore(parent)
    , _folder(QDir::cleanPath(std::move(folder)))
{
}

// Only ASCII letters, digits, '_' and '-' are allowed, up to 64 characters. A key therefore can't
// reach outside the folder, and its path never ends in ".new" or ".damaged-…", the names this
// store gives its own side files.
bool FileCredentialStore::isValidKey(const QString &key)
{
    if (key.isEmpty() || key.size() > 64 || key.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : key) {
        const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') || c == QLatin1Char('-');
        if (!ok)
            return false;
    }
    return true;
}

QString FileCredentialStore::pathOf(const QString &key) const
{
    return _folder + QLatin1Char('/') + key;
}

void FileCredentialStore::fallBackToMemory(const QString &operation, const QString &reason)
{
    // Only the first failure logs and emits persistenceUnavailable; `_persistent` stays false for
    // the rest of the run, so later calls return here.
    if (!_persistent)
        return;
    _persistent = false;
    sinkLog(LogLevel::Error, tag, operation + QStringLiteral("(): Error: protected storage not usable (") + reason
                                      + QStringLiteral("); the sign-in is kept in memory for this run only"));
    Q_EMIT persistenceUnavailable(reason);
}

bool FileCredentialStore::usable(const QString &operation)
{
    if (!_persistent)
        return false;
    // Only a passed check is remembered; a failed one clears `_persistent`, so the first line
    // answers every later call.
    if (_checked)
        return true;
    const QByteArray path = QFile::encodeName(_folder);
    if (_folder.isEmpty() || !QDir::isAbsolutePath(_folder)) {
        fallBackToMemory(operation, QStringLiteral("the secrets folder is not an absolute path: ") + _folder);
        return false;
    }
    struct stat info {};
    // lstat rather than stat: a symbolic link in the folder's place is judged as the link itself
    // and then fails the S_ISDIR test below.
    if (::lstat(path.constData(), &info) != 0) {
        if (errno != ENOENT) {
            fallBackToMemory(operation, _folder + QStringLiteral(": ") + errnoText(errno));
            return false;
        }
        // Only the last folder is ours to make private; its parents are the system's.
        const QString parent = QFileInfo(_folder).path();
        // The umask can only take bits away from mkdir's 0700, so a folder made here passes the
        // mode check; the second lstat fills `info` for the checks that follow.
        if (!QDir().mkpath(parent) || ::mkdir(path.constData(), 0700) != 0 || ::lstat(path.constData(), &info) != 0) {
            fallBackToMemory(operation, _folder + QStringLiteral(" cannot be made: ") + errnoText(errno));
            return false;
        }
        sinkLog(LogLevel::Info, tag, operation + QStringLiteral("(): made the secrets folder ") + _folder);
    }
    if (!S_ISDIR(info.st_mode)) {
        fallBackToMemory(operation, _folder + QStringLiteral(" is not a folder"));
        return false;
    }
    if (info.st_uid != ::geteuid()) {
        fallBackToMemory(operation, _folder + QStringLiteral(" belongs to another user"));
        return false;
    }
    // Any group or other bit refuses the folder: mode 0755 gives 0755 & 077 = 055, reported as
    // "mode 0755, must be 0700".
    if ((info.st_mode & 077) != 0) {
        fallBackToMemory(operation, _folder + QStringLiteral(" is open to others (mode %1, must be 0700)")
                                                  .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0')));
        return false;
    }
    _checked = true;
    return true;
}

std::optional<QString> FileCredentialStore::readFile(const QString &key)
{
    const QString path = pathOf(key);
    // With O_NOFOLLOW, a symbolic link at the key's path fails to open and counts as a problem
    // below. Only ENOENT means the key was never stored.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    QString problem;
    QByteArray bytes;
    if (fd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        problem = errnoText(errno);
    } else {
        struct stat info {};
        // fstat on the opened descriptor describes the very file that is then read, not whatever
        // the path names later.
        if (::fstat(fd, &info) != 0)
            problem = errnoText(errno);
        else if (!S_ISREG(info.st_mode))
            problem = QStringLiteral("not a plain file");
        else if (info.st_size > maxValueBytes)
            problem = QStringLiteral("larger than %1 bytes").arg(maxValueBytes);
        else {
            // Exactly st_size bytes are read. A zero-length file skips the loop and yields an
            // empty string, which is a present value. An end of file before st_size gives "shorter
            // than its size".
            bytes.resize(qsizetype(info.st_size));
            qsizetype got = 0;
            while (got < bytes.size()) {
                const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    problem = n < 0 ? errnoText(errno) : QStringLiteral("shorter than its size");
                    break;
                }
                got += n;
            }
        }
        ::close(fd);
    }
    if (problem.isEmpty()) {
        // A stateless decoder converts all bytes in one call, and hasError() then tells whether
        // any sequence was not valid UTF-8.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString value = utf8(bytes);
        if (!utf8.hasError())
            return value;
        problem = QStringLiteral("not UTF-8 text");
    }
    // Moved aside rather than deleted, so an administrator can still look at it.
    const QString aside = path + QStringLiteral(".damaged-") + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddThhmmssZ"));
    // A failed rename leaves the damaged file in place; the log line says which of the two
    // happened.
    const bool moved = ::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0;
    sinkLog(LogLevel::Error, tag, QStringLiteral("read(): Error: the stored ") + key + QStringLiteral(" cannot be read (") + problem
                                      + (moved ? QStringLiteral("); moved aside to ") + aside : QStringLiteral("); left where it is"))
                                      + QStringLiteral(", counted as absent"));
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> FileCredentialStore::read(QString key)
{
    // Stored values and known absences are both answered from `_known`. Each key is read from disk
    // at most once per run, and values written after a fallback to memory are still found here.
    if (auto it = _known.constFind(key); it != _known.constEnd())
        co_return *it;
    // An invalid key or an unusable folder answers absent without caching that answer.
    if (!isValidKey(key) || !usable(QStringLiteral("read")))
        co_return std::nullopt;
    const std::optional<QString> value = readFile(key);
    _known.insert(key, value);
    co_return value;
}

QCoro::Task<void> FileCredentialStore::write(QString key, QString value)
{
    // The value is remembered first, so it is readable this run even when the key is refused or
    // the disk write fails.
    _known.insert(key, value);
    if (!isValidKey(key) || !usable(QStringLiteral("write")))
        co_return;
    // A new file beside the old one, renamed over it: a reader sees the old value or the new one.
    const QString path = pathOf(key);
    const QByteArray temporary = QFile::encodeName(path + QStringLiteral(".new"));
    ::unlink(temporary.constData());
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // errno is taken right after the failing call, before close() or unlink() can change it.
    int error = fd < 0 ? errno : 0;
    if (fd >= 0) {
        // fsync before the rename puts the new bytes on disk before the name points at them.
        if (!writeAll(fd, value.toUtf8()) || ::fsync(fd) != 0)
            error = errno;
        ::close(fd);
    }
    if (error == 0 && ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0)
        error = errno;
    // On any failure the temporary file is removed and the key's old file is left as it was.
    if (error != 0) {
        ::unlink(temporary.constData());
        fallBackToMemory(QStringLiteral("write"), path + QStringLiteral(": ") + errnoText(error));
    }
}

QCoro::Task<void> FileCredentialStore::remove(QString key)
{
    // Recorded as absent first, so a later read in this run answers absent without touching the
    // disk.
    _known.insert(key, std::nullopt);
    if (!isValidKey(key) || !usable(QStringLiteral("remove")))
        co_return;
    // A file that is already gone (ENOENT) counts as removed.
    if (::unlink(QFile::encodeName(pathOf(key)).constData()) != 0 && errno != ENOENT)
        fallBackToMemory(QStringLiteral("remove"), pathOf(key) + QStringLiteral(": ") + errnoText(errno));
}
