#pragma once
// Reads the pictures of a video file in order (FFmpeg), for playing a recording back. One thread
// uses it.
#include <QImage>
#include <filesystem>
#include <memory>
#include <string>

namespace tarvo {

class VideoFileReader {
public:
    VideoFileReader();
    ~VideoFileReader();
    VideoFileReader(const VideoFileReader&) = delete;
    VideoFileReader& operator=(const VideoFileReader&) = delete;

    // False with `error` when the file is not a video FFmpeg can read.
    bool open(const std::filesystem::path& file, std::string* error);
    // The next picture and the time it is shown (seconds from the start); false at the end or on
    // an error (then `error`, when given, is set).
    bool readFrame(QImage* picture, double* seconds, std::string* error = nullptr);
    void close();
    bool isOpen() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tarvo
