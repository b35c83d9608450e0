#include "platform/recording/VideoFileReader.h"
#include "platform/recording/VideoCodecModule.h"

namespace tarvo {

// The FFmpeg reader is made on the first open(), when the codec module is loaded.
struct VideoFileReader::Impl {
    std::unique_ptr<VideoReaderBackend> backend;
};

VideoFileReader::VideoFileReader() : impl_(std::make_unique<Impl>()) {}

VideoFileReader::~VideoFileReader() = default;

bool VideoFileReader::isOpen() const { return impl_->backend && impl_->backend->isOpen(); }

void VideoFileReader::close() {
    if (impl_->backend)
        impl_->backend->close();
}

bool VideoFileReader::open(const std::filesystem::path& file, std::string* error) {
    if (!impl_->backend) {
        const VideoCodecModule* module = loadVideoCodecModule(error);
        if (!module)
            return false;
        impl_->backend.reset(module->createReader());
    }
    return impl_->backend->open(file, error);
}

bool VideoFileReader::readFrame(QImage* picture, double* seconds, std::string* error) {
    if (!impl_->backend)
        return false; // nothing open: the end, as for a closed reader
    return impl_->backend->readFrame(picture, seconds, error);
}

} // namespace tarvo
