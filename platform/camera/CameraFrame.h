#pragma once
// One camera frame (a sample buffer): a counted reference to the pixels a camera delivered, never
// a copy of them. Copying a CameraFrame only takes another reference; `deepCopy` copies pixels.
// A frame carries the EXIF orientation that turns its pixels upright on a portrait screen (1: the
// pixels are upright as they are; 6: a quarter turn clockwise makes them upright, as for a phone's
// landscape sensor).
#include <QImage>
#include <QSize>
#include <cstdint>
#include <memory>

namespace tarvo {

// Pixels in a camera's own buffer (made by the camera module for each frame it delivers): read only
// when asked for. Shared, never copied, by the frames that refer to it.
class CameraPixelBuffer {
public:
    virtual ~CameraPixelBuffer() = default;
    // A buffer was delivered (an empty one stands for "no buffer").
    virtual bool isValid() const = 0;
    // The buffer has pixels in a known format that can be read.
    virtual bool hasPixels() const = 0;
    virtual QSize size() const = 0;
    // The pixels as a picture (a copy, in a format QImage has).
    virtual QImage toImage() const = 0;
};

class CameraFrame {
public:
    CameraFrame() = default;
    explicit CameraFrame(QImage image, int exifOrientation = 1, double timestamp = 0);
    // Defined here: the camera module makes frames without linking the program.
    explicit CameraFrame(std::shared_ptr<const CameraPixelBuffer> buffer, int exifOrientation = 1, double timestamp = 0)
        : buffer_(std::move(buffer)), orientation_(exifOrientation), timestamp_(timestamp) {}

    // A frame was given (an empty frame stands for "no buffer").
    bool isValid() const { return !image_.isNull() || (buffer_ && buffer_->isValid()); }
    // The frame has pixels that can be read.
    bool hasPixelBuffer() const;
    QSize size() const;
    int exifOrientation() const { return orientation_; }
    // Seconds on the capture clock.
    double timestamp() const { return timestamp_; }

    // A frame with its own copy of the pixels (used before converting, so the camera's buffer is
    // not held while the copy is worked on).
    CameraFrame deepCopy() const;

    // The pixels as they are (not turned); a null image when the frame has no pixel buffer.
    QImage image() const;
    // The pixels turned upright by the frame's orientation.
    QImage uprightImage() const { return imageTurnedForExifOrientation(image(), orientation_); }

    // `image` turned by an EXIF orientation value (1-8); other values leave it as it is.
    static QImage imageTurnedForExifOrientation(const QImage& image, int exifOrientation);

    // The pixels are a picture in memory (not a camera's buffer).
    bool holdsImage() const { return !image_.isNull(); }
    // True when both refer to the same pixels (no copy was made between them).
    bool sharesPixelsWith(const CameraFrame& other) const;

private:
    QImage image_;
    std::shared_ptr<const CameraPixelBuffer> buffer_;
    int orientation_ = 1;
    double timestamp_ = 0;
};

} // namespace tarvo
