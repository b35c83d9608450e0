#pragma once
// One camera frame (a sample buffer): a counted reference to the pixels a camera delivered, never
// a copy of them. Copying a CameraFrame only takes another reference; `deepCopy` copies pixels.
// A frame carries the EXIF orientation that turns its pixels upright on a portrait screen (1: the
// pixels are upright as they are; 6: a quarter turn clockwise makes them upright, as for a phone's
// landscape sensor).
#include <QImage>
#include <QSize>
#include <QVideoFrame>
#include <cstdint>

namespace tarvo {

class CameraFrame {
public:
    CameraFrame() = default;
    explicit CameraFrame(QImage image, int exifOrientation = 1, double timestamp = 0);
    explicit CameraFrame(QVideoFrame frame, int exifOrientation = 1, double timestamp = 0);

    // A frame was given (an empty frame stands for "no buffer").
    bool isValid() const { return !image_.isNull() || videoFrame_.isValid(); }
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
    QVideoFrame videoFrame_;
    int orientation_ = 1;
    double timestamp_ = 0;
};

} // namespace tarvo
