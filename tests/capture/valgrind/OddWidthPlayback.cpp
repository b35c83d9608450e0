// Writes short recordings whose pictures are of awkward widths (780 and 777 pixels: lines that are
// not a multiple of FFmpeg's SIMD block) and plays each back to its last frame, checking every
// frame's size and a few of its pixels. Run under valgrind's memcheck by the test suite, where a
// write or read past a picture handed to FFmpeg is an error. Exit code 0 when all is well.
#include "platform/recording/VideoCodecModule.h"
#include "platform/recording/VideoEncoder.h"
#include "platform/recording/VideoFileReader.h"
#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ucontext.h>
#include <x86intrin.h>

namespace {

using namespace tarvo;
namespace fs = std::filesystem;

// A picture whose left half is dark blue and right half yellow, with a moving grey band.
QImage picture(QSize size, int n) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            QRgb colour = x < size.width() / 2 ? qRgb(0x0F, 0x1C, 0x6C) : qRgb(0xFB, 0xE8, 0x5D);
            if (x / 8 == n)
                colour = qRgb(0x80, 0x80, 0x80);
            line[x] = colour;
        }
    }
    return image;
}

bool near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40 &&
           std::abs(qBlue(a) - qBlue(b)) < 40;
}

int fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "odd width playback: %s %s\n", what, detail.c_str());
    return 1;
}

int playBack(const fs::path& file, QSize given, const char* codec) {
    constexpr int kFrames = 3;
    VideoEncoder encoder;
    VideoEncoder::Options options;
    options.codecName = codec;
    std::string error;
    if (!encoder.open(file, given, options, &error))
        return fail("cannot open the encoder:", error);
    for (int i = 0; i < kFrames; ++i) {
        if (!encoder.encode(picture(given, i + 10), i / 30.0, &error))
            return fail("cannot encode:", error);
    }
    if (!encoder.finish(&error))
        return fail("cannot finish:", error);
    const QSize stored(given.width() & ~1, given.height() & ~1);

    VideoFileReader reader;
    if (!reader.open(file, &error))
        return fail("cannot open the recording:", error);
    QImage frame;
    double seconds = 0;
    int frames = 0;
    while (reader.readFrame(&frame, &seconds, &error)) {
        ++frames;
        if (frame.size() != stored)
            return fail("a frame of the wrong size in", file.string());
        const int y = stored.height() / 2;
        if (!near(frame.pixel(4, y), qRgb(0x0F, 0x1C, 0x6C)) ||
            !near(frame.pixel(stored.width() - 4, y), qRgb(0xFB, 0xE8, 0x5D)))
            return fail("a frame of the wrong colours in", file.string());
    }
    if (!error.empty())
        return fail("cannot read:", error);
    if (frames != kFrames)
        return fail("frames missing in", file.string());
    return 0;
}

// valgrind 3.19 does not know RDTSCP, which a library that FFmpeg loads runs while it is loaded
// (after asking the processor whether it has it). Under valgrind that instruction raises SIGILL;
// this handler does what it would have done and steps over it. Any other illegal instruction
// still ends the program.
void emulateRdtscp(int, siginfo_t*, void* context) {
    auto* uc = static_cast<ucontext_t*>(context);
    auto* at = reinterpret_cast<const unsigned char*>(uc->uc_mcontext.gregs[REG_RIP]);
    if (at[0] != 0x0F || at[1] != 0x01 || at[2] != 0xF9) {
        std::signal(SIGILL, SIG_DFL);
        return; // the instruction runs again and ends the program
    }
    const unsigned long long tsc = __rdtsc();
    uc->uc_mcontext.gregs[REG_RAX] = static_cast<greg_t>(tsc & 0xFFFFFFFFu);
    uc->uc_mcontext.gregs[REG_RDX] = static_cast<greg_t>(tsc >> 32);
    uc->uc_mcontext.gregs[REG_RCX] = 0;
    uc->uc_mcontext.gregs[REG_RIP] += 3;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <video codec module>\n", argv[0]);
        return 2;
    }
    struct sigaction action {};
    action.sa_sigaction = &emulateRdtscp;
    action.sa_flags = SA_SIGINFO;
    sigaction(SIGILL, &action, nullptr);
    setVideoCodecModuleFile(argv[1]);
    QTemporaryDir scratch;
    const fs::path folder(scratch.path().toStdString());
    struct Case {
        QSize size;
        const char* codec;
    };
    // the app's own encoder, and the fallback one for a second set of decoder pictures
    const Case cases[] = {{QSize(780, 18), ""}, {QSize(777, 17), ""}, {QSize(777, 17), "mpeg4"}};
    int n = 0;
    for (const Case& c : cases) {
        const fs::path file = folder / ("recording-" + std::to_string(++n) + ".mp4");
        if (const int failed = playBack(file, c.size, c.codec))
            return failed;
    }
    std::puts("odd width playback: all recordings played back");
    return 0;
}
