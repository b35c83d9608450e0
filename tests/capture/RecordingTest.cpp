// Screen recordings: a playable file (decoded back with FFmpeg), the preview's keep and discard, and
// every way a recording can fail without leaving a file behind.
#include "CaptureTestSupport.h"
#include "platform/recording/MediaFolders.h"
#include "platform/recording/RecordingFiles.h"
#include "platform/recording/RecordingPreviewViewController.h"
#include "platform/recording/ScreenRecorder.h"
#include "platform/recording/VideoCodecModule.h"
#include "platform/recording/VideoEncoder.h"
#include "platform/system/LoadableModule.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiHarness.h"
#include <QPainter>
#include <QProcess>
#include <csignal>
#include <set>
#include <gtest/gtest.h>
#include <sys/resource.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using test::filesIn;

// Filled in by decode: ok becomes true only once the file opened and a video stream with a decoder
// was found; width and height are those of the last decoded frame; packets counts only the video
// stream's packets.
struct DecodedVideo {
    bool ok = false;
    std::string codec;
    int width = 0;
    int height = 0;
    int frames = 0;
    int packets = 0;
};

// Reads a video file back the way a player does: demuxes and decodes every frame.
DecodedVideo decode(const fs::path& file) {
    // Every early return leaves ok false and all counts at zero.
    DecodedVideo out;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0)
        return out;
    if (avformat_find_stream_info(format, nullptr) < 0) {
        avformat_close_input(&format);
        return out;
    }
    const AVCodec* codec = nullptr;
    // Chooses the file's best video stream and hands back a decoder for it in codec.
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (index < 0 || !codec) {
        avformat_close_input(&format);
        return out;
    }
    AVCodecContext* context = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(context, format->streams[index]->codecpar);
    avcodec_open2(context, codec, nullptr);
    out.codec = codec->name;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Drains every frame the decoder has ready; each frame overwrites width and height, so they
    // end up as those of the last frame.
    auto receive = [&] {
        while (avcodec_receive_frame(context, frame) == 0) {
            ++out.frames;
            out.width = frame->width;
            out.height = frame->height;
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index) {
            ++out.packets;
            // a decoder that is full takes the packet after its frames are taken
            while (avcodec_send_packet(context, packet) == AVERROR(EAGAIN))
                receive();
            receive();
        }
        av_packet_unref(packet);
    }
    // An empty packet puts the decoder into draining, so frames it was still holding come out in
    // the final receive.
    avcodec_send_packet(context, nullptr);
    receive();
    // Set even when no frame decoded; the tests check frame and packet counts separately.
    out.ok = true;
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&format);
    return out;
}

// A picture of the screen that changes from frame to frame.
QImage screenPicture(QSize size, int n) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0x0F, 0x1C, 0x2C));
    QPainter painter(&image);
    painter.setBrush(QColor(0xFB, 0xE8, 0x5D));
    painter.drawEllipse(QPointF(40 + n * 10, size.height() / 2.0), 30, 30);
    return image;
}

// The recorder's folders in a temporary place, restored afterwards.
struct RecordingFolders {
    QTemporaryDir scratch;
    // Initialised after scratch because they are declared after it; neither folder is created
    // here.
    fs::path working = fs::path(scratch.path().toStdString()) / "working";
    fs::path videos = fs::path(scratch.path().toStdString()) / "Videos";
    RecordingFolders() {
        // The recorder reads these variables to find its working and videos folders, pointing them
        // inside the scratch folder.
        qputenv("TARVO_RECORDINGS_DIR", QByteArray::fromStdString(working.string()));
        qputenv("TARVO_VIDEOS_DIR", QByteArray::fromStdString(videos.string()));
    }
    // Unsets the variables rather than restoring earlier values, so any value set before the test
    // is lost.
    ~RecordingFolders() {
        qunsetenv("TARVO_RECORDINGS_DIR");
        qunsetenv("TARVO_VIDEOS_DIR");
    }
};

// Processes events for up to 5000 ms until the handler runs; returns nullopt on success and also
// on a timeout, which is reported by the EXPECT instead.
std::optional<PlatformError> startAndWait(ScreenRecorder& recorder) {
    bool answered = false;
    std::optional<PlatformError> result;
    recorder.startRecordingWithHandler([&](const std::optional<PlatformError>& error) {
        answered = true;
        result = error;
    });
    EXPECT_TRUE(processMainThreadEventsUntil([&] { return answered; }, 5000));
    return result;
}

