#include "scan_burst_detector.h"

#include <algorithm>

ScanBurstDetector::ScanBurstDetector()
    : ScanBurstDetector(Thresholds())
{
}

ScanBurstDetector::ScanBurstDetector(Thresholds thresholds)
    : _thresholds(thresholds)
{
}

void ScanBurstDetector::reset()
{
    _open = false;
    _text.clear();
    _count = 0;
    _overflow = false;
}

bool ScanBurstDetector::continues(qint64 ms) const
{
    // A clock that went backwards (another time base, a wrapped counter) starts a new run.
    const qint64 gap = ms - _last;
    return gap >= 0 && gap <= _thresholds.maxGapMs;
}

ScanBurstDetector::Outcome ScanBurstDetector::endRun(bool paused)
{
    Outcome outcome;
    if (_mode == Mode::Observe) {
        if (isBurst() && paused && _submitWithoutEnter)
            outcome.action = Action::SubmitField;
    } else if (!isBurst()) {
        outcome.action = Action::Replay;
    } else if (_overflow) {
        outcome.action = Action::TooLong;
    } else {
        outcome.action = paused && _submitWithoutEnter ? Action::Scan : Action::Unfinished;
        outcome.text = _text;
    }
    reset();
    return outcome;
}

ScanBurstDetector::Outcome ScanBurstDetector::press(const QString &text, qint64 ms, Mode mode)
{
    Outcome outcome;
    if (_open && !continues(ms))
        outcome = endRun(false);
    if (!_open) {
        _open = true;
        _mode = mode;
    }
    // The count only decides burst or not; capped so that no length of input can overflow it.
    _count = std::min(_count + 1, _thresholds.minLength);
    // Only a held run needs its text; the field keeps its own.
    if (_mode == Mode::Capture && !_overflow) {
        if (_text.size() + text.size() <= _thresholds.maxRawLength)
            _text.append(text);
        else
            _overflow = true;
    }
    _last = ms;
    return outcome;
}

ScanBurstDetector::Outcome ScanBurstDetector::enter(qint64 ms)
{
    if (!_open)
        return {};
    if (!continues(ms) || !isBurst() || _mode == Mode::Observe)
        return endRun(false);
    Outcome outcome;
    if (_overflow) {
        outcome.action = Action::TooLong;
    } else {
        outcome.action = Action::Scan;
        outcome.text = _text;
    }
    reset();
    return outcome;
}

ScanBurstDetector::Outcome ScanBurstDetector::interrupt()
{
    return _open ? endRun(false) : Outcome();
}

ScanBurstDetector::Outcome ScanBurstDetector::silence(qint64 silentMs)
{
    if (!_open || silentMs < settle())
        return {};
    const bool paused = silentMs >= _thresholds.pauseMs;
    // A burst waits for the pause when that may submit it.
    if (isBurst() && _submitWithoutEnter && !paused)
        return {};
    return endRun(paused);
}

qint64 ScanBurstDetector::nextCheckAfter(qint64 silentMs) const
{
    if (!_open)
        return -1;
    const qint64 due = isBurst() && _submitWithoutEnter ? _thresholds.pauseMs : settle();
    return std::max<qint64>(0, due - silentMs);
}
