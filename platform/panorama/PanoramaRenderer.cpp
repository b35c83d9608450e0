#include "platform/panorama/PanoramaRenderer.h"

#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <cmath>

namespace tarvo {

namespace {
constexpr double kRad = M_PI / 180.0;

// Blends two pixels with weight w / 256 of b, two channels at a time.
inline std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t w)
{
    const std::uint32_t rb = ((a & 0x00FF00FFu) * (256 - w) + (b & 0x00FF00FFu) * w) >> 8;
    const std::uint32_t g = ((a & 0x0000FF00u) * (256 - w) + (b & 0x0000FF00u) * w) >> 8;
    return (rb & 0x00FF00FFu) | (g & 0x0000FF00u) | 0xFF000000u;
}
} // namespace

PanoramaRenderer::PanoramaRenderer(int threads)
{
    pool_.setMaxThreadCount(threads > 0 ? threads : std::clamp(QThread::idealThreadCount(), 1, 4));
    pool_.setExpiryTimeout(-1);
}

PanoramaRenderer::~PanoramaRenderer() { pool_.waitForDone(); }

void PanoramaRenderer::setSource(const QImage& equirectangular, double centreHeading)
{
    source_ = equirectangular.isNull() ? QImage() : equirectangular.convertToFormat(QImage::Format_RGB32);
    centreHeading_ = std::isfinite(centreHeading) ? centreHeading : 0.0;
}

template <class F>
void PanoramaRenderer::inBands(int rows, F&& band)
{
    const int workers = std::max(1, pool_.maxThreadCount());
    const int bandCount = std::min(rows, workers * 4);
    std::vector<std::pair<int, int>> bands;
    for (int i = 0; i < bandCount; ++i)
        bands.emplace_back(rows * i / bandCount, rows * (i + 1) / bandCount);
    if (workers == 1) {
        for (const auto& b : bands)
            band(b.first, b.second);
        return;
    }
    QtConcurrent::blockingMap(&pool_, bands, [&](const std::pair<int, int>& b) { band(b.first, b.second); });
}

void PanoramaRenderer::buildLookup(const PanoramaCamera& camera, QSize pixels, double dpr)
{
    const int pw = pixels.width(), ph = pixels.height();
    lookupU_.assign(static_cast<std::size_t>(pw) * static_cast<std::size_t>(ph), 0);
    lookupV_.assign(lookupU_.size(), 0);
    const double sw = source_.width(), sh = source_.height();
    const double f = camera.focalLength(pw / dpr) * dpr;  // in pixels
    const double cp = camera.pitch * kRad;
    const double sp = std::sin(cp), cpc = std::cos(cp);
    inBands(ph, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const double yc = (ph / 2.0 - (y + 0.5)) / f;
            std::int32_t* us = lookupU_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pw);
            std::int32_t* vs = lookupV_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pw);
            for (int x = 0; x < pw; ++x) {
                const double xc = ((x + 0.5) - pw / 2.0) / f;
                // Camera at heading 0: right (1,0,0), forward (0,cos p,sin p), up (0,-sin p,cos p).
                const double dx = xc;
                const double dy = cpc - yc * sp;
                const double dz = sp + yc * cpc;
                const double heading = std::atan2(dx, dy) / kRad;             // -180 .. 180
                const double pitch = std::atan2(dz, std::hypot(dx, dy)) / kRad;  // -90 .. 90
                us[x] = static_cast<std::int32_t>(std::lround(heading / 360.0 * sw * 256.0));
                const double v = std::clamp((90.0 - pitch) / 180.0 * sh - 0.5, 0.0, sh - 1.0);
                vs[x] = static_cast<std::int32_t>(std::lround(v * 256.0));
            }
        }
    });
    lookupPixels_ = pixels;
    lookupDpr_ = dpr;
    lookupPitch_ = camera.pitch;
    lookupFieldOfView_ = camera.fieldOfView;
    lookupSourceSize_ = source_.size();
    ++lookupBuilds_;
}

const QImage& PanoramaRenderer::render(const PanoramaCamera& cameraIn, QSize logicalSize, double dpr)
{
    const PanoramaCamera camera = cameraIn.normalized();
    if (!(dpr > 0) || !std::isfinite(dpr))
        dpr = 1;
    const QSize pixels(std::max(1, static_cast<int>(std::lround(logicalSize.width() * dpr))),
                       std::max(1, static_cast<int>(std::lround(logicalSize.height() * dpr))));
    if (frame_.size() != pixels || frame_.devicePixelRatio() != dpr) {
        frame_ = QImage(pixels, QImage::Format_RGB32);
        frame_.setDevicePixelRatio(dpr);
    }
    if (source_.isNull()) {
        frame_.fill(Qt::black);
        return frame_;
    }
    if (pixels != lookupPixels_ || dpr != lookupDpr_ || camera.pitch != lookupPitch_ ||
        camera.fieldOfView != lookupFieldOfView_ || source_.size() != lookupSourceSize_)
        buildLookup(camera, pixels, dpr);

    const int sw = source_.width(), sh = source_.height();
    const std::int64_t period = static_cast<std::int64_t>(sw) * 256;
    // Column of the camera's heading: the centre column faces centreHeading_.
    double t = (camera.heading - centreHeading_) / 360.0 + 0.5;
    t -= std::floor(t);
    const std::int64_t shift = static_cast<std::int64_t>(std::llround(t * static_cast<double>(period))) - 128;
    const auto* src = reinterpret_cast<const std::uint32_t*>(source_.constBits());
    const std::size_t stride = static_cast<std::size_t>(source_.bytesPerLine() / 4);
    const int pw = pixels.width();
    const std::size_t outStride = static_cast<std::size_t>(frame_.bytesPerLine() / 4);
    auto* out = reinterpret_cast<std::uint32_t*>(frame_.bits());
    inBands(pixels.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const std::int32_t* us = lookupU_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pw);
            const std::int32_t* vs = lookupV_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pw);
            std::uint32_t* row = out + static_cast<std::size_t>(y) * outStride;
            for (int x = 0; x < pw; ++x) {
                std::int64_t u = us[x] + shift;
                u %= period;
                if (u < 0)
                    u += period;
                const int x0 = static_cast<int>(u >> 8);
                const auto fx = static_cast<std::uint32_t>(u & 255);
                const int x1 = x0 + 1 == sw ? 0 : x0 + 1;
                const int v = vs[x];
                const int r0 = v >> 8;
                const auto fy = static_cast<std::uint32_t>(v & 255);
                const int r1 = r0 + 1 < sh ? r0 + 1 : r0;
                const std::uint32_t* a = src + static_cast<std::size_t>(r0) * stride;
                const std::uint32_t* b = src + static_cast<std::size_t>(r1) * stride;
                row[x] = mix(mix(a[x0], a[x1], fx), mix(b[x0], b[x1], fx), fy);
            }
        }
    });
    return frame_;
}

} // namespace tarvo
