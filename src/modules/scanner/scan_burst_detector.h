#pragma once

#include "base/scanner_text.h"

#include <QString>
#include <algorithm>

// Tells a hand-held scanner from a person by the rhythm of the keys. A scanner in keyboard mode
// types a whole code within a few milliseconds per key and usually ends it with Enter; a person
// leaves far more than that between keys. A run is a sequence of keys each following the one
// before within maxGapMs; a run of at least minLength keys is a burst. Pure logic: the caller
// feeds key times in milliseconds of one monotonic clock and the silence it measured, and acts
// on the outcomes.
class ScanBurstDetector
{
public:
    struct Thresholds
    {
        // Longest gap between two keys of one burst. Scanners send a key every 1 to 15 ms over
        // USB and seldom leave 30 ms over Bluetooth; a quick person leaves 60 ms and more, and
        // the few keys that a person rolls within 35 ms never make a whole burst.
        qint64 maxGapMs = 35;
        // How long held keys wait for a follower before they are decided (a person's keys reach
        // their control then). Longer than maxGapMs, so that keys queued behind a busy frame are
        // not taken for the end of a burst; short enough not to be noticed on a button.
        qint64 settleMs = 100;
        // Fewest keys of a burst: two or three quick keys can be a person's roll or chord; every
        // code the station reads is longer.
        int minLength = 4;
        // Silence that ends a burst without Enter, for scanners set up to send no Enter (only
        // when that is switched on).
        qint64 pauseMs = 300;
        // Text kept of one run; a burst beyond it is refused as too long, never cut short.
        qsizetype maxRawLength = ScannerText::maxRawLength;
    };

    // How a run started: keys taken from a control that is not the scanner field and held back
    // until decided (Capture), or keys the scanner field types itself, only watched (Observe).
    enum class Mode { Capture, Observe };

    enum class Action {
        None,        // nothing to do now
        Replay,      // Capture: a person typed; deliver the held keys as they came
        Scan,        // Capture: a scan; `text` is what the scanner typed, the held keys are dropped
        SubmitField, // Observe: a burst typed into the field ended with the pause; submit the field
        Unfinished,  // Capture: a burst that ended without Enter (and without the pause, when that
                     // counts): `text` belongs in the scanner field, not submitted
        TooLong,     // Capture: a burst longer than maxRawLength; dropped
    };

    struct Outcome
    {
        Action action = Action::None;
        QString text;
    };

    ScanBurstDetector();
    explicit ScanBurstDetector(Thresholds thresholds);

    const Thresholds &thresholds() const { return _thresholds; }
    // A burst followed by the pause counts as a scan (for scanners that send no Enter).
    void setSubmitWithoutEnter(bool on) { _submitWithoutEnter = on; }
    bool submitWithoutEnter() const { return _submitWithoutEnter; }

    // A run is open (its keys are held or watched).
    bool pending() const { return _open; }
    // A key at `ms` would continue the open run.
    bool continuesAt(qint64 ms) const { return _open && continues(ms); }
    Mode mode() const { return _mode; }
    // While true the open run may still be a person's: a caller holding its keys keeps copies.
    bool replayable() const { return _open && _count < _thresholds.minLength; }

    // A key with text at `ms`. An open run that this key does not continue is decided first (the
    // outcome); then the key opens a run in `mode` or continues the open one (in its own mode).
    Outcome press(const QString &text, qint64 ms, Mode mode);
    // Enter at `ms`. It is part of the scan, and must not reach any control, exactly when the
    // outcome is Scan or TooLong; otherwise it follows whatever the outcome asks for.
    Outcome enter(qint64 ms);
    // A key that ends any run (arrows, function keys, an auto-repeated key).
    Outcome interrupt();
    // No key for `silentMs` since the last one.
    Outcome silence(qint64 silentMs);
    // When, counted from the last key, to ask silence() next; -1 while no run is open.
    qint64 nextCheckAfter(qint64 silentMs) const;
    void reset();

private:
    bool isBurst() const { return _count >= _thresholds.minLength; }
    // Silence after which an open run is decided: never less than what ends a run.
    qint64 settle() const { return std::max(_thresholds.settleMs, _thresholds.maxGapMs + 1); }
    bool continues(qint64 ms) const;
    // Decides the open run and closes it; `paused`: the pause after it has passed.
    Outcome endRun(bool paused);

    Thresholds _thresholds;
    bool _submitWithoutEnter = false;
    bool _open = false;
    Mode _mode = Mode::Capture;
    QString _text;
    int _count = 0;
    bool _overflow = false;
    qint64 _last = 0;
};
