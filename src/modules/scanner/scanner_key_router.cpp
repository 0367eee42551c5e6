#include "scanner_key_router.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace {
// Held copies of one undecided run: a few keys with their releases and modifiers. A longer
// stream of modifier keys decides the run instead of growing the list.
constexpr std::size_t maxHeld = 64;
// How often in a row a late silence check is put off. One is enough after a single stall; the
// bound keeps a loop that is slow all the time from holding a person's keys for ever.
constexpr int maxLateChecks = 5;

enum class KeyKind { Enter, Text, Modifier, Other };

KeyKind kindOf(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return KeyKind::Enter;
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return KeyKind::Modifier;
    default:
        return event->text().isEmpty() ? KeyKind::Other : KeyKind::Text;
    }
}

bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

// A key that may open a run: it types something visible and is no shortcut. Control characters
// (Tab, Backspace, Escape) belong to the focused control unless a run is already open.
bool opensRun(const QKeyEvent *event)
{
    if (event->isAutoRepeat() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    return !event->text().isEmpty() && !hasControlCharacter(event->text());
}

bool decidesScan(const ScanBurstDetector::Outcome &outcome)
{
    return outcome.action == ScanBurstDetector::Action::Scan || outcome.action == ScanBurstDetector::Action::TooLong;
}
} // namespace

ScannerKeyRouter::ScannerKeyRouter(QObject *parent)
    : QObject(parent)
{
    _silence.setSingleShot(true);
    connect(&_silence, &QTimer::timeout, this, &ScannerKeyRouter::onSilence);
    _clock.start();
}

ScannerKeyRouter::~ScannerKeyRouter()
{
    if (_watched)
        _watched->removeEventFilter(this);
}

QQuickItem *ScannerKeyRouter::field() const
{
    return _field;
}

void ScannerKeyRouter::setField(QQuickItem *field)
{
    if (_field == field)
        return;
    if (_field)
        disconnect(_field, nullptr, this, nullptr);
    _field = field;
    if (_field) {
        connect(_field, &QQuickItem::windowChanged, this, &ScannerKeyRouter::updateFilter);
        connect(_field, &QObject::destroyed, this, &ScannerKeyRouter::updateFilter);
    }
    updateFilter();
    Q_EMIT fieldChanged();
}

void ScannerKeyRouter::setActive(bool active)
{
    if (_active == active)
        return;
    _active = active;
    updateFilter();
    Q_EMIT activeChanged();
}

void ScannerKeyRouter::setSubmitWithoutEnter(bool on)
{
    if (_detector.submitWithoutEnter() == on)
        return;
    _detector.setSubmitWithoutEnter(on);
    Q_EMIT submitWithoutEnterChanged();
}

void ScannerKeyRouter::updateFilter()
{
    QQuickWindow *wanted = _active && _field ? _field->window() : nullptr;
    if (_watched == wanted)
        return;
    if (_watched)
        _watched->removeEventFilter(this);
    // Whatever was held belongs to a page that is no longer in front.
    _silence.stop();
    _detector.reset();
    _held.clear();
    _awaitingRelease.clear();
    _watched = wanted;
    if (_watched)
        _watched->installEventFilter(this);
}

bool ScannerKeyRouter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != _watched || _replaying)
        return false;
    if (event->type() == QEvent::KeyPress)
        return keyPress(static_cast<QKeyEvent *>(event));
    if (event->type() == QEvent::KeyRelease)
        return keyRelease(static_cast<QKeyEvent *>(event));
    return false;
}

qint64 ScannerKeyRouter::timeOf(const QKeyEvent *event) const
{
    return event->timestamp() != 0 ? qint64(event->timestamp()) : _clock.elapsed();
}

bool ScannerKeyRouter::focusInField() const
{
    return _field && _field->hasActiveFocus();
}

bool ScannerKeyRouter::popupInFront() const
{
    if (!_watched)
        return false;
    for (QQuickItem *item = _watched->activeFocusItem(); item; item = item->parentItem())
        if (item->inherits("QQuickPopupItem") || item->inherits("QQuickOverlay"))
            return true;
    // A modal sheet that left the focus on the page behind it: that page is not in front.
    // Popups live in the window's overlay, a child of its root item.
    QQuickItem *root = _watched->contentItem();
    const QList<QQuickItem *> layers = root ? root->childItems() : QList<QQuickItem *>();
    for (const QQuickItem *layer : layers) {
        if (!layer->inherits("QQuickOverlay"))
            continue;
        for (const QQuickItem *item : layer->childItems())
            if (item->isVisible() && item->inherits("QQuickPopupItem") && item->parent() && item->parent()->property("modal").toBool())
                return true;
    }
    return false;
}

