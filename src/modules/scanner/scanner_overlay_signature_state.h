#pragma once

#include "entities/quorvel/agreement/agreement.h"
#include "services/local/logging_service.h"
#include "signature_pad.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The agreement overlay's logic: presents the agreements one after another in their sort order,
// collects one answer each (signed or declined) and hands the answers over once all are given.
// Cancelling a required agreement drops every answer so far. The view sets `pad` to its signature
// pad and forwards the two buttons to onConfirm and onDecline.
class ScannerOverlaySignatureState : public QObject, private Loggable
{
    Q_OBJECT
    QML_ELEMENT
    // Every assignment starts the answers afresh.
    Q_PROPERTY(AgreementList agreements READ agreements WRITE setAgreements NOTIFY agreementsChanged)
    Q_PROPERTY(SignaturePad *pad READ pad WRITE setPad NOTIFY padChanged)
    Q_PROPERTY(bool hasCurrent READ hasCurrent NOTIFY currentChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY currentChanged)
    Q_PROPERTY(QString description READ description NOTIFY currentChanged)
    Q_PROPERTY(bool required READ required NOTIFY currentChanged)
    // The translation key of the second button: cancel for a required agreement, reject otherwise.
    Q_PROPERTY(QString declineLabelKey READ declineLabelKey NOTIFY currentChanged)
    Q_PROPERTY(int answerCount READ answerCount NOTIFY currentChanged)
    // The signed flag: the pad holds a completed stroke. ("signed" itself is a C++ keyword to moc.)
    Q_PROPERTY(bool isSigned READ isSigned NOTIFY signedChanged)
public:
    explicit ScannerOverlaySignatureState(QObject *parent = nullptr);

    AgreementList agreements() const { return {_agreements}; }
    void setAgreements(const AgreementList &agreements);
    SignaturePad *pad() const { return _pad; }
    void setPad(SignaturePad *pad);

    bool hasCurrent() const { return _current.has_value(); }
    QString displayName() const;
    QString description() const;
    bool required() const;
    QString declineLabelKey() const;
    int answerCount() const { return int(_results.size()); }
    bool isSigned() const { return _signed; }

    // The agreement now to answer (the one at the position of the number of answers), or
    // nothing when there is none.
    std::optional<Agreement> getCurrentAgreement();
    // The submit button: does nothing unless the pad holds a completed stroke.
    Q_INVOKABLE void onConfirm();
    // The second button: cancels everything for a required agreement, declines an optional one.
    Q_INVOKABLE void onDecline();
    // The pad's drawing as a PNG data URL; clears the pad.
    QString getSignatureAsBase64();

    // Ascending by sortOrder, those without one first, equal keys in their given order.
    static void sortAgreements(QList<Agreement> &agreements);

Q_SIGNALS:
    void agreementsChanged();
    void padChanged();
    void currentChanged();
    void signedChanged();
    // The answers in presentation order.
    void submitted(const AgreementAnswers &results);
    void canceled();

private:
    void answer(AgreementResult result);
    void startOver();
    void refreshCurrent();
    void setSigned(bool value);
    void clearPad();

    QList<Agreement> _agreements;
    QList<AgreementResult> _results;
    std::optional<Agreement> _current;
    QPointer<SignaturePad> _pad;
    bool _signed = false;
    // Set while a confirmation is exported and recorded; a second press meanwhile is ignored.
    bool _confirming = false;
};
