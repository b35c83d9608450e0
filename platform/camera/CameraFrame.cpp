/*
 * Reads a frame's pixels by preferring the in-memory picture and falling back to the camera's
 * shared pixel buffer, and turns a picture upright by an EXIF orientation. Each accessor checks
 * image_ first, so a frame built from a QImage never reads buffer_.
 */
#include "platform/camera/CameraFrame.h"
#include <QTransform>

namespace tarvo {

CameraFrame::CameraFrame(QImage image, int exifOrientation, double timestamp)
    : image_(std::move(image)), orientation_(exifOrientation), timestamp_(timestamp) {}

bool CameraFrame::hasPixelBuffer() const {
    if (!image_.isNull())
        return true;
    return buffer_ && buffer_->isValid() && buffer_->hasPixels();
}

QSize CameraFrame::size() const {
    if (!image_.isNull())
        return image_.size();
    return buffer_ && buffer_->isValid() ? buffer_->size() : QSize();
}

// A buffer-backed frame comes back image-backed, so the copy stops holding the camera's buffer; a
// frame with no readable pixels is returned as it stands.
CameraFrame CameraFrame::deepCopy() const {
    if (!image_.isNull())
        return CameraFrame(image_.copy(), orientation_, timestamp_);
    if (hasPixelBuffer())
        return CameraFrame(buffer_->toImage(), orientation_, timestamp_);
    return *this;
}

QImage CameraFrame::image() const {
    if (!image_.isNull())
        return image_;
    if (!hasPixelBuffer())
        return {};
    return buffer_->toImage();
}

bool CameraFrame::sharesPixelsWith(const CameraFrame& other) const {
    // When either side holds an image, only two images with the same bits match; two buffer-backed
    // frames match only by the same valid buffer object.
    if (!image_.isNull() || !other.image_.isNull())
        return !image_.isNull() && image_.constBits() == other.image_.constBits();
    return buffer_ && buffer_->isValid() && buffer_ == other.buffer_;
}

QImage CameraFrame::imageTurnedForExifOrientation(const QImage& image, int exifOrientation) {
    if (image.isNull())
        return image;
    QTransform t;
    // Orientations 2, 4, 5 and 7 mirror and return at once, with the mirror applied before any
    // rotation; 3, 6 and 8 only rotate through t.
    switch (exifOrientation) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        t.rotate(180);
        break;
    case 4:
        return image.mirrored(false, true);
    case 5:
        return image.mirrored(true, false).transformed(QTransform().rotate(270));
    case 6:
        t.rotate(90);
        break;
    case 7:
        return image.mirrored(true, false).transformed(QTransform().rotate(90));
    case 8:
        t.rotate(270);
        break;
    default:
        return image;
    }
    return image.transformed(t);
}

} // namespace tarvo
