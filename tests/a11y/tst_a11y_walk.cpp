#include "di/locator.h"
#include "modules/kiosk/kiosk_lock_state.h"
#include "modules/kiosk/numeric_select_pw_keypad_state.h"
#include "pages/check_in_page.h"
#include "pages/event_selector_page.h"
#include "pages/guest_details_page.h"
#include "pages/guest_search_page.h"
#include "pages/kiosk_page.h"
#include "pages/login_page.h"
#include "pages/menu_page.h"
#include "pages/settings_page.h"
#include "qml_window.h"
#include "reference_server.h"
#include "services/local/domain_service.h"
#include "services/quorvel/localization_service.h"
#include "services/settings/scanner_settings_service.h"
#include "states/kiosk_model.h"
#include "states/theme_model.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTextDocument>

using namespace std::chrono_literals;

namespace {

// One object as the accessibility bus shows it.
struct Node
{
    int depth = 0;
    QString role;
    QString name;
    QString description;
    QStringList states;
    QRect extents;
    QString text;
};

// The roles a screen reader offers to act on: each needs a name.
bool interactive(const QString &role)
{
    static const QStringList roles{QStringLiteral("push button"), QStringLiteral("toggle button"), QStringLiteral("check box"),
                                   QStringLiteral("radio button"), QStringLiteral("page tab"),     QStringLiteral("list item"),
                                   QStringLiteral("menu item"),    QStringLiteral("combo box"),    QStringLiteral("text"),
                                   QStringLiteral("password text"), QStringLiteral("entry"),       QStringLiteral("spin button"),
                                   QStringLiteral("slider"),       QStringLiteral("link"),         QStringLiteral("switch")};
    return roles.contains(role);
}

// The desktop's own reader of the accessibility bus (pyatspi), as a helper process that answers
// one JSON line per command. While it reads, this process keeps serving the bus's questions.
class AtspiWalker
{
public:
    ~AtspiWalker()
    {
        if (_process.state() != QProcess::NotRunning) {
            _process.write("quit\n");
            if (!_process.waitForFinished(3000))
                _process.kill();
            _process.waitForFinished(3000);
        }
    }

    bool start(QString *error)
    {
        _process.setProgram(QStringLiteral(QUORVEL_SYSTEM_PYTHON));
        _process.setArguments({QStringLiteral(QUORVEL_ATSPI_WALKER), QString::number(QCoreApplication::applicationPid())});
        _process.setProcessChannelMode(QProcess::SeparateChannels);
        _process.start();
        if (!_process.waitForStarted(10000)) {
            *error = QStringLiteral("cannot start the walker: ") + _process.errorString();
            return false;
        }
        const QJsonDocument ready = readLine();
        if (!ready.object().value(QStringLiteral("ready")).toBool()) {
            *error = QStringLiteral("the walker did not start (python3-pyatspi missing?): ") + QString::fromUtf8(_process.readAllStandardError());
            return false;
        }
        return true;
    }

    // The application's showing objects; empty when it is not on the bus.
    QList<Node> walk(bool *found)
    {
        _process.write("walk\n");
        const QJsonObject answer = readLine().object();
        *found = answer.value(QStringLiteral("found")).toBool();
        QList<Node> nodes;
        for (const QJsonValue value : answer.value(QStringLiteral("nodes")).toArray()) {
            const QJsonObject o = value.toObject();
            Node node;
            node.depth = o.value(QStringLiteral("depth")).toInt();
            node.role = o.value(QStringLiteral("role")).toString();
            node.name = o.value(QStringLiteral("name")).toString();
            node.description = o.value(QStringLiteral("description")).toString();
            for (const QJsonValue state : o.value(QStringLiteral("states")).toArray())
                node.states.append(state.toString());
            const QJsonArray box = o.value(QStringLiteral("extents")).toArray();
            if (box.size() == 4)
                node.extents = QRect(box[0].toInt(), box[1].toInt(), box[2].toInt(), box[3].toInt());
            node.text = o.value(QStringLiteral("text")).toString();
            nodes.append(node);
        }
        return nodes;
    }

    // Names of the announcements (notifications and alerts that appeared) since the last call.
    QStringList announcements()
    {
        _process.write("events\n");
        QStringList names;
        for (const QJsonValue value : readLine().array())
            names.append(value.toObject().value(QStringLiteral("name")).toString());
        return names;
    }

private:
    QJsonDocument readLine()
    {
        if (!QTest::qWaitFor([this] { return _process.canReadLine() || _process.state() == QProcess::NotRunning; }, 30000))
            return {};
        return QJsonDocument::fromJson(_process.readLine());
    }

