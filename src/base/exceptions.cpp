#include "exceptions.h"

QuorvelError::QuorvelError(QString message)
    : _message(std::move(message))
{
}

const char *QuorvelError::what() const noexcept
{
    if (_what.isEmpty())
        _what = text().toUtf8();
    return _what.constData();
}

QString exceptionText(const std::exception &e)
{
    if (auto *own = dynamic_cast<const QuorvelError *>(&e))
        return own->text();
    return QString::fromUtf8(e.what());
}
