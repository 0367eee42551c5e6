#pragma once

#include "di/locator.h"
#include "platform/key_value_store.h"
#include "services/local/logging_service.h"

#include <qcoro/qcorotask.h>

// A stored choice of two texts, an id and a name, each under a key of its own. Reading logs both
// values as "<read operation>(): <field>: <value>"; missing keys read as empty texts. Writing
// stores the id, then the name.
template<typename Record>
class TwoKeySettingsService : private Loggable
{
public:
    using Settings = Record;

    // One text of the record: where it lives in the record and in the store, and its log name.
    struct Field
    {
        QString Record::*member;
        QString key;
        QString label;
    };

protected:
    TwoKeySettingsService(QString tag, QString readOperation, Field id, Field name)
        : Loggable(std::move(tag))
        , _store(getIt<KeyValueStore>())
        , _readOperation(std::move(readOperation))
        , _fields{std::move(id), std::move(name)}
    {
    }

    QCoro::Task<Record> read() const
    {
        Record settings;
        for (const Field &field : _fields)
            settings.*field.member = _store.getString(field.key).value_or(QString());
        for (const Field &field : _fields)
            log(_readOperation + QStringLiteral("(): ") + field.label + QStringLiteral(": ") + settings.*field.member);
        co_return settings;
    }

    QCoro::Task<void> write(Record settings)
    {
        for (const Field &field : _fields)
            _store.setString(field.key, settings.*field.member);
        co_return;
    }

private:
    KeyValueStore &_store;
    QString _readOperation;
    // The id first, then the name.
    Field _fields[2];
};
