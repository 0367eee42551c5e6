#pragma once

#include "entities/quorvel/agreement/agreement.h"
#include "entities/quorvel/guest/guest_info.h"
#include "modules/guest_details/guest_person_view.h"
#include "services/local/logging_service.h"
#include "services/quorvel/check_in_service.h"
#include "platform/http_client.h"
#include "services/quorvel/document_person.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class DocumentPrinter;
class DomainService;
class FeedbackService;
class LocalizationService;
class NameTagService;
class NavigationService;
class RouterModel;
class CheckInLabelPrinter;
class SnackbarService;
class ThemeModel;
class TicketService;
class UrlOpener;

// One invitation by hand: the main guest and the escorts in three groups (not checked in,
// checked in, checked out), check-in and check-out of everybody or of a selection (agreements
// signed first for check-ins), name tags and tickets for all or one person, and the guest's
// record on the web site. Every action reloads the party, which also clears the selection.
class GuestDetailsPageState : public QObject, public QQmlParserStatus, private Loggable
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The route's argument; set before the page opens.
    Q_PROPERTY(QString visitorId READ visitorId WRITE setVisitorId NOTIFY visitorIdChanged)
    Q_PROPERTY(bool vip READ vip NOTIFY contentChanged)
    Q_PROPERTY(QString internalNote READ internalNote NOTIFY contentChanged)
    Q_PROPERTY(QString eventInternalNote READ eventInternalNote NOTIFY contentChanged)
    Q_PROPERTY(Status status READ status NOTIFY contentChanged)
    // GuestPersonView records of each group, in party order.
    Q_PROPERTY(QVariantList notCheckedIn READ notCheckedIn NOTIFY contentChanged)
    Q_PROPERTY(QVariantList checkedIn READ checkedIn NOTIFY contentChanged)
    Q_PROPERTY(QVariantList checkedOut READ checkedOut NOTIFY contentChanged)
    Q_PROPERTY(bool canCheckInSelection READ canCheckInSelection NOTIFY buttonsChanged)
    Q_PROPERTY(bool canCheckOutSelection READ canCheckOutSelection NOTIFY buttonsChanged)
    Q_PROPERTY(CheckinButtonRowView buttons READ buttons NOTIFY buttonsChanged)
    // The agreements the signature sheet asks for while it is open.
    Q_PROPERTY(AgreementList agreements READ agreementList NOTIFY agreementsChanged)
