/*
 * Drives the guest details page for one visitor id. componentComplete moves the status from Closed
 * to Loading and starts the party load; the answer is sorted into three groups of GuestPersonView
 * records, which are rebuilt whenever the party, the selection, the language or the palette
 * changes. Every check-in and check-out request passes through runAction. On success it plays the
 * success sound, prints the label, reloads and shows a notice; on failure it plays the error
 * sound, reloads and shows the reason. A check-in for a guest with agreements first opens the
 * signature sheet and resumes through the stored continuation. Loads carry a generation number, so
 * only the newest one writes the page.
 */
#include "guest_details_page.h"

#include "base/bounded_text.h"
#include "base/exceptions.h"
#include "di/locator.h"
#include "platform/url_opener.h"
#include "services/hardware/check_in_label_printer.h"
#include "services/hardware/document_printer.h"
#include "services/hardware/feedback_service.h"
#include "services/local/domain_service.h"
#include "services/local/navigation_service.h"
#include "services/local/snackbar_service.h"
#include "services/quorvel/localization_service.h"
#include "services/quorvel/name_tag_service.h"
#include "services/quorvel/ticket_service.h"
#include "states/router_model.h"
#include "states/theme_model.h"

#include <QPointer>
#include <QUrl>

namespace {
// The values index _groups and match the notCheckedIn, checkedIn and checkedOut getters (0, 1, 2)
// and the number that group() takes.
enum Group { notCheckedInGroup = 0, checkedInGroup = 1, checkedOutGroup = 2 };

// Present at least once and checked in now, present before and gone again, or never present:
// a person marked checked in without any presence entry has not really come in.
Group groupOf(const GuestListElement &person)
{
    // A zero presence count wins over the flag: checkedIn true with presenceCount 0 lands in the
    // not-checked-in group.
    if (person.presenceCount == 0)
        return notCheckedInGroup;
    return person.checkedIn ? checkedInGroup : checkedOutGroup;
}
} // namespace

// Dependencies come from the locator; the label printer is created for this page with this as its
// Qt parent, so it goes with the page.
GuestDetailsPageState::GuestDetailsPageState(QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("GuestDetailsPage"))
    , _checkIn(getIt<CheckInService>())
    , _nameTags(getIt<NameTagService>())
    , _tickets(getIt<TicketService>())
    , _print(getIt<DocumentPrinter>())
    , _domains(getIt<DomainService>())
    , _feedback(getIt<FeedbackService>())
    , _snackbar(getIt<SnackbarService>())
    , _navigation(getIt<NavigationService>())
    , _router(getIt<RouterModel>())
    , _urls(getIt<UrlOpener>())
    , _labels(new CheckInLabelPrinter(QStringLiteral("GuestDetailsPage"), true, this))
    , _l10n(getIt<LocalizationService>())
    , _theme(getIt<ThemeModel>())
{
    // Texts and colours follow the language and the palette in force.
    connect(&_theme, &ThemeModel::configChanged, this, &GuestDetailsPageState::rebuildViews);
    connect(&_l10n, &LocalizationService::tableChanged, this, &GuestDetailsPageState::rebuildViews);
    // Builds the empty groups and the button row from the false flags, so every property has a
    // value before the first load answers.
    rebuildViews();
}

GuestDetailsPageState::~GuestDetailsPageState()
{
    log(QStringLiteral("dispose()"));
}

// Runs after QML has set visitorId, so the load asks for the route's guest.
void GuestDetailsPageState::componentComplete()
{
    initState();
}

void GuestDetailsPageState::setVisitorId(const QString &visitorId)
{
    // Fixed for the life of the page: every call passes the one it was opened with.
    if (_status != Status::Closed || _visitorId == visitorId)
        return;
    _visitorId = visitorId;
    Q_EMIT visitorIdChanged();
}

bool GuestDetailsPageState::vip() const
{
    // False while nothing is loaded or while the guest record leaves vip unset.
    return _guestInfo && _guestInfo->vip.value_or(false);
}

QString GuestDetailsPageState::internalNote() const
{
    return _guestInfo ? screenText(_guestInfo->internalNote.value_or(QString())) : QString();
}

