#include "modules/scanner/detection_stream.h"
#include "qr_images.h"
#include "test_environment.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QVideoSink>
#include <memory>

Q_IMPORT_QML_PLUGIN(QuorvelCheckinPlugin)

namespace {
const QByteArray host = "import QtQuick\nimport QuorvelCheckin\n"
                        "Window { width: 1280; height: 800; visible: true; color: \"grey\"\n"
                        "  DetectionStream { id: stream; objectName: \"stream\" }\n"
                        "  QrScanner { objectName: \"scanner\"; anchors.fill: parent; sink: stream }\n"
                        "  CameraPositionOverlay { objectName: \"overlay\"; anchors.fill: parent }\n"
                        "}\n";
} // namespace

class TestCameraViews : public QObject
{
    Q_OBJECT
private:
    template<typename T = QQuickItem>
    T *find(const char *name) const
    {
        return _window->findChild<T *>(QString::fromLatin1(name));
    }
    void save(const QString &name) const
    {
        const QString dir = qEnvironmentVariable("QUORVEL_SCREENSHOT_DIR", QDir::tempPath());
        QDir().mkpath(dir);
        _window->grabWindow().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    void resize(int width, int height)
    {
        _window->resize(width, height);
        QTRY_COMPARE(find("scanner")->size(), QSizeF(width, height));
    }

    // Every warning fails the test, except the multimedia backend's note that no sound server
    // runs (a test machine has none; looking for cameras also looks for audio devices).
    static void failOnWarnings()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!PulseAudioService: pa_context_connect\\(\\) failed$)")));
    }

    std::unique_ptr<TestEnvironment> _env;
    std::unique_ptr<QQmlEngine> _engine;
    std::unique_ptr<QQuickWindow> _window;

private Q_SLOTS:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        _env = std::make_unique<TestEnvironment>();
        // The hint draws in the palette's success colour, so the theme must be there.
        _env->setupLocator();
        _env->startLogging();
        // No camera on a test machine: the scanner must still load without a warning.
        failOnWarnings();
        _engine = std::make_unique<QQmlEngine>();
        QQmlComponent component(_engine.get());
        component.setData(host, QUrl(QStringLiteral("qrc:/QuorvelCheckin/camera-test.qml")));
        _window.reset(qobject_cast<QQuickWindow *>(component.create()));
        QVERIFY2(_window, qPrintable(component.errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    }

    // Resizing and feeding frames must not warn either.
    void init() { failOnWarnings(); }

    void cleanupTestCase()
    {
        _window.reset();
        _engine.reset();
        _env.reset();
    }

    void loadsWithoutCamera()
    {
        QQuickItem *scanner = find("scanner");
        QVERIFY(scanner);
        QVERIFY(find("videoOutput"));
        QVERIFY(logText().contains(QStringLiteral("[QrScanner]: initState()")));
        save(QStringLiteral("camera_views"));
    }

    // The landscape rule is taken afresh at every size: turning the screen switches it.
    void layoutFollowsTheScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<qreal>("rotation");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<QSizeF>("box");
        QTest::newRow("landscape") << QSize(1280, 800) << 90.0 << 1.6 << QSizeF(400, 800);
        QTest::newRow("turned to portrait") << QSize(600, 900) << 0.0 << 1.0 << QSizeF(600, 900);
        QTest::newRow("square counts as portrait") << QSize(700, 700) << 0.0 << 1.0 << QSizeF(700, 700);
        QTest::newRow("landscape again") << QSize(1000, 600) << 90.0 << 1.6 << QSizeF(300, 600);
        // Very wide and flat: the 1:2 box follows the height.
        QTest::newRow("flat") << QSize(1200, 300) << 90.0 << 1.6 << QSizeF(150, 300);
    }

    void layoutFollowsTheScreen()
    {
        QFETCH(QSize, screen);
        QFETCH(qreal, rotation);
        QFETCH(qreal, scale);
        QFETCH(QSizeF, box);
        resize(screen.width(), screen.height());
        QQuickItem *cameraBox = find("cameraBox");
        QVERIFY(cameraBox);
        QCOMPARE(cameraBox->rotation(), rotation);
        QCOMPARE(cameraBox->scale(), scale);
        QCOMPARE(cameraBox->size(), box);
        // Turned about its centre: the box stays centred on the screen.
        const QPointF centre = cameraBox->mapToItem(find("scanner"), QPointF(box.width() / 2, box.height() / 2));
        QCOMPARE(centre, QPointF(screen.width() / 2.0, screen.height() / 2.0));
        // The video covers its box, cropping what does not fit.
        QCOMPARE(find("videoOutput")->property("fillMode").toInt(), 2 /* VideoOutput.PreserveAspectCrop */);
        QCOMPARE(find("videoOutput")->size(), box);
    }

    // A frame in the camera view's sink travels through decoder and scanner into the host's stream.
    void detectionReachesTheStream()
    {
        resize(1280, 800);
        auto *stream = _window->findChild<DetectionStream *>(QStringLiteral("stream"));
        QVERIFY(stream);
        QSignalSpy heard(stream, &DetectionStream::detected);
        auto *sink = find("videoOutput")->property("videoSink").value<QVideoSink *>();
        QVERIFY(sink);
        sink->setVideoFrame(videoFrameOf(sceneWith({760, 400}, {QStringLiteral("QV-SINGLE-0001"), QStringLiteral("QV-ESCORT-0002")}, 300)));
        QVERIFY(heard.wait());
        QCOMPARE(heard.size(), 1);
        QCOMPARE(heard.first().first().value<CameraDetection>().codes.size(), 2);
        QCOMPARE(logText().count(QStringLiteral("[QrScanner]: onQrCodeDetected(): displayValue: QV-")), 1);
        // Wide frames, as a desktop webcam sends them, are shown upright: no quarter turn.
        QTRY_COMPARE(find("cameraBox")->rotation(), 0.0);
        QCOMPARE(find("cameraBox")->size(), QSizeF(1280, 800));
        save(QStringLiteral("qr_scanner_landscape"));
    }

    void positionHintNeverShows()
    {
        QQuickItem *fade = find("fade");
        QVERIFY(fade);
        for (const QSize size : {QSize(1280, 800), QSize(600, 900)}) {
            resize(size.width(), size.height());
            QCOMPARE(fade->opacity(), 0.0);
            QVERIFY(!fade->isVisible());
        }
        QQuickItem *camera = find("cameraIcon");
        QQuickItem *chevron = find("chevron");
        QVERIFY(camera && chevron);
        QCOMPARE(chevron->rotation(), 45.0);
        // Both near the top-left corner, the chevron nearer than the camera icon.
        QVERIFY(camera->x() < 100 && camera->y() < 100);
        QVERIFY(chevron->x() < camera->x() && chevron->y() < camera->y());
        const QString log = logText();
        QVERIFY(log.contains(QStringLiteral("[CameraPositionOverlay]: initOrientation(): LogicalCorner.topLeft")));
        QVERIFY(log.contains(QStringLiteral("[CameraPositionOverlay]: getArrowAngle()")));

        // For people to look at: the hint as it would appear once faded in.
        fade->setOpacity(1.0);
        fade->setVisible(true);
        save(QStringLiteral("camera_position_hint_faded_in"));
    }
};

QTEST_MAIN(TestCameraViews)
#include "tst_camera_views.moc"
