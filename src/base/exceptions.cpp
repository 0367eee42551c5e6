#include "exceptions.h"

#include "log_text.h"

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
    // Messages are often built from answers: bounded like every outside value in a log line.
    if (auto *own = dynamic_cast<const QuorvelError *>(&e))
        return logValue(own->text());
    return logValue(QString::fromUtf8(e.what()));
}
