/*
 * Tests the scanner's camera path. QR pictures drawn by the qr_images.h helpers are decoded from
 * still images and from video frames in several pixel layouts. Frames pushed into a QVideoSink
 * must come out of the decoder's detected signal, newest frame first. A scanner state must hand
 * whole detections to a DetectionStream and log them. The camera-position overlay must report its
 * corner, arrow angle and lifecycle in the log. Tests that read the log create a TestEnvironment
 * and call startLogging before building the object under test, so its first log lines are
 * captured.
 */
#include "modules/scanner/camera_position_overlay_state.h"
#include "modules/scanner/detection_stream.h"
#include "modules/scanner/qr_frame_decoder.h"
#include "modules/scanner/qr_scanner_state.h"
#include "qr_images.h"
#include "test_environment.h"

#include <QSignalSpy>
#include <QTest>
#include <QVideoSink>
#include <cmath>

namespace {
// Flattens a detection to the display values of its codes, keeping the detection's order. A
// comparison with a QStringList therefore also checks order and count, and an empty detection
// gives an empty list.
QStringList displayValues(const CameraDetection &detection)
{
    QStringList values;
    for (const CameraCode &code : detection.codes)
        values.append(code.displayValue);
    return values;
}

// What a signal spy heard as its first argument.
CameraDetection heardDetection(const QList<QVariant> &arguments)
{
    // Precondition: the spied signal carried at least one argument, and the first one holds a
    // CameraDetection.
    return arguments.first().value<CameraDetection>();
}

// Short form of CameraDetection::of, so that data rows read as plain lists of values.
CameraDetection detection(const QStringList &values)
{
    return CameraDetection::of(values);
}

// These non-ASCII texts are shared by the decoding and logging tests, which pass only if every
// step keeps the characters intact.
const QString umlaut = QStringLiteral("Grüße aus Köln, Tür 3");
// Built with fromUtf8 from escaped bytes, so the text does not depend on how the source file
// itself is encoded.
const QString emoji = QString::fromUtf8("Einlass \xF0\x9F\x8E\x9F VIP");
} // namespace