QString GuestDetailsPageState::eventInternalNote() const
{
    return _guestInfo ? screenText(_guestInfo->eventInternalNote.value_or(QString())) : QString();
}

// Example: the party [main guest checked in, escort never present, escort checked in] gives
// group(1) = {0, 2} and group(0) = {1}.
QList<int> GuestDetailsPageState::group(int which) const
{
    QList<int> positions;
    for (qsizetype i = 0; i < _persons.size(); ++i)
        if (groupOf(_persons[i]) == which)
            positions.append(int(i));
    return positions;
}

QString GuestDetailsPageState::translate(const QString &key) const
{
    return _l10n.translate(key);
}

GuestPersonView::Context GuestDetailsPageState::viewContext() const
{
    return {_theme.config(), [this](const QString &key) { return translate(key); }, _theme.extras()};
}

// Rebuilds all three lists from scratch; each record carries its party position, the same index
// that person, setSelected and the print calls take. contentChanged is always emitted,
// buttonsChanged only when the new button row differs from the stored one.
void GuestDetailsPageState::rebuildViews()
{
    const GuestPersonView::Context context = viewContext();
    for (QVariantList &list : _groups)
        list.clear();
    for (qsizetype i = 0; i < _persons.size(); ++i)
        _groups[groupOf(_persons[i])].append(QVariant::fromValue(GuestPersonView::build(_persons[i], int(i), context)));
    Q_EMIT contentChanged();
    CheckinButtonRowView buttons = CheckinButtonRowView::build(_canCheckInSelection, _canCheckOutSelection, context);
    if (!(buttons == _buttons)) {
        _buttons = std::move(buttons);
        Q_EMIT buttonsChanged();
    }
}

GuestPersonView GuestDetailsPageState::person(int index) const
{
    // An out-of-range index gives an empty record rather than failing.
    if (index < 0 || index >= _persons.size())
        return {};
    return GuestPersonView::build(_persons[index], index, viewContext());
}

void GuestDetailsPageState::initState()
{
    // Only the first call opens the page; later calls neither reload nor reset the router flag.
    if (_status != Status::Closed)
        return;
    _status = Status::Loading;
    Q_EMIT contentChanged();
    log(QStringLiteral("initState()"));
    startDetached(QStringLiteral("loadGuestList"), loadGuestList());
    // Cleared on each opening and set by onSuccess, so the router's flag tells whether an action
    // succeeded on this page.
    _router.setDetailActionExecuted(false);
}

QCoro::Task<void> GuestDetailsPageState::loadGuestList()
{
    QPointer<GuestDetailsPageState> self(this);
    // Example: the opening load takes generation 1 and a successful action starts generation 2;
    // when the answer of 1 arrives after that, it is dropped and the page keeps waiting for 2.
    const quint64 generation = ++_loadGeneration;
    CheckInService &checkIn = _checkIn;
    try {
        GuestInfo info = co_await checkIn.getGuestInfoFromQrData(_visitorId);
        if (!self)
            co_return;
        // A load started later (after a newer action) knows better than this one.
        if (generation != _loadGeneration) {
            log(QStringLiteral("loadGuestList(): dropping an outdated answer"));
            co_return;
        }
        // The party is replaced as a whole, not merged, so per-person state such as selected comes
        // from the new list.
        _persons = _checkIn.getGuestList(info);
        _guestInfo = std::move(info);
        _status = Status::Loaded;
    } catch (const std::exception &e) {
        // An outdated failure, or one that arrives after the page is gone, changes nothing; the
        // current one sets Failed but keeps the party and guest record loaded before.
        if (!self || generation != _loadGeneration)
            co_return;
        // The check-in service has logged the reason; the page only says the guest is missing.
        log(QStringLiteral("loadGuestList(): Ex: ") + exceptionText(e));
        _status = Status::Failed;
    }
    // Reached on success and on the current failure alike; it recomputes the buttons and, through
    // rebuildViews, emits contentChanged for the new status.
    refreshButtons();
}

