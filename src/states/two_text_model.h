#pragma once

#include "di/locator.h"
#include "services/local/logging_service.h"

#include <QString>
#include <qcoro/qcorotask.h>

// The shared part of the state models that mirror a stored choice of two texts, an id and a
// name. Model is the QObject that declares the two properties and their change signals; Service
// is the settings service that stores the choice. The model starts loading the stored choice
// when it is created, without being waited for, and shows empty texts until then. The setters
// change memory only and always notify.
template<typename Model, typename Service>
class TwoTextModel : protected Loggable
{
public:
    using Settings = typename Service::Settings;

    // Logs "initValues()", waits for the stored choice, takes both texts, logs
    // "initValues(): name: <name>" and notifies.
    QCoro::Task<void> initValues()
    {
        log(QStringLiteral("initValues()"));
        const Settings settings = co_await (_service.*_description.read)();
        _id = settings.*_description.id;
        _name = settings.*_description.name;
        log(QStringLiteral("initValues(): name: ") + _name);
        Q_EMIT (model().*_description.idChanged)();
        Q_EMIT (model().*_description.nameChanged)();
    }

protected:
    struct Description
    {
        QCoro::Task<Settings> (Service::*read)();
        QString Settings::*id;
        QString Settings::*name;
        void (Model::*idChanged)();
        void (Model::*nameChanged)();
    };

    TwoTextModel(QString tag, Description description)
        : Loggable(std::move(tag))
        , _service(getIt<Service>())
        , _description(description)
    {
    }

    // For the model's constructor, once the model is whole: logs createdLine and starts loading;
    // a failure is logged as "initValues(): Error: <failure>".
    void startLoading(const QString &createdLine, const QString &failure)
    {
        log(createdLine);
        startDetached(QStringLiteral("initValues"), initValues(), failure);
    }

    const QString &id() const { return _id; }
    const QString &name() const { return _name; }
    void setId(const QString &value)
    {
        _id = value;
        Q_EMIT (model().*_description.idChanged)();
    }
    void setName(const QString &value)
    {
        _name = value;
        Q_EMIT (model().*_description.nameChanged)();
    }

private:
    Model &model() { return static_cast<Model &>(*this); }

    Service &_service;
    Description _description;
    QString _id;
    QString _name;
};