// Each private slot is one test. A slot with a matching _data slot runs once per row, with the
// row's values read by QFETCH.
class TestCamera : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row pairs a picture with the exact set of values expected from it. The last two rows
    // cover a picture with no code and a picture with no pixels at all.
    void decodesImages_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<QStringList>("expected");

        // A code requested at 300 pixels is drawn at (20,20) in a 400x400 white scene.
        QTest::newRow("one code") << sceneWith({400, 400}, {QStringLiteral("QV-SINGLE-0001")}, 300)
                                  << QStringList{QStringLiteral("QV-SINGLE-0001")};
        QTest::newRow("umlauts") << sceneWith({400, 400}, {umlaut}, 300) << QStringList{umlaut};
        QTest::newRow("emoji") << sceneWith({400, 400}, {emoji}, 300) << QStringList{emoji};
        // Two codes in one frame are one detection with two entries.
        QTest::newRow("two codes") << sceneWith({760, 400}, {QStringLiteral("QV-LEFT-0001"), QStringLiteral("QV-RIGHT-0002")}, 300)
                                   << QStringList{QStringLiteral("QV-LEFT-0001"), QStringLiteral("QV-RIGHT-0002")};
        // Odd widths give padded grey rows; the reader must be told the row length.
        QTest::newRow("odd width") << sceneWith({397, 381}, {QStringLiteral("QV-ODD-0003")}, 300)
                                   << QStringList{QStringLiteral("QV-ODD-0003")};
        // A large camera frame is scaled down before decoding and must still be read.
        QTest::newRow("large frame") << sceneWith({3840, 2160}, {QStringLiteral("QV-LARGE-0004")}, 900)
                                     << QStringList{QStringLiteral("QV-LARGE-0004")};
        // A plain white picture of camera size must give an empty list, not a misread.
        QImage blank(640, 480, QImage::Format_RGB32);
        blank.fill(Qt::white);
        QTest::newRow("blank") << blank << QStringList{};
        // A default-constructed QImage is null, and decodeImage must return an empty detection for
        // it.
        QTest::newRow("null image") << QImage() << QStringList{};
    }

    void decodesImages()
    {
        QFETCH(QImage, image);
        QFETCH(QStringList, expected);
        // decodeImage is called on the class, so still pictures need no sink or decoder instance.
        QStringList found = displayValues(QrFrameDecoder::decodeImage(image));
        // The reader does not promise an order between codes.
        found.sort();
        // Both lists are sorted, so only which values were found is compared. For the two-code
        // row, left and right may come back in either order.
        expected.sort();
        QCOMPARE(found, expected);
    }

    // Webcams send YUV; the brightness plane is read directly, in every layout.
    void decodesCameraFrames_data()
    {
        // Each row is one pixel layout that videoFrameOf fills, either by image conversion or by
        // writing brightness bytes.
        QTest::addColumn<QVideoFrameFormat::PixelFormat>("pixelFormat");
        QTest::newRow("BGRA") << QVideoFrameFormat::Format_BGRA8888;
        QTest::newRow("RGBX") << QVideoFrameFormat::Format_RGBX8888;
        // For these YUV layouts, videoFrameOf sets every plane to 128 and writes brightness into
        // plane 0 only, so colour planes carry no picture.
        QTest::newRow("YUV420P") << QVideoFrameFormat::Format_YUV420P;
        QTest::newRow("NV12") << QVideoFrameFormat::Format_NV12;
        // In the packed layouts brightness is interleaved with colour bytes: it sits at even bytes
        // for YUYV and at odd bytes for UYVY.
        QTest::newRow("YUYV") << QVideoFrameFormat::Format_YUYV;
        QTest::newRow("UYVY") << QVideoFrameFormat::Format_UYVY;
        // Y8 has a single brightness plane, one byte per pixel.
        QTest::newRow("Y8") << QVideoFrameFormat::Format_Y8;
    }

    void decodesCameraFrames()
    {
        QFETCH(QVideoFrameFormat::PixelFormat, pixelFormat);
        // A 400-pixel code sits in a 642x482 scene, converted to the row's layout. videoFrameOf
        // returns an invalid frame when mapping fails, which the next check catches.
        const QVideoFrame frame = videoFrameOf(sceneWith({642, 482}, {QStringLiteral("QV-SINGLE-0001")}, 400), pixelFormat);
        QVERIFY(frame.isValid());
        // Confirms the frame really is in the tested layout, rather than a frame converted to some
        // other one.
        QCOMPARE(frame.pixelFormat(), pixelFormat);
        QCOMPARE(displayValues(QrFrameDecoder::decodeFrame(frame)), QStringList{QStringLiteral("QV-SINGLE-0001")});
        QImage blank(642, 482, QImage::Format_RGB32);
        blank.fill(Qt::white);
        // A white frame must give a detection equal to a default-constructed one, not just one
        // with no display values.
        QCOMPARE(QrFrameDecoder::decodeFrame(videoFrameOf(blank, pixelFormat)), CameraDetection());
    }

    void detectsCodesInSinkFrames()
    {
        QVideoSink sink;
        QrFrameDecoder decoder;
        // Once attached, frames set on the sink reach the decoder with no further calls.
        decoder.setVideoSink(&sink);
        QSignalSpy detected(&decoder, &QrFrameDecoder::detected);

        QImage blank(640, 480, QImage::Format_RGB32);
        blank.fill(Qt::white);
        // The blank frame goes first and must produce no signal, which is why exactly one emission
        // is expected after the code frame.
        sink.setVideoFrame(videoFrameOf(blank));
        sink.setVideoFrame(videoFrameOf(sceneWith({640, 480}, {QStringLiteral("QV-SINGLE-0001")}, 400)));
        // wait() runs the event loop until the signal arrives or the spy's default timeout ends,
        // so decoding may finish after setVideoFrame returns.
        QVERIFY(detected.wait());
        QCOMPARE(detected.size(), 1);
        const CameraDetection codes = heardDetection(detected.first());
        QCOMPARE(displayValues(codes), QStringList{QStringLiteral("QV-SINGLE-0001")});
        // A QR code is reported with the format text QRCode.
        QCOMPARE(codes.codes.first().format, QStringLiteral("QRCode"));
    }

    // Frames that arrive while one waits are not queued up: only the newest is decoded.
    void dropsFramesThatPileUp()
    {
        QVideoSink sink;
        QrFrameDecoder decoder;
        decoder.setVideoSink(&sink);
        QSignalSpy detected(&decoder, &QrFrameDecoder::detected);
        // Four frames are set back to back without returning to the event loop, so the decoder can
        // only pick one of them up when it next runs.
        for (int i = 1; i <= 4; ++i)
            sink.setVideoFrame(videoFrameOf(sceneWith({480, 480}, {QStringLiteral("QV-FRAME-%1").arg(i)}, 400)));
        QVERIFY(detected.wait());
        // The first detection heard is already frame 4. If frames were queued, QV-FRAME-1 would
        // have come first.
        QCOMPARE(displayValues(heardDetection(detected.first())), QStringList{QStringLiteral("QV-FRAME-4")});
        // A later frame is still decoded.
        sink.setVideoFrame(videoFrameOf(sceneWith({480, 480}, {QStringLiteral("QV-FRAME-5")}, 400)));
        QVERIFY(detected.wait());
        // Exactly two emissions in total: frames 1 to 3 never produced one.
        QCOMPARE(detected.size(), 2);
        QCOMPARE(displayValues(heardDetection(detected.last())), QStringList{QStringLiteral("QV-FRAME-5")});

        // A sink that is let go of feeds the decoder no more.
        decoder.setVideoSink(nullptr);
        sink.setVideoFrame(videoFrameOf(sceneWith({480, 480}, {QStringLiteral("QV-FRAME-6")}, 400)));
        // wait returns false after 300 ms without an emission, showing that detaching with nullptr
        // stopped the delivery of frames.
        QVERIFY(!detected.wait(300));
    }

    // Each row gives the codes of one detection and the single value expected in the log.
    void scannerHandsWholeDetectionToTheSink_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("logged");
        QTest::newRow("one code") << QStringList{QStringLiteral("QV-SINGLE-0001")} << QStringLiteral("QV-SINGLE-0001");
        // Only the first code is logged, but the whole detection is one entry of the stream.
        QTest::newRow("two codes") << QStringList{QStringLiteral("QV-A"), QStringLiteral("QV-B")} << QStringLiteral("QV-A");
        // The emoji text must survive both the sink and the log unchanged.
        QTest::newRow("non-ASCII") << QStringList{emoji} << emoji;
    }

    void scannerHandsWholeDetectionToTheSink()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, logged);
        // The environment and logging start before the scanner exists, so the scanner's
        // initState() line lands in the captured log.
        TestEnvironment env;
        env.startLogging();
        DetectionStream stream;
        QSignalSpy heard(&stream, &DetectionStream::detected);
        QrScannerState scanner;
        scanner.setSink(&stream);
        // The detection is handed straight to the scanner, with no camera or decoder involved.
        scanner.onQrCodeDetected(detection(values));
        // One sink emission per detection, however many codes it holds: the two-code row also
        // counts 1.
        QCOMPARE(heard.size(), 1);
        QCOMPARE(displayValues(heardDetection(heard.first())), values);
        const QString log = logText();
        QVERIFY(log.contains(QStringLiteral("[QrScanner]: initState()")));
        // Counting the line rules out one log line per code. With QV-A and QV-B, only QV-A is
        // logged.
        QCOMPARE(log.count(QStringLiteral("onQrCodeDetected(): displayValue: ")), 1);
        // The newline right after the value stops a longer value that merely starts with the
        // expected text from matching.
        QVERIFY(log.contains(QStringLiteral("[QrScanner]: onQrCodeDetected(): displayValue: ") + logged + QLatin1Char('\n')));
    }

    void scannerWithoutCodesOrSink()
    {
        TestEnvironment env;
        env.startLogging();
        DetectionStream stream;
        QSignalSpy heard(&stream, &DetectionStream::detected);
        QrScannerState scanner;
        scanner.setSink(&stream);
        // An empty detection would reach the host as an empty scan.
        scanner.onQrCodeDetected({});
        // Zero emissions: an empty detection is dropped before the sink.
        QCOMPARE(heard.size(), 0);
        // A code without a display value is still a detection; its value is the empty text.
        CameraDetection withoutText;
        // A default CameraCode has an empty display value.
        withoutText.codes.append(CameraCode());
        scanner.onQrCodeDetected(withoutText);
        QCOMPARE(heard.size(), 1);
        // The log line ends right after the label, so the empty value was logged as empty text.
        QVERIFY(logText().contains(QStringLiteral("onQrCodeDetected(): displayValue: \n")));
        // A host that is gone is not called.
        {
            // This stream is destroyed at the end of the block while it is still set as the
            // scanner's sink.
            DetectionStream gone;
            scanner.setSink(&gone);
        }
        // After the stream is destroyed, the scanner's sink reads as null.
        QVERIFY(!scanner.sink());
        // No sink is left to reach. The test passes if this call returns without touching the
        // destroyed stream.
        scanner.onQrCodeDetected(detection({QStringLiteral("QV-AFTER")}));
    }

    // Angle counts eighths of a turn. Left and top say which half of the screen the corner lies
    // in.
    void arrowPointsIntoTheCameraCorner_data()
    {
        QTest::addColumn<LogicalCorner>("corner");
        QTest::addColumn<int>("angle");
        QTest::addColumn<bool>("left");
        QTest::addColumn<bool>("top");
        // For topLeft, 1 × 45 = 45°, so dx = −cos 45° ≈ −0.71 and dy = −sin 45° ≈ −0.71. Both are
        // negative, which means left and top.
        QTest::newRow("topLeft") << LogicalCorner::topLeft << 1 << true << true;
        QTest::newRow("topRight") << LogicalCorner::topRight << 3 << false << true;
        QTest::newRow("bottomLeft") << LogicalCorner::bottomLeft << 7 << true << false;
        // For bottomRight, 5 × 45 = 225°, so dx = −cos 225° ≈ 0.71 and dy = −sin 225° ≈ 0.71. Both
        // are positive, which means right and bottom.
        QTest::newRow("bottomRight") << LogicalCorner::bottomRight << 5 << false << false;
    }

    void arrowPointsIntoTheCameraCorner()
    {
        QFETCH(LogicalCorner, corner);
        QFETCH(int, angle);
        QFETCH(bool, left);
        QFETCH(bool, top);
        QCOMPARE(CameraPositionOverlayState::arrowAngleFor(corner), angle);
        // The unturned chevron points left; turned clockwise on screen (y grows downwards) by
        // angle * 45 degrees it must point into the corner.
        const double radians = angle * 45.0 * M_PI / 180.0;
        // Negated because the unturned chevron points towards negative x: at angle 0, dx = −1 and
        // dy = 0.
        const double dx = -std::cos(radians);
        const double dy = -std::sin(radians);
        // Only the signs are compared. Every tested angle is an odd multiple of 45°, where neither
        // component is near zero, so rounding cannot flip a result.
        QCOMPARE(dx < 0, left);
        QCOMPARE(dy < 0, top);
    }

    void overlayStaysTopLeftAndInvisible()
    {
        TestEnvironment env;
        env.startLogging();
        {
            CameraPositionOverlayState overlay;
            // A fresh overlay starts in the top-left corner.
            QCOMPARE(overlay.corner(), LogicalCorner::topLeft);
            QCOMPARE(overlay.cornerName(), QStringLiteral("topLeft"));
            QVERIFY(overlay.atLeft() && overlay.atTop());
            // 45.0 is the topLeft angle of 1 from the table above, times 45 degrees.
            QCOMPARE(overlay.arrowRotation(), 45.0);
            // An opacity of zero means the overlay starts invisible.
            QCOMPARE(overlay.opacity(), 0.0);
            QCOMPARE(overlay.fadeDurationMs(), 2000);
        }
        // The overlay went out of scope in the block above, so its dispose() line is already in
        // the log.
        const QString log = logText();
        const QString tag = QStringLiteral("[CameraPositionOverlay]: ");
        QStringList expected{tag + QStringLiteral("initState()"), tag + QStringLiteral("initOrientation(): LogicalCorner.topLeft"),
                             tag + QStringLiteral("getArrowAngle()"), tag + QStringLiteral("dispose()")};
        // Each search starts at the previous hit, so the four lines must appear in this order, not
        // merely somewhere in the log.
        qsizetype at = 0;
        for (const QString &line : expected) {
            at = log.indexOf(line, at);
            // On failure the missing line is printed as the message.
            QVERIFY2(at >= 0, qPrintable(line));
        }
    }
};

// QTEST_MAIN provides a GUI application object for the painting and video code, unlike the
// GUI-less entry used by the API tests.
QTEST_MAIN(TestCamera)
#include "tst_camera.moc"