void GuestDetailsPageState::refreshButtons()
{
    // Driven by the checkedIn flag, not by the groups: a mixed selection enables both buttons. A
    // selected person marked checked in without any presence counts toward check-out while being
    // shown as not checked in.
    bool canIn = false;
    bool canOut = false;
    for (const GuestListElement &person : std::as_const(_persons)) {
        if (!person.selected)
            continue;
        if (person.checkedIn)
            canOut = true;
        else
            canIn = true;
    }
    _canCheckInSelection = canIn;
    _canCheckOutSelection = canOut;
    rebuildViews();
}

void GuestDetailsPageState::setSelected(int index, bool selected)
{
    // An out-of-range index is ignored.
    if (index < 0 || index >= _persons.size())
        return;
    _persons[index].selected = selected;
    refreshButtons();
}

std::optional<QString> GuestDetailsPageState::checkinId() const
{
    return _guestInfo ? _guestInfo->checkinId : std::nullopt;
}

void GuestDetailsPageState::setAgreements(QList<Agreement> agreements)
{
    _agreements = std::move(agreements);
    Q_EMIT agreementsChanged();
}

bool GuestDetailsPageState::askForAgreements(const AgreementResults &agreements, Continuation continuation)
{
    // No sheet opens when answers are already present (even an empty list of them), when nothing
    // is loaded, or when the guest has no agreements; the caller then goes on with the request.
    if (agreements || !_guestInfo || !_guestInfo->agreements || _guestInfo->agreements->isEmpty())
        return false;
    setAgreements(*_guestInfo->agreements);
    log(QStringLiteral("onAgreementsRequired()"));
    // The caller returns after a true answer; the check-in resumes only from
    // onAgreementsSubmitted, which reads this continuation.
    _continuation = continuation;
    Q_EMIT agreementsRequested();
    return true;
}

QCoro::Task<void> GuestDetailsPageState::onCheckInAllPressed(AgreementResults agreements)
{
    log(QStringLiteral("onCheckInAllPressed()"));
    if (askForAgreements(agreements, Continuation::checkInAll))
        co_return;
    // Named, not a temporary of the co_await expression: GCC 12 mishandles those.
    Request request = [this, agreements = std::move(agreements)] {
        return _checkIn.checkInGuests(_persons, {CheckDirection::checkIn, GuestScope::wholeParty, false}, _visitorId, agreements,
                                      checkinId());
    };
    co_await runAction(QStringLiteral("onCheckInAllPressed"), std::move(request));
}

QCoro::Task<void> GuestDetailsPageState::onCheckInSelectedPressed(AgreementResults agreements)
{
    log(QStringLiteral("onCheckInSelectedPressed()"));
    // Without a not-checked-in person in the selection nothing happens: no request, no sound and
    // no notice.
    if (!_canCheckInSelection)
        co_return;
    if (askForAgreements(agreements, Continuation::checkInSelection))
        co_return;
    Request request = [this, agreements = std::move(agreements)] {
        return _checkIn.checkInSelectedGuests(_persons, _visitorId, agreements, checkinId());
    };
    co_await runAction(QStringLiteral("onCheckInSelectedPressed"), std::move(request));
}

QCoro::Task<void> GuestDetailsPageState::onCheckOutAllPressed()
{
    log(QStringLiteral("onCheckOutAllPressed()"));
    // Check-outs never ask for agreements and send none.
    Request request = [this] {
        return _checkIn.checkInGuests(_persons, {CheckDirection::checkOut, GuestScope::wholeParty, false}, _visitorId, std::nullopt,
                                      checkinId());
    };
    co_await runAction(QStringLiteral("onCheckOutAllPressed"), std::move(request));
}

QCoro::Task<void> GuestDetailsPageState::onCheckOutSelectedPressed()
{
    log(QStringLiteral("onCheckOutSelectedPressed()"));
    if (!_canCheckOutSelection)
        co_return;
    Request request = [this] { return _checkIn.checkOutSelectedGuests(_persons, _visitorId, std::nullopt, checkinId()); };
    co_await runAction(QStringLiteral("onCheckOutSelectedPressed"), std::move(request));
}