    QProcess _process;
};

// What the window shows, read from the scene: every text a sighted user can read and every
// control they can use, in desktop coordinates.
struct Scene
{
    struct Text
    {
        QString text;
        QString where;
    };
    struct Control
    {
        QString where;
        QRect box;
        bool checkable = false;
        bool checked = false;
    };
    QList<Text> texts;
    QList<Control> controls;
};

QString normalised(QString text)
{
    return text.replace(QChar::LineSeparator, QLatin1Char(' ')).replace(QChar::Nbsp, QLatin1Char(' ')).simplified();
}

// An icon font's glyph (Private Use Area) is a picture, not a text.
bool onlyGlyphs(const QString &text)
{
    for (const QChar c : text)
        if (!c.isSpace() && (c.unicode() < 0xE000 || c.unicode() > 0xF8FF))
            return false;
    return true;
}

QString shownText(const QQuickItem *item)
{
    const QString text = item->property("text").toString();
    // Text.PlainText 0, RichText 1, StyledText 2, MarkdownText 3, AutoText 4 (plain here: no tags).
    const int format = item->property("textFormat").toInt();
    if (format == 3) {
        QTextDocument document;
        document.setMarkdown(text);
        return document.toPlainText();
    }
    if (format == 1 || format == 2) {
        QTextDocument document;
        document.setHtml(text);
        return document.toPlainText();
    }
    return text;
}

QString describeItem(const QQuickItem *item)
{
    QString kind = QString::fromLatin1(item->metaObject()->className());
    kind = kind.left(kind.indexOf(QLatin1Char('_')));
    return item->objectName().isEmpty() ? kind : kind + QLatin1Char(' ') + item->objectName();
}

void collect(const QQuickItem *item, QRectF clip, qreal opacity, bool insideControl, Scene &scene)
{
    if (!item->isVisible())
        return;
    opacity *= item->opacity();
    if (opacity < 0.01)
        return;
    const QRectF box = item->mapRectToScene(item->boundingRect());
    if (item->clip())
        clip = clip.intersected(box);
    if (clip.isEmpty())
        return;
    const QRectF shown = box.intersected(clip);
    const bool onScreen = shown.width() >= 2 && shown.height() >= 2;
    const bool control = item->inherits("QQuickAbstractButton") || item->inherits("QQuickTextInput") || item->inherits("QQuickComboBox");
    if (control && onScreen && item->isEnabled()) {
        Scene::Control c;
        c.where = describeItem(item);
        const QPoint topLeft = item->window()->mapToGlobal(box.topLeft().toPoint());
        c.box = QRect(topLeft, box.size().toSize());
        c.checkable = item->property("checkable").toBool();
        c.checked = item->property("checked").toBool();
        scene.controls.append(c);
    }
    // A control's own texts are what its name says; its name is checked as the control's.
    if (!insideControl && !control && onScreen && (item->inherits("QQuickText") || item->inherits("QQuickTextEdit"))) {
        const QString text = normalised(shownText(item));
        if (!text.isEmpty() && !onlyGlyphs(text))
            scene.texts.append({text, describeItem(item)});
    }
    for (const QQuickItem *child : item->childItems())
        collect(child, clip, opacity, insideControl || control, scene);
}

struct Findings
{
    int controls = 0;
    int namedControls = 0;
    int texts = 0;
    int exposedTexts = 0;
    QStringList faults;
};

// What a screen reader says for the object. Qt 6.4 gives a password field (a Quick Controls
// TextField) no name on the bus, only its placeholder as the description, which the station fills
// with the field's label.
QString spokenName(const Node &node)
{
    if (node.role == u"password text" && node.name.trimmed().isEmpty())
        return node.description;
    return node.name;
}

Findings compare(const Scene &scene, const QList<Node> &nodes)
{
    Findings f;
    QList<const Node *> actionable;
    for (const Node &node : nodes) {
        if (!interactive(node.role))
            continue;
        actionable.append(&node);
        if (spokenName(node).trimmed().isEmpty())
            f.faults.append(QStringLiteral("%1 without a name at %2,%3 %4x%5")
                                .arg(node.role)
                                .arg(node.extents.x())
                                .arg(node.extents.y())
                                .arg(node.extents.width())
                                .arg(node.extents.height()));
    }
    // Every control the scene shows is one the bus offers, named, with its state.
    for (const Scene::Control &control : scene.controls) {
        ++f.controls;
        const QPoint centre = control.box.center();
        const Node *match = nullptr;
        for (const Node *node : actionable) {
            if (!node->extents.adjusted(-2, -2, 2, 2).contains(centre))
                continue;
            if (!match || node->extents.width() * node->extents.height() < match->extents.width() * match->extents.height())
                match = node;
        }
        if (!match) {
            f.faults.append(control.where + QStringLiteral(" is not offered on the accessibility bus"));
            continue;
        }
        if (spokenName(*match).trimmed().isEmpty())
            continue; // reported above
        ++f.namedControls;
        if (control.checkable && match->states.contains(QStringLiteral("checked")) != control.checked)
            f.faults.append(control.where + QStringLiteral(" (\"") + spokenName(*match) + QStringLiteral("\") does not carry its checked state"));
    }
    // Every text a sighted user reads, a screen reader can read: as an object of its own or as
    // part of a name or description.
    for (const Scene::Text &text : scene.texts) {
        ++f.texts;
        const bool exposed = std::any_of(nodes.cbegin(), nodes.cend(), [&](const Node &node) {
            return normalised(node.name).contains(text.text) || normalised(node.description).contains(text.text)
                   || normalised(node.text).contains(text.text);
        });
        if (exposed)
            ++f.exposedTexts;
        else
            f.faults.append(QStringLiteral("text \"%1\" (%2) is not exposed").arg(text.text.left(80), text.where));
    }
    return f;
}

} // namespace