public:
    enum class Status {
        Closed,  // the view has not handed over the visitor id yet
        Loading, // opened; the party is on its way
        Loaded,  // the party is shown (a reload after an action keeps it shown)
        Failed,  // the latest load failed: the "no guest" text, above the party loaded before if any
    };
    Q_ENUM(Status)

    // Which check-in waits for the agreements.
    enum class Continuation { checkInAll, checkInSelection };

    explicit GuestDetailsPageState(QObject *parent = nullptr);
    ~GuestDetailsPageState() override;

    void classBegin() override {}
    // Opens the page once QML has handed over the visitor id.
    void componentComplete() override;

    QString visitorId() const { return _visitorId; }
    void setVisitorId(const QString &visitorId);
    bool vip() const;
    QString internalNote() const;
    QString eventInternalNote() const;
    Status status() const { return _status; }
    QVariantList notCheckedIn() const { return _groups[0]; }
    QVariantList checkedIn() const { return _groups[1]; }
    QVariantList checkedOut() const { return _groups[2]; }
    bool canCheckInSelection() const { return _canCheckInSelection; }
    bool canCheckOutSelection() const { return _canCheckOutSelection; }
    const CheckinButtonRowView &buttons() const { return _buttons; }
    AgreementList agreementList() const { return {_agreements}; }
    const std::optional<GuestInfo> &guestInfo() const { return _guestInfo; }
    const GuestList &persons() const { return _persons; }
    // The three groups as positions in the party, for tests and the views.
    QList<int> group(int which) const;

    // The operations; tests await them, the view starts them through the invokables below.
    void initState();
    QCoro::Task<void> loadGuestList();
    void refreshButtons();
    QCoro::Task<void> onCheckInAllPressed(AgreementResults agreements = std::nullopt);
    QCoro::Task<void> onCheckInSelectedPressed(AgreementResults agreements = std::nullopt);
    QCoro::Task<void> onCheckOutAllPressed();
    QCoro::Task<void> onCheckOutSelectedPressed();
    QCoro::Task<void> onAgreementsSubmitted(QList<AgreementResult> results);
    Q_INVOKABLE void onAgreementsCanceled();
    QCoro::Task<void> onSuccess(QString labelPath);
    QCoro::Task<void> onFailure(QString text);
    QCoro::Task<void> onPrintAllNameTagsPressed();
    QCoro::Task<void> onPrintFullTicketsPressed();
    QCoro::Task<void> onPrintNameTagPressed(int index);
    QCoro::Task<void> onPrintIndividualTicketPressed(int index);
    QCoro::Task<void> onShowMorePressed();

    // Entry points for the view; each starts its operation and returns.
    Q_INVOKABLE void setSelected(int index, bool selected);
    // The bottom row's two buttons: everybody while nobody is selected, the selection otherwise.
    Q_INVOKABLE void checkInPressed();
    Q_INVOKABLE void checkOutPressed();
    Q_INVOKABLE void submitAgreements(const AgreementAnswers &answers);
    Q_INVOKABLE void printAllNameTags();
    Q_INVOKABLE void printFullTickets();
    Q_INVOKABLE void printNameTag(int index);
    Q_INVOKABLE void printTicket(int index);
    Q_INVOKABLE void showMore();
    Q_INVOKABLE void back();
    // The person details sheet's record of the person at `index`.
    Q_INVOKABLE GuestPersonView person(int index) const;

Q_SIGNALS:
    void visitorIdChanged();
    void contentChanged();
    void buttonsChanged();
    void agreementsChanged();
    // To the view: open the signature sheet with `agreements`.
    void agreementsRequested();

private:
    // Asks for the agreements first when the guest has any and none were given; true when it did.
    bool askForAgreements(const AgreementResults &agreements, Continuation continuation);
    using Request = std::function<QCoro::Task<QString>()>;
    // Runs a check-in or check-out request (started only when somebody is loaded) and its
    // success or failure path.
    QCoro::Task<void> runAction(QString operation, Request action);
    QCoro::Task<void> printDocument(QString operation, QCoro::Task<QString> address, AnswerPurpose document);
    std::optional<QString> checkinId() const;
    // The person at `index` of the party as a document names it; the main guest for anything
    // that is no escort.
    DocumentPerson printTarget(int index) const;
    void setAgreements(QList<Agreement> agreements);
    void rebuildViews();
    GuestPersonView::Context viewContext() const;
    QString translate(const QString &key) const;

    CheckInService &_checkIn;
    NameTagService &_nameTags;
    TicketService &_tickets;
    DocumentPrinter &_print;
    DomainService &_domains;
    FeedbackService &_feedback;
    SnackbarService &_snackbar;
    NavigationService &_navigation;
    RouterModel &_router;
    UrlOpener &_urls;
    // The label after a check-in here, as on the door; addresses from the details need the sign-in.
    CheckInLabelPrinter *_labels;
    LocalizationService &_l10n;
    ThemeModel &_theme;

    QString _visitorId;
    Status _status = Status::Closed;
    std::optional<GuestInfo> _guestInfo;
    GuestList _persons;
    // Counts loads started: only the latest one started may change the page.
    quint64 _loadGeneration = 0;
    QVariantList _groups[3];
    bool _canCheckInSelection = false;
    bool _canCheckOutSelection = false;
    CheckinButtonRowView _buttons;
    QList<Agreement> _agreements;
    std::optional<Continuation> _continuation;
};