QCoro::Task<void> GuestDetailsPageState::runAction(QString operation, Request action)
{
    QPointer<GuestDetailsPageState> self(this);
    // Nobody loaded, nobody to move: say so rather than let the service find an empty party.
    if (_persons.isEmpty()) {
        co_await onFailure(translate(QStringLiteral("GUEST_DETAILS.NO_GUEST_ERROR")));
        co_return;
    }
    QString labelPath;
    QString failure;
    bool failed = false;
    try {
        // The request's result is the label address, which is passed on to the auto-print.
        labelPath = co_await action();
    } catch (const std::exception &e) {
        failed = true;
        failure = exceptionText(e);
    }
    if (!self) {
        // Staff left at once: the sound, the notice and the reload go with the page, the badge
        // of a check-in the server made does not.
        if (!failed)
            co_await CheckInLabelPrinter::autoPrintAfterScreen(QStringLiteral("GuestDetailsPage"), true, std::move(labelPath));
        co_return;
    }
    // The exception's text becomes the notice shown to staff.
    if (failed) {
        log(operation + QStringLiteral("(): failed"));
        co_await onFailure(failure);
    } else {
        co_await onSuccess(labelPath);
    }
}

QCoro::Task<void> GuestDetailsPageState::onAgreementsSubmitted(QList<AgreementResult> results)
{
    log(QStringLiteral("onAgreementsSubmitted()"));
    // Taking and clearing the continuation first means a repeated submit finds none and starts no
    // second check-in.
    const std::optional<Continuation> continuation = std::exchange(_continuation, std::nullopt);
    setAgreements({});
    _navigation.navigateBack();
    if (!continuation)
        co_return;
    // The answers are passed on as present, so askForAgreements lets the resumed check-in through
    // instead of opening the sheet again.
    AgreementResults answers = std::move(results);
    if (*continuation == Continuation::checkInAll)
        co_await onCheckInAllPressed(std::move(answers));
    else
        co_await onCheckInSelectedPressed(std::move(answers));
}

void GuestDetailsPageState::onAgreementsCanceled()
{
    log(QStringLiteral("onAgreementsCanceled()"));
    // No check-in follows, so the guest's state stays as it was.
    _continuation.reset();
    setAgreements({});
    _navigation.navigateBack();
}

QCoro::Task<void> GuestDetailsPageState::onSuccess(QString labelPath)
{
    log(QStringLiteral("onSuccess(): ") + logValue(labelPath));
    _router.setDetailActionExecuted(true);
    _feedback.playSuccess();
    // The label print and the reload run detached, so the notice appears without waiting for
    // either.
    startDetached(QStringLiteral("autoPrint"), _labels->autoPrint(labelPath));
    startDetached(QStringLiteral("loadGuestList"), loadGuestList());
    _snackbar.showSnackBar(translate(QStringLiteral("FORMS.ACTION_SUCCESS")), false, true);
    co_return;
}

QCoro::Task<void> GuestDetailsPageState::onFailure(QString text)
{
    log(QStringLiteral("onFailure(): ") + logValue(text));
    _feedback.playError();
    // Failures reload as well, so the page shows the server's current state after a refused
    // action.
    startDetached(QStringLiteral("loadGuestList"), loadGuestList());
    _snackbar.showSnackBar(text, true);
    co_return;
}

QCoro::Task<void> GuestDetailsPageState::printDocument(QString operation, QCoro::Task<QString> address, AnswerPurpose document)
{
    QPointer<GuestDetailsPageState> self(this);
    // Waits for the document address. If that request fails, the exception leaves this task; if
    // the page is gone by then, nothing is printed.
    const QString url = co_await std::move(address);
    if (!self)
        co_return;
    log(operation + QStringLiteral("(): printing path: ") + logValue(url));
    startDetached(QStringLiteral("printUsingAppSettings"), _print.printUsingAppSettings(url, document, true));
}

QCoro::Task<void> GuestDetailsPageState::onPrintAllNameTagsPressed()
{
    log(QStringLiteral("onPrintAllNameTagsPressed()"));
    QCoro::Task<QString> address = _nameTags.getNameTagsUrl(_visitorId, DocumentPerson::wholeParty());
    co_await printDocument(QStringLiteral("onPrintAllNameTagsPressed"), std::move(address), AnswerPurpose::labelPdf);
}

QCoro::Task<void> GuestDetailsPageState::onPrintFullTicketsPressed()
{
    log(QStringLiteral("onPrintFullTicketsPressed()"));
    QCoro::Task<QString> address = _tickets.getIndividualTicketUrl(_visitorId, DocumentPerson::wholeParty());
    co_await printDocument(QStringLiteral("onPrintFullTicketsPressed"), std::move(address), AnswerPurpose::ticketPdf);
}

