#pragma once
// The boundary between the recorder and its FFmpeg code. FFmpeg pulls about a hundred shared
// libraries into a process, so the encoder and the reader live in a module of their own
// (libtarvo_video_encoder.so) that is loaded on first use; the `tarvo` binary links none of it.
// The module hands out a `VideoCodecModule` table through the C entry point
// `tarvo_video_codec_module`; VideoEncoder and VideoFileReader forward to the objects it makes.
#include "platform/recording/VideoEncoder.h"
#include <QImage>
#include <QSize>
#include <filesystem>
#include <string>

namespace tarvo {

// What VideoEncoder forwards to (see VideoEncoder.h for what each call does).
class VideoEncoderBackend {
public:
    virtual ~VideoEncoderBackend() = default;
    virtual bool open(const std::filesystem::path& file, QSize size, const VideoEncoder::Options& options,
                      std::string* error) = 0;
    virtual bool encode(const QImage& frame, double seconds, std::string* error) = 0;
    virtual bool finish(std::string* error) = 0;
    virtual void abandon() = 0;
    virtual bool isOpen() const = 0;
    virtual QSize frameSize() const = 0;
    virtual int encodedFrameCount() const = 0;
    virtual const std::filesystem::path& file() const = 0;
};

// What VideoFileReader forwards to (see VideoFileReader.h).
class VideoReaderBackend {
public:
    virtual ~VideoReaderBackend() = default;
    virtual bool open(const std::filesystem::path& file, std::string* error) = 0;
    virtual bool readFrame(QImage* picture, double* seconds, std::string* error) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
};

// Bumped whenever the table or the interfaces above change, so a stale module is refused.
inline constexpr int kVideoCodecModuleVersion = 1;

struct VideoCodecModule {
    static constexpr int kVersion = kVideoCodecModuleVersion;
    int version;
    VideoEncoderBackend* (*createEncoder)();
    VideoReaderBackend* (*createReader)();
    std::string (*defaultCodecName)();
    bool complete() const { return createEncoder && createReader && defaultCodecName; }
};

// The module's file name and the entry point it exports.
inline constexpr const char* kVideoCodecModuleFileName = "libtarvo_video_encoder.so";
inline constexpr const char* kVideoCodecModuleEntryPoint = "tarvo_video_codec_module";

// Loads the module once (later calls return the same table); null with `error` ("The video encoder
// cannot be loaded: ...") when it is missing, cannot be loaded or is of another version. Where it is
// looked for: see LoadableModule.h. Thread-safe.
const VideoCodecModule* loadVideoCodecModule(std::string* error);

// Loads the module from `file` only, instead of searching (empty: search again); for tests of a
// missing or broken module.
void setVideoCodecModuleFile(const std::filesystem::path& file);

} // namespace tarvo
