#pragma once
// Writes frames (QImages of one size) into a video file with FFmpeg: H.264 in MP4 where the
// library has an H.264 encoder (libx264, else openh264), else MPEG-4 Part 2. Not thread-safe: one
// thread feeds it. A failure at any step closes the file and removes it, so no half-written file
// is left behind.
#include <QImage>
#include <QSize>
#include <filesystem>
#include <memory>
#include <string>

namespace tarvo {

class VideoEncoder {
public:
    struct Options {
        int framesPerSecond = 30; // the time base of frames without their own time
        std::string codecName;    // empty: the best available (see above); tests name others
        int bitRate = 0;          // bits per second; 0: constant quality
    };

    VideoEncoder();
    ~VideoEncoder(); // an unfinished file is removed
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // Creates `file` for frames of `size` (odd sizes are rounded down to even). False with `error`.
    bool open(const std::filesystem::path& file, QSize size, const Options& options, std::string* error);
    bool open(const std::filesystem::path& file, QSize size, std::string* error) {
        return open(file, size, Options(), error);
    }
    // Encodes one frame shown from `seconds` after the start (times must increase; a frame whose
    // time is not after the previous one's is shown one frame period later). A frame of another
    // size is scaled to the file's size.
    bool encode(const QImage& frame, double seconds, std::string* error);
    // Flushes the encoder and closes the file; false (and the file removed) on error.
    bool finish(std::string* error);
    // Closes and removes the file.
    void abandon();

    bool isOpen() const;
    QSize frameSize() const;
    int encodedFrameCount() const;
    const std::filesystem::path& file() const;

    // The encoder the default choice picks on this machine ("libx264", "libopenh264" or "mpeg4").
    static std::string defaultCodecName();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tarvo