DocumentPerson GuestDetailsPageState::printTarget(int index) const
{
    // Requests name an escort by its position among the escorts, whatever number the server gave.
    if (index <= 0 || index >= _persons.size() || !_persons[index].isEscort)
        return DocumentPerson::mainGuest();
    // Example: for the party [main guest, escort, escort], index 2 gives escort(1); index 0, a
    // negative or out-of-range index, or a non-escort gives the main guest.
    return DocumentPerson::escort(index - 1);
}

QCoro::Task<void> GuestDetailsPageState::onPrintNameTagPressed(int index)
{
    log(QStringLiteral("onPrintNameTagPressed()"));
    QCoro::Task<QString> address = _nameTags.getNameTagsUrl(_visitorId, printTarget(index));
    co_await printDocument(QStringLiteral("onPrintNameTagPressed"), std::move(address), AnswerPurpose::labelPdf);
}

QCoro::Task<void> GuestDetailsPageState::onPrintIndividualTicketPressed(int index)
{
    log(QStringLiteral("onPrintIndividualTicketPressed()"));
    QCoro::Task<QString> address = _tickets.getIndividualTicketUrl(_visitorId, printTarget(index));
    co_await printDocument(QStringLiteral("onPrintIndividualTicketPressed"), std::move(address), AnswerPurpose::ticketPdf);
}

QCoro::Task<void> GuestDetailsPageState::onShowMorePressed()
{
    QPointer<GuestDetailsPageState> self(this);
    log(QStringLiteral("onShowMorePressed()"));
    const QString domain = co_await _domains.getDomain();
    if (!self)
        co_return;
    // The domain is joined as it comes, with no separator added; percent-encoding keeps characters
    // such as / or ? in the id inside one path segment.
    const QUrl url(domain + QStringLiteral("checkin/") + QString::fromLatin1(QUrl::toPercentEncoding(_visitorId)));
    // A refused open is only logged; staff see nothing.
    if (!_urls.openUrl(url))
        logError(QStringLiteral("onShowMorePressed(): the system did not open ") + logValue(url.toString()));
}

void GuestDetailsPageState::checkInPressed()
{
    // Chooses from the selection flag of the same button record the view shows, so the action
    // started matches the row on screen.
    if (_buttons.selection)
        startDetached(QStringLiteral("onCheckInSelectedPressed"), onCheckInSelectedPressed());
    else
        startDetached(QStringLiteral("onCheckInAllPressed"), onCheckInAllPressed());
}

void GuestDetailsPageState::checkOutPressed()
{
    if (_buttons.selection)
        startDetached(QStringLiteral("onCheckOutSelectedPressed"), onCheckOutSelectedPressed());
    else
        startDetached(QStringLiteral("onCheckOutAllPressed"), onCheckOutAllPressed());
}

void GuestDetailsPageState::submitAgreements(const AgreementAnswers &answers)
{
    // Unwraps the sheet's answers into the results list that the continuation resumes with.
    startDetached(QStringLiteral("onAgreementsSubmitted"), onAgreementsSubmitted(answers.items));
}

void GuestDetailsPageState::printAllNameTags()
{
    startDetached(QStringLiteral("onPrintAllNameTagsPressed"), onPrintAllNameTagsPressed());
}

void GuestDetailsPageState::printFullTickets()
{
    startDetached(QStringLiteral("onPrintFullTicketsPressed"), onPrintFullTicketsPressed());
}

void GuestDetailsPageState::printNameTag(int index)
{
    startDetached(QStringLiteral("onPrintNameTagPressed"), onPrintNameTagPressed(index));
}

void GuestDetailsPageState::printTicket(int index)
{
    startDetached(QStringLiteral("onPrintIndividualTicketPressed"), onPrintIndividualTicketPressed(index));
}

void GuestDetailsPageState::showMore()
{
    startDetached(QStringLiteral("onShowMorePressed"), onShowMorePressed());
}

void GuestDetailsPageState::back()
{
    _navigation.navigateBack();
}