bool ScannerKeyRouter::keyPress(QKeyEvent *event)
{
    const KeyKind kind = kindOf(event);
    const qint64 time = timeOf(event);
    if (_detector.pending()) {
        const bool capturing = _detector.mode() == ScanBurstDetector::Mode::Capture;
        if (kind == KeyKind::Modifier && !event->isAutoRepeat() && _detector.continuesAt(time)) {
            // Scanners press Shift for capitals: inside a run it neither ends nor counts.
            if (!capturing)
                return false;
            if (_held.size() < maxHeld || !_detector.replayable()) {
                hold(event);
                return true;
            }
        }
        const bool continues = !event->isAutoRepeat() && (kind == KeyKind::Enter || kind == KeyKind::Text)
            && _detector.continuesAt(time) && (capturing || focusInField());
        if (!continues) {
            // The run is decided first; the key is then looked at as the first of its own.
            if (!apply(_detector.interrupt()))
                return false;
        } else if (kind == KeyKind::Enter) {
            const ScanBurstDetector::Outcome outcome = _detector.enter(time);
            const bool swallow = decidesScan(outcome);
            if (swallow)
                _awaitingRelease.insert(event->key());
            // A person's keys reach the control before their Enter does.
            apply(outcome);
            return swallow;
        } else {
            _detector.press(event->text(), time, _detector.mode());
            restartSilence();
            if (!capturing) {
                // A Tab or GS inside a burst typed into the field would take the focus away or
                // be dropped by the field; the scanner text rule removes them from every code.
                if (!_detector.replayable() && hasControlCharacter(event->text())) {
                    _awaitingRelease.insert(event->key());
                    return true;
                }
                return false;
            }
            hold(event);
            return true;
        }
    }
    if (kind == KeyKind::Text && opensRun(event) && !popupInFront()) {
        const bool inField = focusInField();
        _detector.press(event->text(), time, inField ? ScanBurstDetector::Mode::Observe : ScanBurstDetector::Mode::Capture);
        restartSilence();
        if (inField)
            return false;
        hold(event);
        return true;
    }
    // This press reaches its control, and so will its release.
    _awaitingRelease.remove(event->key());
    return false;
}

bool ScannerKeyRouter::keyRelease(QKeyEvent *event)
{
    if (!_awaitingRelease.contains(event->key()))
        return false;
    _awaitingRelease.remove(event->key());
    if (_detector.pending() && _detector.mode() == ScanBurstDetector::Mode::Capture && _detector.replayable())
        _held.push_back(std::unique_ptr<QKeyEvent>(static_cast<QKeyEvent *>(event->clone())));
    return true;
}

void ScannerKeyRouter::hold(QKeyEvent *event)
{
    _awaitingRelease.insert(event->key());
    // Once the run is surely a burst it will never be replayed: only its text is kept.
    if (_detector.replayable())
        _held.push_back(std::unique_ptr<QKeyEvent>(static_cast<QKeyEvent *>(event->clone())));
    else
        _held.clear();
}

void ScannerKeyRouter::restartSilence()
{
    _sinceLastKey.start();
    _lateChecks = 0;
    armSilence(_detector.nextCheckAfter(0));
}

void ScannerKeyRouter::armSilence(qint64 afterMs)
{
    _silenceDueMs = _sinceLastKey.elapsed() + afterMs;
    _silence.start(int(afterMs));
}

void ScannerKeyRouter::onSilence()
{
    const qint64 silent = _sinceLastKey.elapsed();
    // Later than a key's gap: the interface thread was held up, and keys typed meanwhile may
    // still wait behind this timer (with the times they were typed at, which continue the run).
    // They get their turn before the silence counts.
    if (silent - _silenceDueMs > _detector.thresholds().maxGapMs && _lateChecks < maxLateChecks) {
        ++_lateChecks;
        armSilence(_detector.thresholds().settleMs);
        return;
    }
    if (!apply(_detector.silence(silent)))
        return;
    if (_detector.pending())
        armSilence(std::max<qint64>(1, _detector.nextCheckAfter(silent)));
}

bool ScannerKeyRouter::apply(const ScanBurstDetector::Outcome &outcome)
{
    using Action = ScanBurstDetector::Action;
    QPointer<ScannerKeyRouter> self(this);
    switch (outcome.action) {
    case Action::None:
        break;
    case Action::Replay:
        replayHeld();
        break;
    case Action::Scan:
        dropHeld();
        Q_EMIT scanned(outcome.text);
        break;
    case Action::SubmitField:
        Q_EMIT fieldBurstEnded();
        break;
    case Action::Unfinished:
        dropHeld();
        Q_EMIT burstWithoutEnter(outcome.text);
        break;
    case Action::TooLong:
        dropHeld();
        Q_EMIT scanTooLong();
        break;
    }
    if (!self)
        return false;
    if (!_detector.pending())
        _silence.stop();
    return true;
}

void ScannerKeyRouter::dropHeld()
{
    _held.clear();
}

void ScannerKeyRouter::replayHeld()
{
    // Every held press is delivered now, so its release may pass when it comes.
    _awaitingRelease.clear();
    std::vector<std::unique_ptr<QKeyEvent>> events;
    events.swap(_held);
    QPointer<ScannerKeyRouter> self(this);
    QPointer<QQuickWindow> window = _watched;
    // Through the window, so that the keys take the way typed keys take: to the focused item
    // and up to its parents when it does not want them.
    _replaying = true;
    for (const std::unique_ptr<QKeyEvent> &event : events) {
        if (!window)
            break;
        QCoreApplication::sendEvent(window, event.get());
        if (!self)
            return;
    }
    _replaying = false;
}