struct Stopped {
    RecordingPreviewViewController* preview = nullptr;
    std::optional<PlatformError> error;
};

// Waits up to 10000 ms; the caller takes the returned preview, which the tests hand to a
// unique_ptr or a window.
Stopped stopAndWait(ScreenRecorder& recorder) {
    bool answered = false;
    Stopped out;
    recorder.stopRecordingWithHandler(
        [&](RecordingPreviewViewController* preview, const std::optional<PlatformError>& error) {
            answered = true;
            out.preview = preview;
            out.error = error;
        });
    EXPECT_TRUE(processMainThreadEventsUntil([&] { return answered; }, 10000));
    return out;
}

// Records each preview that reports it finished, in order, so tests can check how many times and
// for which one.
class PreviewDelegate : public RecordingPreviewViewControllerDelegate {
public:
    void previewControllerDidFinish(RecordingPreviewViewController* preview) override { finished.push_back(preview); }
    std::vector<RecordingPreviewViewController*> finished;
};

// "libx264" is the default encoder, and its files decode with the "h264" decoder.
TEST(VideoEncoder, WritesAFileThatDecodesToTheFramesAndSizeGiven) {
    EXPECT_EQ(VideoEncoder::defaultCodecName(), "libx264");
    QTemporaryDir scratch;
    struct Case {
        const char* codec; // "" = the default choice
        QSize given;
        QSize stored; // odd sizes are rounded down to even
        const char* decodedBy;
    };
    const Case cases[] = {
        {"", QSize(390, 844), QSize(390, 844), "h264"},
        {"mpeg4", QSize(201, 99), QSize(200, 98), "mpeg4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decodedBy);
        const fs::path file = fs::path(scratch.path().toStdString()) / (std::string(c.decodedBy) + ".mp4");
        VideoEncoder encoder;
        VideoEncoder::Options options;
        options.codecName = c.codec;
        std::string error;
        ASSERT_TRUE(encoder.open(file, c.given, options, &error)) << error;
        // Twelve frames at 1/30 s apart; every odd frame is twice the file's size, to exercise
        // scaling.
        for (int i = 0; i < 12; ++i) {
            // pictures of another size are scaled to the file's
            const QSize pictureSize = i % 2 ? c.given * 2 : c.given;
            ASSERT_TRUE(encoder.encode(screenPicture(pictureSize, i), i / 30.0, &error)) << error;
        }
        ASSERT_TRUE(encoder.finish(&error)) << error;
        const DecodedVideo video = decode(file);
        ASSERT_TRUE(video.ok);
        EXPECT_EQ(video.codec, c.decodedBy);
        // One packet and one decoded frame per picture given.
        EXPECT_EQ(video.packets, 12);
        EXPECT_EQ(video.frames, 12);
        EXPECT_EQ(QSize(video.width, video.height), c.stored);
    }
}

// Three ways to fail: an unknown encoder name (named in the error), a 1 x 1 size, and a folder
// that does not exist; none of them may leave a file in the folder.
TEST(VideoEncoder, AnEncoderThatCannotStartLeavesNoFile) {
    QTemporaryDir scratch;
    const fs::path folder(scratch.path().toStdString());
    VideoEncoder encoder;
    std::string error;
    VideoEncoder::Options options;
    options.codecName = "no-such-encoder";
    EXPECT_FALSE(encoder.open(folder / "a.mp4", QSize(64, 64), options, &error));
    EXPECT_NE(error.find("no-such-encoder"), std::string::npos);
    // Uses the overload without options.
    EXPECT_FALSE(encoder.open(folder / "b.mp4", QSize(1, 1), &error)); // too small to encode
    EXPECT_FALSE(encoder.open(folder / "missing" / "c.mp4", QSize(64, 64), &error));
    EXPECT_TRUE(filesIn(folder).empty());
}

// Two recordings in a row with the same recorder: the first is kept, the second discarded, then a
// stop with nothing recording.
TEST(ScreenRecorder, RecordsKeepsInVideosAndDiscards) {
    RecordingFolders folders;
    ScreenRecorder recorder;
    recorder.setFrameSize(QSize(390, 844));
    PreviewDelegate delegate;

    // keep: the file moves to the videos folder, playable
    ASSERT_EQ(startAndWait(recorder), std::nullopt);
    EXPECT_TRUE(recorder.isRecording());
    // A second start while recording is refused with an error rather than restarting.
    EXPECT_EQ(startAndWait(recorder)->code, ScreenRecorderErrorRecordingInProgress);
    for (int i = 0; i < 8; ++i)
        recorder.appendFrame(screenPicture(QSize(780, 1688), i), i / 30.0);
    Stopped stopped = stopAndWait(recorder);
    ASSERT_EQ(stopped.error, std::nullopt);
    ASSERT_NE(stopped.preview, nullptr);
    std::unique_ptr<RecordingPreviewViewController> preview(stopped.preview);
    EXPECT_FALSE(recorder.isRecording());
    // Each appended frame is either encoded or skipped, so the two counts add up to the 8 frames
    // given.
    EXPECT_EQ(recorder.encodedFrameCount() + recorder.skippedFrameCount(), 8);
    EXPECT_EQ(preview->overrideUserInterfaceStyle(), UserInterfaceStyle::Dark);
    // a tap on the picture plays the recording through, then shows its first picture again
    preview->resize(390, 844);
    preview->show();
    UiHarness::tap(preview.get(), preview->pictureRect().center().toPoint());
    EXPECT_TRUE(preview->isPlaying());
    // Playback runs on its own; events are processed up to 5000 ms until it ends.
    ASSERT_TRUE(processMainThreadEventsUntil([&] { return !preview->isPlaying(); }, 5000));
    EXPECT_EQ(preview->playedFrameCount(), recorder.encodedFrameCount());
    preview->hide();
    // Set only after playback, so only the save reaches the delegate.
    preview->setPreviewControllerDelegate(&delegate);
    // Saving notifies the delegate once, moves the file into the videos folder and leaves the
    // working folder empty.
    UiHarness::tap(preview->saveButton());
    EXPECT_EQ(delegate.finished, std::vector<RecordingPreviewViewController*>{preview.get()});
    const fs::path saved = preview->savedFile();
    EXPECT_EQ(saved.parent_path(), folders.videos);
    EXPECT_EQ(saved.extension(), ".mp4");
    EXPECT_TRUE(filesIn(folders.working).empty());
    const DecodedVideo video = decode(saved);
    EXPECT_EQ(video.frames, recorder.encodedFrameCount());
    EXPECT_EQ(QSize(video.width, video.height), QSize(390, 844));
    preview.reset();
    EXPECT_TRUE(fs::exists(saved)); // a kept recording stays when its preview goes

    // discard: the file is removed
    ASSERT_EQ(startAndWait(recorder), std::nullopt);
    recorder.appendFrame(screenPicture(QSize(390, 844), 0), 0);
    stopped = stopAndWait(recorder);
    ASSERT_NE(stopped.preview, nullptr);
    preview.reset(stopped.preview);
    preview->setPreviewControllerDelegate(&delegate);
    const fs::path recording = preview->recordingFile();
    EXPECT_TRUE(fs::exists(recording));
    // a recording of the screen is private: owner-only, in an owner-only working folder
    EXPECT_EQ(fs::status(recording).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(folders.working).permissions() & fs::perms::all, fs::perms::owner_all);
    UiHarness::tap(preview->discardButton());
    EXPECT_EQ(delegate.finished.size(), 2u);
    EXPECT_FALSE(fs::exists(recording));
    // The videos folder still holds just the recording kept earlier.
    EXPECT_EQ(filesIn(folders.videos).size(), 1u);

    // stopping when nothing records is an error, and gives no preview
    stopped = stopAndWait(recorder);
    EXPECT_EQ(stopped.preview, nullptr);
    ASSERT_TRUE(stopped.error);
    EXPECT_EQ(stopped.error->code, ScreenRecorderErrorNotRecording);
}

// An ASSERT here returns only from this helper, so the calling test carries on after a failed
// open.
void writeFile(const fs::path& file, const QByteArray& bytes) {
    QFile f(QString::fromStdString(file.string()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A set, so folder contents compare without depending on directory order.
std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::path& file : filesIn(folder))
        names.insert(file.filename().string());
    return names;
}

TEST(ScreenRecorder, OnlyFinishedRecordingsCarryTheirNameAndStaleOnesGoAtStartUp) {
    RecordingFolders folders;
    ScreenRecorder recorder;
    recorder.setFrameSize(QSize(320, 240));
    ASSERT_EQ(startAndWait(recorder), std::nullopt);
    for (int i = 0; i < 3; ++i)
        recorder.appendFrame(screenPicture(QSize(320, 240), i), i / 30.0);
    // Waits for all three frames to be encoded so the live file has data on disk.
    ASSERT_TRUE(processMainThreadEventsUntil([&] { return recorder.encodedFrameCount() == 3; }, 5000));
    // what a crash or a kill now would leave: one hidden, unfinished file, nothing that looks playable
    const std::set<std::string> whileRecording = namesIn(folders.working);
    ASSERT_EQ(whileRecording.size(), 1u);
    const std::string live = *whileRecording.begin();
    EXPECT_EQ(live.front(), '.');
    EXPECT_TRUE(live.ends_with(".mp4.partial")) << live;
    EXPECT_TRUE(filesIn(folders.videos).empty());

    // leftovers of instances that died, one recording another running instance previews, a stranger
    writeFile(folders.working / ".Tarvo 2026-12-01 at 10.00.00.mp4.partial", "cut off");
    writeFile(folders.working / "Tarvo 2026-12-01 at 11.00.00.mp4", "never kept nor discarded");
    writeFile(folders.working / "Tarvo 2026-12-01 at 12.00.00.mp4", "in another preview");
    writeFile(folders.working / "notes.txt", "not ours");
    // Held until released below, standing in for a preview open in another process.
    RecordingFileLock otherInstance = RecordingFileLock::tryLock(folders.working / "Tarvo 2026-12-01 at 12.00.00.mp4");
    ASSERT_TRUE(otherInstance.isValid());
    // Removes the unfinished file and the unlocked finished one; keeps this recorder's live file,
    // the locked recording and notes.txt.
    removeStaleRecordings();
    EXPECT_EQ(namesIn(folders.working), (std::set<std::string>{live, "Tarvo 2026-12-01 at 12.00.00.mp4", "notes.txt"}));

    // finished: renamed to its own name; its preview holds it against another start's clean-up
    Stopped stopped = stopAndWait(recorder);
    ASSERT_NE(stopped.preview, nullptr);
    std::unique_ptr<RecordingPreviewViewController> preview(stopped.preview);
    const std::string finished = preview->recordingFile().filename().string();
    // The finished name is the live name without its leading dot and ".partial" suffix.
    EXPECT_EQ("." + finished + ".partial", live);
    // A second clean-up leaves the finished recording alone because its preview still holds it.
    removeStaleRecordings();
    EXPECT_EQ(namesIn(folders.working),
              (std::set<std::string>{finished, "Tarvo 2026-12-01 at 12.00.00.mp4", "notes.txt"}));
    EXPECT_EQ(decode(preview->recordingFile()).frames, 3);
    preview.reset(); // closed without a choice: the recording goes with it
    // From here the 12.00 recording is held by nothing.
    otherInstance.release();

    // where recordings are worked on in the videos folder itself, kept ones are never taken for stale
    qputenv("TARVO_VIDEOS_DIR", QByteArray::fromStdString(folders.working.string()));
    removeStaleRecordings();
    EXPECT_EQ(namesIn(folders.working), (std::set<std::string>{"Tarvo 2026-12-01 at 12.00.00.mp4", "notes.txt"}));
    qputenv("TARVO_VIDEOS_DIR", QByteArray::fromStdString(folders.videos.string()));
    removeStaleRecordings();
    EXPECT_EQ(namesIn(folders.working), std::set<std::string>{"notes.txt"});
}

// Each case changes one thing before a start; every one must fail with the expected code and leave
// the working folder empty.
TEST(ScreenRecorder, FailuresLeaveNoFileBehind) {
    RecordingFolders folders;
    QTemporaryDir scratch;
    struct Case {
        const char* name;
        std::function<void(ScreenRecorder&)> setUp;
        int code;
    };
    // Built once for all cases; see unwritableFolder for how root is handled.
    const fs::path blocked = test::unwritableFolder(scratch);
    const Case cases[] = {
        {"unwritable working folder",
         [&](ScreenRecorder&) { qputenv("TARVO_RECORDINGS_DIR", QByteArray::fromStdString(blocked.string())); },
         ScreenRecorderErrorFailedToStart},
        {"a file where the folder should be",
         [&](ScreenRecorder&) {
             const fs::path file = fs::path(scratch.path().toStdString()) / "plain-file";
             QFile f(QString::fromStdString(file.string()));
             // An ASSERT inside the lambda returns only from the lambda.
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             qputenv("TARVO_RECORDINGS_DIR", QByteArray::fromStdString(file.string()));
         },
         ScreenRecorderErrorFailedToStart},
        {"encoder that cannot start", [](ScreenRecorder& r) { r.setCodecName("no-such-encoder"); },
         ScreenRecorderErrorFailedToStart},
        {"switched off", [](ScreenRecorder& r) { r.setAvailable(false); }, ScreenRecorderErrorDisabled},
        {"missing video encoder module",
         [&](ScreenRecorder&) {
             // Names a module file in the scratch folder that is never created.
             setVideoCodecModuleFile(fs::path(scratch.path().toStdString()) / kVideoCodecModuleFileName);
         },
         ScreenRecorderErrorFailedToStart},
        {"video encoder module that is not a library",
         [&](ScreenRecorder&) {
             const fs::path file = fs::path(scratch.path().toStdString()) / "not-a-module.so";
             QFile f(QString::fromStdString(file.string()));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("not a shared library");
             f.close();
             setVideoCodecModuleFile(file);
         },
         ScreenRecorderErrorFailedToStart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset on each pass because earlier cases point the variable elsewhere.
        qputenv("TARVO_RECORDINGS_DIR", QByteArray::fromStdString(folders.working.string()));
        ScreenRecorder recorder;
        QString said;
        QObject::connect(&recorder, &ScreenRecorder::recordingFailed, [&](const QString& m) { said = m; });
        c.setUp(recorder);
        const auto error = startAndWait(recorder);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, c.code);
        // a start that failed is said with what failed; a recorder switched off only refuses
        if (c.code == ScreenRecorderErrorFailedToStart) {
            EXPECT_TRUE(said.startsWith(QStringLiteral("The screen recording could not start."))) << said.toStdString();
            EXPECT_TRUE(said.contains(QString::fromStdString(error->message))) << said.toStdString();
        } else {
            EXPECT_TRUE(said.isEmpty());
        }
        EXPECT_EQ(error->domain, kScreenRecorderErrorDomain);
        EXPECT_FALSE(error->message.empty());
        EXPECT_FALSE(recorder.isRecording());
        EXPECT_TRUE(filesIn(folders.working).empty());
        // Clears the module override so the next case loads the module the usual way.
        setVideoCodecModuleFile({});
    }
    // without its module a recording cannot be played back either, and says why
    setVideoCodecModuleFile(fs::path(scratch.path().toStdString()) / kVideoCodecModuleFileName);
    VideoFileReader reader;
    std::string error;
    EXPECT_FALSE(reader.open(folders.working / "any.mp4", &error));
    EXPECT_NE(error.find("video encoder cannot be loaded"), std::string::npos) << error;
    setVideoCodecModuleFile({});
}

// A disk that is full past `bytes` for this process's writes to any file: they fail with EFBIG
// (instead of the signal that would end the process) while this lives.
class FullDisk {
public:
    // The signal is ignored first, inside the initialiser, keeping the previous handler; then only
    // the soft file-size limit is lowered, so writes past it fail with EFBIG instead of raising
    // SIGXFSZ.
    explicit FullDisk(std::uintmax_t bytes) : previousHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &before_);
        struct rlimit limited = before_;
        limited.rlim_cur = static_cast<rlim_t>(bytes);
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Undoes the constructor's two steps in reverse order.
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    // Not copyable: a copy would restore the limit and the handler a second time.
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    struct rlimit before_ {};
    void (*previousHandler_)(int);
};

// A 320 x 240 recording under way in the test's folders, with what its recorder said went wrong.
struct RecordingUnderWay : ::testing::Test {
    RecordingFolders folders;
    ScreenRecorder recorder;
    QString failure;
    void SetUp() override {
        recorder.setFrameSize(QSize(320, 240));
        ASSERT_EQ(startAndWait(recorder), std::nullopt);
        // Connected after the start succeeded, so only failures during the recording land in
        // failure.
        QObject::connect(&recorder, &ScreenRecorder::recordingFailed, [this](const QString& m) { failure = m; });
    }
};

TEST_F(RecordingUnderWay, AnEncoderFailingMidwayEndsTheRecordingAndRemovesItsFile) {

    // the disk fills up: writes beyond 64 KiB fail (EFBIG) instead of ending the process
    std::optional<FullDisk> full(std::in_place, 64 * 1024);
    // noise does not compress, so the file grows fast
    QImage noise(320, 240, QImage::Format_RGB32);
    // A linear congruential step from seed 1 gives every pixel a fresh value, so each frame is new
    // noise.
    std::uint32_t seed = 1;
    // At most 60 frames, stopping as soon as the recorder reports a failure.
    for (int i = 0; i < 60 && failure.isEmpty(); ++i) {
        for (int y = 0; y < noise.height(); ++y) {
            auto* line = reinterpret_cast<std::uint32_t*>(noise.scanLine(y));
            for (int x = 0; x < noise.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                line[x] = seed;
            }
        }
        // copy() gives each appended frame its own pixels, since the loop keeps rewriting the same
        // image.
        recorder.appendFrame(noise.copy(), i / 30.0);
        // A short 50 ms wait per frame lets a failure arrive before more frames are appended.
        processMainThreadEventsUntil([&] { return !failure.isEmpty(); }, 50);
    }
    processMainThreadEventsUntil([&] { return !failure.isEmpty(); }, 5000);
    full.reset();

    EXPECT_TRUE(failure.startsWith(QStringLiteral("The screen recording stopped and was not kept.")))
        << failure.toStdString();
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_TRUE(filesIn(folders.working).empty());
    // Cleared so the stop below can be checked to report nothing more.
    failure.clear();
    const Stopped stopped = stopAndWait(recorder);
    EXPECT_EQ(stopped.preview, nullptr);
    EXPECT_TRUE(stopped.error);
    EXPECT_TRUE(failure.isEmpty()); // said once
}

TEST_F(RecordingUnderWay, ARecordingThatCannotBeFinishedIsSaidAndLeavesNoFile) {
    for (int i = 0; i < 3; ++i)
        recorder.appendFrame(screenPicture(QSize(320, 240), i), i / 30.0);
    ASSERT_TRUE(processMainThreadEventsUntil([&] { return recorder.encodedFrameCount() == 3; }, 5000));

    // the disk is full from here: the file's end (its index) cannot be written
    const std::vector<fs::path> files = filesIn(folders.working);
    ASSERT_EQ(files.size(), 1u);
    // Limits writes to the file's present size, so any growth, including the index written when
    // finishing, fails.
    std::optional<FullDisk> full(std::in_place, fs::file_size(files[0]));
    const Stopped stopped = stopAndWait(recorder);
    full.reset();

    EXPECT_EQ(stopped.preview, nullptr);
    ASSERT_TRUE(stopped.error);
    // A failed finish gives the Failed code, not FailedToStart.
    EXPECT_EQ(stopped.error->code, ScreenRecorderErrorFailed);
    EXPECT_TRUE(failure.startsWith(QStringLiteral("The screen recording could not be finished.")))
        << failure.toStdString();
    EXPECT_TRUE(filesIn(folders.working).empty());
    EXPECT_TRUE(filesIn(folders.videos).empty());
}

TEST(VideoCodecModule, IsLoadedOnlyFromBesideTheProgramTheInstalledFolderOrTheNamedFolder) {
    // a program that loads the module, run from where it was built and from copies elsewhere
    QTemporaryDir scratch;
    const fs::path root(scratch.path().toStdString());
    // Both paths come from build-time macros: the probe program and the module as built.
    const fs::path builtProbe(TARVO_VIDEO_MODULE_PROBE);
    const fs::path module(TARVO_VIDEO_MODULE_FILE);
    const fs::path beside = root / "beside";
    fs::create_directories(beside);
    // The probe and a copy of the module side by side in their own folder.
    fs::copy_file(builtProbe, beside / "probe");
    fs::copy_file(module, beside / kVideoCodecModuleFileName);
    const fs::path empty = root / "empty";
    fs::create_directories(empty);
    struct Case {
        const char* name;
        fs::path probe;
        fs::path namedFolder; // TARVO_MODULE_DIR, when not empty
        bool loads;
    };
    const Case cases[] = {
        // the build tree is not looked in by itself: its path is not in the program
        {"built, without the variable", builtProbe, {}, false},
        {"built, the variable naming the build folder", builtProbe, module.parent_path(), true},
        {"beside the executable", beside / "probe", {}, true},
        // the variable names the only folder looked in
        {"the variable naming a folder without it", beside / "probe", empty, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess probe;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removed first so the variable inherited from the test's environment does not affect a
        // case.
        environment.remove(QString::fromLatin1(kModuleFolderVariable));
        if (!c.namedFolder.empty())
            environment.insert(QString::fromLatin1(kModuleFolderVariable),
                               QString::fromStdString(c.namedFolder.string()));
        probe.setProcessEnvironment(environment);
        probe.start(QString::fromStdString(c.probe.string()), {});
        // Waits up to 20000 ms for the probe to exit.
        ASSERT_TRUE(probe.waitForFinished(20000));
        const QString said = QString::fromUtf8(probe.readAllStandardOutput());
        // The probe exits with 0 and prints "loaded" exactly when it found the module.
        EXPECT_EQ(probe.exitCode() == 0, c.loads) << said.toStdString();
        EXPECT_EQ(said.startsWith(QStringLiteral("loaded")), c.loads) << said.toStdString();
        if (!c.loads) {
            EXPECT_TRUE(said.contains(QStringLiteral("was not found"))) << said.toStdString();
        }
    }
}

TEST(RecordingPreview, ASaveThatCannotBeWrittenKeepsTheRecordingAndSaysWhy) {
    RecordingFolders folders;
    QTemporaryDir scratch;
    ScreenRecorder recorder;
    recorder.setFrameSize(QSize(200, 400));
    ASSERT_EQ(startAndWait(recorder), std::nullopt);
    recorder.appendFrame(screenPicture(QSize(200, 400), 1), 0);
    Stopped stopped = stopAndWait(recorder);
    ASSERT_NE(stopped.preview, nullptr);
    // The window takes the preview, so the test does not delete it.
    auto window = UiHarness::showInWindow(stopped.preview);
    PreviewDelegate delegate;
    stopped.preview->setPreviewControllerDelegate(&delegate);

    // Saving will now target a folder that cannot be written.
    qputenv("TARVO_VIDEOS_DIR", QByteArray::fromStdString(test::unwritableFolder(scratch).string()));
    std::optional<PlatformError> error;
    // The failed save returns nullopt and fills error with the FailedToSave code.
    EXPECT_EQ(stopped.preview->save(&error), std::nullopt);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, ScreenRecorderErrorFailedToSave);
    // The delegate is not told and the recording stays in place, so it can still be saved.
    EXPECT_TRUE(delegate.finished.empty());
    EXPECT_TRUE(fs::exists(stopped.preview->recordingFile()));
    // The preview presents an alert explaining the failure.
    auto* alert = qobject_cast<AlertController*>(stopped.preview->presentedViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->alert().title, std::optional<std::string>("Recording Not Saved"));
    // Answers the alert with its first action before trying again.
    alert->chooseAction(0);
    UiHarness::settle();

    // with a folder it can write, the same preview saves
    qputenv("TARVO_VIDEOS_DIR", QByteArray::fromStdString(folders.videos.string()));
    // save() without an error argument succeeds once the videos folder can be written.
    ASSERT_TRUE(stopped.preview->save());
    EXPECT_EQ(filesIn(folders.videos).size(), 1u);
    EXPECT_EQ(delegate.finished.size(), 1u);
}

// Shows a preview built straight from a poster image and writes a picture of its window to the
// grab directory.
TEST(RecordingPreview, Grab) {
    RecordingFolders folders;
    const fs::path file = folders.working / "grab.mp4";
    fs::create_directories(folders.working);
    QImage poster(780, 1688, QImage::Format_RGB32);
    poster.fill(QColor(0x0F, 0x1C, 0x2C));
    {
        QPainter painter(&poster);
        painter.fillRect(QRect(0, 0, 780, 900), QColor(0x3F, 0x74, 0xA8));
        painter.fillRect(QRect(0, 900, 780, 788), QColor(0x4C, 0x57, 0x3F));
        painter.setBrush(QColor(0xFB, 0xE8, 0x5D));
        painter.drawEllipse(QPointF(500, 500), 40, 40);
    }
    // The file is only named; nothing ever writes it.
    auto* preview = new RecordingPreviewViewController(file, poster, 74.4);
    auto window = UiHarness::showInWindow(preview);
    EXPECT_TRUE(UiHarness::grab(window.get(), UiHarness::grabDirectory() + "/recording-preview.png"));
}

} // namespace
} // namespace tarvo