// The station as a screen reader meets it: every screen, in the light and the dark palette, read
// from the desktop's accessibility bus (AT-SPI) by the desktop's own client library, compared with
// what the window shows. Fails listing every control without a name (or missing from the bus, or
// without its checked state) and every visible text a screen reader cannot reach. Result panels
// and notices must be announced as they appear. Runs against the reference server, in a private
// D-Bus session under a virtual display (see CMakeLists.txt).
class TestA11yWalk : public QObject
{
    Q_OBJECT
private:
    ReferenceServer _server;
    std::unique_ptr<TestEnvironment> _env;
    std::unique_ptr<StationWindow> _station;
    QQuickWindow *_window = nullptr;
    AtspiWalker _walker;
    QStringList _report;
    QStringList _faults;
    QStringList _heard;

    QQuickItem *shown(const char *name) const
    {
        QList<QQuickItem *> found;
        std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
            if (item->objectName() == QLatin1String(name) && item->isVisible())
                found.append(item);
            for (QQuickItem *child : item->childItems())
                visit(child);
        };
        visit(_window->contentItem());
        return found.isEmpty() ? nullptr : found.last();
    }
    void click(const char *name)
    {
        QQuickItem *target = nullptr;
        QTRY_VERIFY2((target = shown(name)), name);
        _station->click(target);
    }
    // Until screen changes and sliding panels have come to rest.
    void settle()
    {
        if (auto *navigator = _window->findChild<QQuickItem *>(QStringLiteral("navigator")))
            QTRY_VERIFY(!navigator->property("busy").toBool());
        QTest::qWait(650);
    }
    void scan(const QString &code)
    {
        QQuickItem *field = nullptr;
        QTRY_VERIFY((field = shown("scannerField")));
        QQuickItem *input = field->findChild<QQuickItem *>(QStringLiteral("input"));
        QTRY_VERIFY(input->hasActiveFocus());
        _station->type(code);
        QTest::keyClick(_window, Qt::Key_Return);
    }
    // Waits for an announcement holding `words`; a miss is kept with the other faults.
    void expectAnnouncement(const QString &words, const QString &what)
    {
        const bool heard = QTest::qWaitFor(
            [&] {
                _heard += _walker.announcements();
                return std::any_of(_heard.cbegin(), _heard.cend(), [&](const QString &name) { return name.contains(words); });
            },
            5000);
        if (!heard)
            _faults.append(QStringLiteral("%1: no announcement with \"%2\" (heard: %3)").arg(what, words, _heard.join(QStringLiteral(" | "))));
        _heard.clear();
    }

    // Reads the screen from the bus in both palettes and keeps what is missing.
    void walk(const QString &screen)
    {
        for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
            getIt<ThemeModel>().setMode(mode);
            QTest::qWait(300);
            bool found = false;
            const QList<Node> nodes = _walker.walk(&found);
            QVERIFY2(found, "the station is not on the accessibility bus");
            Scene scene;
            collect(_window->contentItem(), QRectF(QPointF(0, 0), _window->size()), 1.0, false, scene);
            // QUORVEL_A11Y_DUMP=1 prints the tree as the bus shows it.
            if (qEnvironmentVariableIsSet("QUORVEL_A11Y_DUMP")) {
                for (const Node &node : nodes)
                    qInfo().noquote() << QString(node.depth * 2, QLatin1Char(' ')) + node.role + QStringLiteral(" \"") + node.name
                                             + QStringLiteral("\" ") + node.states.join(QLatin1Char(','));
            }
            const Findings f = compare(scene, nodes);
            const QString where = screen + (mode == ThemeMode::dark ? QStringLiteral(" (dark)") : QStringLiteral(" (light)"));
            _report.append(QStringLiteral("%1: controls named %2 of %3, texts exposed %4 of %5")
                               .arg(where)
                               .arg(f.namedControls)
                               .arg(f.controls)
                               .arg(f.exposedTexts)
                               .arg(f.texts));
            qInfo().noquote() << _report.last();
            for (const QString &fault : f.faults)
                _faults.append(where + QStringLiteral(": ") + fault);
        }
        getIt<ThemeModel>().setMode(ThemeMode::light);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(_server.start(), qPrintable(_server.error()));
        _env = std::make_unique<TestEnvironment>(TestEnvironment::Http::Network);
        _env->setupLocator();
        _env->startLogging();
        waitTask(getIt<DomainService>().setDomain(_server.baseUrl()));
        // A party without a person's marker opens its details.
        ScannerSettings settings;
        settings.checkinMode = CheckinMode::checkIn;
        settings.escortCheckinMode = EscortCheckinMode::explicitGuest;
        waitTask(getIt<ScannerSettingsService>().setScannerSettings(settings));

        _station = std::make_unique<StationWindow>();
        _window = _station->window;
        QVERIFY(_window);
        _window->resize(1024, 800);
        QVERIFY(QTest::qWaitForWindowExposed(_window));
        QString error;
        QVERIFY2(_walker.start(&error), qPrintable(error));
    }

    void everyScreen()
    {
        // Signing in.
        LoginPageState *login = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((login = _window->findChild<LoginPageState *>()), 20000);
        settle();
        walk(QStringLiteral("login"));

        login->setEmail(QStringLiteral("demo@quorvel.example"));
        login->setPassword(QStringLiteral("quorvel-demo"));
        login->submit();
        QPointer<CheckInPageState> door;
        QTRY_VERIFY_WITH_TIMEOUT((door = _window->findChild<CheckInPageState *>()), 20000);
        _window->requestActivate();
        settle();
        walk(QStringLiteral("door"));
        _walker.announcements();

        // A check-in and a refusal, each announced as its panel rises.
        scan(QStringLiteral("QV-SINGLE-0001"));
        QTRY_VERIFY_WITH_TIMEOUT(door->overlay() == ScannerOverlay::Kind::Success, 20000);
        expectAnnouncement(door->view().guestName, QStringLiteral("door, checked in"));
        settle();
        walk(QStringLiteral("door, checked in"));

        // A notice: the same code again.
        scan(QStringLiteral("QV-SINGLE-0001"));
        expectAnnouncement(getIt<LocalizationService>().translate(QStringLiteral("SCANNER.TICKET_ALREADY_SCANNED")), QStringLiteral("door, notice"));

        scan(QStringLiteral("NOPE"));
        QTRY_VERIFY_WITH_TIMEOUT(door->overlay() == ScannerOverlay::Kind::Failure, 20000);
        expectAnnouncement(door->view().failureMessage, QStringLiteral("door, refused"));
        settle();
        walk(QStringLiteral("door, refused"));
        click("resetButton");
        QTRY_VERIFY(door->overlay() == ScannerOverlay::Kind::Default);

        // A party's details, a person's sheet, and the question on leaving.
        scan(QStringLiteral("QV-PARTY-0002"));
        QPointer<GuestDetailsPageState> details;
        QTRY_VERIFY_WITH_TIMEOUT((details = _window->findChild<GuestDetailsPageState *>()), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(details->status(), GuestDetailsPageState::Status::Loaded, 20000);
        settle();
        walk(QStringLiteral("guest details"));
        click("personInfo");
        QTRY_VERIFY(shown("personDetails"));
        settle();
        walk(QStringLiteral("guest details, person"));
        QMetaObject::invokeMethod(_window->findChild<QObject *>(QStringLiteral("personSheet")), "close");
        QTRY_VERIFY(!shown("personDetails"));
        click("navCheckIn");
        QObject *question = _window->findChild<QObject *>(QStringLiteral("confirmDialogue"));
        QVERIFY(question);
        QTRY_VERIFY(question->property("opened").toBool());
        settle();
        walk(QStringLiteral("leaving the details"));
        click("confirmYes");
        QTRY_VERIFY_WITH_TIMEOUT(!_window->findChild<GuestDetailsPageState *>(), 20000);
        settle();
        click("navSearch");

        // The search, the event selector, a search's results.
        QTRY_VERIFY_WITH_TIMEOUT(_window->findChild<GuestSearchPageState *>(), 20000);
        QTRY_VERIFY(shown("emptyNotice"));
        settle();
        walk(QStringLiteral("search"));
        click("eventButton");
        QTRY_VERIFY_WITH_TIMEOUT(shown("eventRow"), 20000);
        settle();
        walk(QStringLiteral("event selector"));
        QQuickItem *eventRow = nullptr;
        std::function<void(QQuickItem *)> findEvent = [&](QQuickItem *item) {
            if (item->objectName() == QLatin1String("eventRow") && item->isVisible()) {
                const QQuickItem *title = findItemDeep(item, QStringLiteral("eventTitle"));
                if (title && title->property("text").toString() == QStringLiteral("Fachkongress Nord"))
                    eventRow = item;
            }
            for (QQuickItem *child : item->childItems())
                findEvent(child);
        };
        findEvent(_window->contentItem());
        QVERIFY(eventRow);
        _station->click(eventRow);
        QTRY_VERIFY_WITH_TIMEOUT(shown("guestRow"), 20000);
        settle();
        walk(QStringLiteral("search, results"));

        // The menu and the settings.
        click("navMore");
        QTRY_VERIFY_WITH_TIMEOUT(_window->findChild<MenuPageState *>(), 20000);
        settle();
        walk(QStringLiteral("menu"));
        click("settingsRow");
        QTRY_VERIFY_WITH_TIMEOUT(shown("settingsPage"), 20000);
        settle();
        walk(QStringLiteral("settings"));

        // The kiosk: waiting, a guest's welcome (announced), the unlock keypad.
        KioskLockState lock;
        for (int round = 0; round < 2; ++round) {
            for (const QChar digit : QStringLiteral("1357"))
                waitTask(lock.keypad()->onKey(QString(digit)));
            lock.keypad()->press(QStringLiteral("OK"));
        }
        QPointer<KioskPageState> kiosk;
        QTRY_VERIFY_WITH_TIMEOUT((kiosk = _window->findChild<KioskPageState *>()), 20000);
        kiosk->setReturnDelays(60s, 60s);
        settle();
        walk(QStringLiteral("kiosk"));
        scan(QStringLiteral("QV-VIP-0003"));
        QTRY_VERIFY_WITH_TIMEOUT(kiosk->overlay() == ScannerOverlay::Kind::Success, 20000);
        expectAnnouncement(kiosk->view().message, QStringLiteral("kiosk, welcome"));
        settle();
        walk(QStringLiteral("kiosk, welcome"));
        click("lockButton");
        QTRY_VERIFY(shown("unlockKeypad"));
        settle();
        walk(QStringLiteral("kiosk, unlock"));
        for (const char *key : {"key_1", "key_3", "key_5", "key_7"})
            click(key);
        QTRY_VERIFY(!getIt<KioskModel>().locked());

        qInfo().noquote() << "\n" + _report.join(QLatin1Char('\n'));
        for (const QString &fault : std::as_const(_faults))
            qWarning().noquote() << fault;
        QVERIFY2(_faults.isEmpty(), qPrintable(QStringLiteral("%1 faults, listed above").arg(_faults.size())));
    }
};

QTEST_MAIN(TestA11yWalk)
#include "tst_a11y_walk.moc"
