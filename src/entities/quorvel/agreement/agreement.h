#pragma once

#include "base/codecs.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <optional>

// A declaration the guest must sign or may decline before a check-in.
struct Agreement
{
    std::optional<QString> id;
    std::optional<QString> displayName;
    std::optional<QString> description;
    // "REQUIRED": must be signed; anything else may be declined.
    std::optional<QString> appearance;
    std::optional<qint64> sortOrder;

    static Agreement fromJson(const Json &json);
};

enum class AgreementStatus { CONFIRMED, DECLINED };

QString agreementStatusName(AgreementStatus status);

// The station's answer to one agreement.
struct AgreementResult
{
    QString id;
    AgreementStatus status = AgreementStatus::DECLINED;
    // "data:image/png;base64,..." for a confirmed agreement; absent when declined.
    std::optional<QString> signature;

    // {"id", "status", "signature"} in this order; no signature is written as null.
    Json toJson() const;
    // "Agreement(<id>, <status>)" for log lines; the signature is never logged.
    QString toLogText() const;
};

// The agreements one scan asks for, handed from the check-in page to the signature overlay as one
// typed value: QML passes it along without looking inside.
struct AgreementList
{
    Q_GADGET
    Q_PROPERTY(int count READ count CONSTANT)
public:
    QList<Agreement> items;
    int count() const { return int(items.size()); }
};
Q_DECLARE_METATYPE(AgreementList)

// The answers the signature overlay collected, handed back to the page the same way.
struct AgreementAnswers
{
    Q_GADGET
    Q_PROPERTY(int count READ count CONSTANT)
public:
    QList<AgreementResult> items;
    int count() const { return int(items.size()); }
};
Q_DECLARE_METATYPE(AgreementAnswers)
