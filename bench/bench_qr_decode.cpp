/*
 * Times QR decoding of one synthetic 720p camera frame per case with Google Benchmark: NV12 with
 * and without a code, and BGRA with one. The scene and its video frame are built before timing, so
 * each iteration decodes the same frame, and a case expecting a code stops with an error when none
 * is found.
 */
#include "modules/scanner/qr_frame_decoder.h"
#include "qr_images.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {
// A 720p camera frame as the desktop's webcams send it, with and without a code in view.
void decodeFrame(benchmark::State &state, bool withCode, QVideoFrameFormat::PixelFormat format)
{
    const QImage scene = withCode ? sceneWith({1280, 720}, {QStringLiteral("QV-SINGLE-0001?type=escort&escort=1")}, 320)
                                  : sceneWith({1280, 720}, {}, 320);
    const QVideoFrame frame = videoFrameOf(scene, format);
    for (auto _ : state) {
        const QVariantList codes = QrFrameDecoder::decodeFrame(frame);
        benchmark::DoNotOptimize(codes);
        // Only a case that expects a code can fail; an empty frame yielding no codes is the
        // expected result.
        if (withCode && codes.isEmpty())
            state.SkipWithError("the code was not found");
    }
}
} // namespace

// Each capture's name labels its row in the output; BGRA is timed only with a code in view.
BENCHMARK_CAPTURE(decodeFrame, code_nv12, true, QVideoFrameFormat::Format_NV12)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeFrame, empty_nv12, false, QVideoFrameFormat::Format_NV12)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeFrame, code_bgra, true, QVideoFrameFormat::Format_BGRA8888)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
