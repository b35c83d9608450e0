/*
 * Declares the FFmpeg encoder behind VideoEncoderBackend. open starts an MP4 file, encode adds
 * pictures, and finish writes the end and keeps the file. abandon, or any failure, closes the file
 * and deletes it. All of its state lives in Impl, so copying is deleted.
 */
#pragma once
// VideoEncoder's FFmpeg side, built into the video codec module only.
#include "platform/recording/VideoCodecModule.h"
#include <memory>

namespace tarvo {

class FfmpegVideoEncoder final : public VideoEncoderBackend {
public:
    using Options = VideoEncoder::Options;

    FfmpegVideoEncoder();
    ~FfmpegVideoEncoder() override;
    FfmpegVideoEncoder(const FfmpegVideoEncoder&) = delete;
    FfmpegVideoEncoder& operator=(const FfmpegVideoEncoder&) = delete;

    bool open(const std::filesystem::path& file, QSize size, const Options& options, std::string* error) override;
    bool encode(const QImage& frame, double seconds, std::string* error) override;
    bool finish(std::string* error) override;
    void abandon() override;
    bool isOpen() const override;
    QSize frameSize() const override;
    int encodedFrameCount() const override;
    const std::filesystem::path& file() const override;

    // The first of libx264, libopenh264 and mpeg4 that FFmpeg provides, or empty.
    static std::string defaultCodecName();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tarvo
