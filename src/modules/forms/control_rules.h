#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The rules the shared controls follow, for QML ("ControlRules").
class ControlRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int otpLength READ otpLengthValue CONSTANT)
public:
    using QObject::QObject;

    // Not given means fully transparent: such a colour is replaced by the palette's.
    Q_INVOKABLE static QColor colorOr(const QColor &given, const QColor &paletteColor);
    // The one-time code: digits only, at most six.
    Q_INVOKABLE static bool isAcceptableOtp(const QString &text);
    // Help texts from translations write a line break as backslash and n: each becomes a hard
    // Markdown line break (a bare newline would join the lines into one paragraph).
    Q_INVOKABLE static QString withLineBreaks(const QString &text);
    // What a Markdown text shows, without its markup: the name a screen reader reads for it.
    Q_INVOKABLE static QString markdownToPlain(const QString &markdown);
    static constexpr int otpLength = 6;
    int otpLengthValue() const { return otpLength; }
};
