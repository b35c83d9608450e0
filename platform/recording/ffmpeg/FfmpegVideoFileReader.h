/*
 * Declares the FFmpeg reader behind VideoReaderBackend. open picks the best video stream of a
 * file, readFrame hands out its pictures one at a time until it returns false, and close frees
 * everything.
 */
#pragma once
// VideoFileReader's FFmpeg side, built into the video codec module only.
#include "platform/recording/VideoCodecModule.h"
#include <memory>

namespace tarvo {

class FfmpegVideoFileReader final : public VideoReaderBackend {
public:
    FfmpegVideoFileReader();
    ~FfmpegVideoFileReader() override;
    FfmpegVideoFileReader(const FfmpegVideoFileReader&) = delete;
    FfmpegVideoFileReader& operator=(const FfmpegVideoFileReader&) = delete;

    bool open(const std::filesystem::path& file, std::string* error) override;
    bool readFrame(QImage* picture, double* seconds, std::string* error) override;
    void close() override;
    bool isOpen() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tarvo
