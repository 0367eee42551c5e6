#pragma once

#include "services/local/logging_service.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class DomainService;
class NavigationService;

// The server sheet: edits the base address the station talks to.
class DomainBottomFieldModalState : public QObject, private Loggable
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
public:
    explicit DomainBottomFieldModalState(QObject *parent = nullptr);

    QString text() const { return _text; }
    void setText(const QString &text);

    // Puts the stored address (or the production server's) into the field.
    QCoro::Task<void> load();
    // Cleans the field's text, starts storing it (an empty result stores nothing), closes.
    Q_INVOKABLE void saveDomain();
    // The production server's address, saved.
    Q_INVOKABLE void resetDomain();
    // Runs the opener's closing action, then goes back one screen (which removes the sheet).
    Q_INVOKABLE void closeModal();

Q_SIGNALS:
    void textChanged();
    // The opener's closing action.
    void closing();

private:
    DomainService &_domains;
    NavigationService &_navigation;
    QString _text;
};
