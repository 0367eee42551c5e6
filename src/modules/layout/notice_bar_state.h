#pragma once

#include "config/style_config.h"
#include "services/local/snackbar_service.h"

#include <QColor>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// The notice bar of one navigator: shows each notice of SnackbarService for 3 seconds (a newer
// notice replaces the one on view). It exists only with its navigator, so notices asked for while
// there is none are dropped.
class NoticeBarState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QColor color READ color NOTIFY changed)
public:
    static constexpr int durationMs = 3000;

    explicit NoticeBarState(QObject *parent = nullptr);

    bool shown() const { return _shown; }
    QString message() const { return _message; }
    QColor color() const;
    static QColor colorFor(SnackbarService::Kind kind, const StyleExtras &extras = StyleExtrasStandard());

    // The user swiped the bar away.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void changed();

private:
    void show(const QString &message, SnackbarService::Kind kind);

    bool _shown = false;
    QString _message;
    SnackbarService::Kind _kind = SnackbarService::Kind::Neutral;
    QTimer _timer;
};
