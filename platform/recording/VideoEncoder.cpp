#include "platform/recording/VideoEncoder.h"
#include "platform/recording/VideoCodecModule.h"
#include <fcntl.h>
#include <unistd.h>

namespace tarvo {

namespace {
void setError(std::string* error, const std::string& message) {
    if (error)
        *error = message;
}
} // namespace

// The FFmpeg encoder is made on the first open(), when the codec module is loaded.
struct VideoEncoder::Impl {
    std::unique_ptr<VideoEncoderBackend> backend;
    std::filesystem::path noFile;
};

VideoEncoder::VideoEncoder() : impl_(std::make_unique<Impl>()) {}

VideoEncoder::~VideoEncoder() = default;

std::string VideoEncoder::defaultCodecName() {
    const VideoCodecModule* module = loadVideoCodecModule(nullptr);
    return module ? module->defaultCodecName() : std::string();
}

bool VideoEncoder::open(const std::filesystem::path& file, QSize size, const Options& options, std::string* error) {
    if (!impl_->backend) {
        const VideoCodecModule* module = loadVideoCodecModule(error);
        if (!module)
            return false;
        impl_->backend.reset(module->createEncoder());
    }
    // A recording of the screen is private: the file is made owner-only before the encoder opens
    // it (FFmpeg would make it 0666 less the umask), and goes again when opening fails.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    const bool opened = impl_->backend->open(file, size, options, error);
    if (!opened && fd >= 0)
        ::unlink(file.c_str());
    return opened;
}

bool VideoEncoder::encode(const QImage& frame, double seconds, std::string* error) {
    if (!impl_->backend) {
        setError(error, "The video is not open.");
        return false;
    }
    return impl_->backend->encode(frame, seconds, error);
}

bool VideoEncoder::finish(std::string* error) {
    if (!impl_->backend) {
        setError(error, "The video is not open.");
        return false;
    }
    return impl_->backend->finish(error);
}

void VideoEncoder::abandon() {
    if (impl_->backend)
        impl_->backend->abandon();
}

bool VideoEncoder::isOpen() const { return impl_->backend && impl_->backend->isOpen(); }
QSize VideoEncoder::frameSize() const { return impl_->backend ? impl_->backend->frameSize() : QSize(); }
int VideoEncoder::encodedFrameCount() const { return impl_->backend ? impl_->backend->encodedFrameCount() : 0; }
const std::filesystem::path& VideoEncoder::file() const {
    return impl_->backend ? impl_->backend->file() : impl_->noFile;
}

} // namespace tarvo
