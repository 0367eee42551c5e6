#pragma once

#include <QMetaType>
#include <QtGlobal>

// Whose part of a guest's party a document the server renders (name tags, tickets) is for: the
// whole party, the main guest, or one escort. An escort is named by its position among the
// escorts (from 0), whatever number the server gave it.
struct DocumentPerson
{
    enum class Kind { wholeParty, mainGuest, escort };

    Kind kind = Kind::wholeParty;
    // The escort's position; only an escort's address carries it.
    qint64 escortNumber = 0;

    static DocumentPerson wholeParty() { return {}; }
    static DocumentPerson mainGuest() { return {Kind::mainGuest, 0}; }
    static DocumentPerson escort(qint64 position) { return {Kind::escort, position}; }

    bool operator==(const DocumentPerson &) const = default;
};
Q_DECLARE_METATYPE(DocumentPerson)
