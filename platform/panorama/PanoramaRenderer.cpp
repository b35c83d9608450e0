#include "platform/panorama/PanoramaRenderer.h"

#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <cmath>

namespace tarvo {

namespace {
constexpr double kRad = M_PI / 180.0;

// Bilinear blend of four pixels with weights fx, fy in 1/256, two channels at a time.
inline std::uint32_t blend(std::uint32_t p00, std::uint32_t p01, std::uint32_t p10, std::uint32_t p11, std::uint32_t fx,
                           std::uint32_t fy)
{
    const std::uint32_t w11 = (fx * fy) >> 8;
    const std::uint32_t w01 = fx - w11;
    const std::uint32_t w10 = fy - w11;
    const std::uint32_t w00 = 256 - fx - fy + w11;
    const std::uint32_t rb =
        ((p00 & 0x00FF00FFu) * w00 + (p01 & 0x00FF00FFu) * w01 + (p10 & 0x00FF00FFu) * w10 + (p11 & 0x00FF00FFu) * w11) >> 8;
    const std::uint32_t g =
        ((p00 & 0x0000FF00u) * w00 + (p01 & 0x0000FF00u) * w01 + (p10 & 0x0000FF00u) * w10 + (p11 & 0x0000FF00u) * w11) >> 8;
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

namespace {
int bitsFor(int n)
{
    int bits = 0;
    while ((1 << bits) < n)
        ++bits;
    return bits;
}
} // namespace

void PanoramaRenderer::buildLookup(const PanoramaCamera& camera, QSize pixels, double dpr)
{
    const int pw = pixels.width(), ph = pixels.height();
    lookup_.assign(static_cast<std::size_t>(pw) * static_cast<std::size_t>(ph), 0);
    const double sw = source_.width(), sh = source_.height();
    // Column (0 .. W, one more for the seam) and row share 32 bits; what is left is the fraction.
    const int columnBits = bitsFor(source_.width() + 1);
    const int wholeRowBits = bitsFor(source_.height());
    fractionBits_ = std::clamp((32 - columnBits - wholeRowBits) / 2, 0, 8);
    rowBits_ = wholeRowBits + fractionBits_;
    const double scale = static_cast<double>(1 << fractionBits_);
    const double f = camera.focalLength(pw / dpr) * dpr;  // in pixels
    const double cp = camera.pitch * kRad;
    const double sp = std::sin(cp), cpc = std::cos(cp);
    const double maxRow = sh - 1.0;
    inBands(ph, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const double yc = (ph / 2.0 - (y + 0.5)) / f;
            std::uint32_t* out = lookup_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pw);
            for (int x = 0; x < pw; ++x) {
                const double xc = ((x + 0.5) - pw / 2.0) / f;
                // Camera at heading 0: right (1,0,0), forward (0,cos p,sin p), up (0,-sin p,cos p).
                const double dx = xc;
                const double dy = cpc - yc * sp;
                const double dz = sp + yc * cpc;
                const double heading = std::atan2(dx, dy) / kRad;                  // -180 .. 180
                const double pitch = std::atan2(dz, std::hypot(dx, dy)) / kRad;  // -90 .. 90
                const double column = std::clamp((heading / 360.0 + 0.5) * sw, 0.0, sw);
                const double row = std::clamp((90.0 - pitch) / 180.0 * sh - 0.5, 0.0, maxRow);
                const auto u = static_cast<std::uint32_t>(std::lround(column * scale));
                const auto v = static_cast<std::uint32_t>(std::lround(row * scale));
                out[x] = (u << rowBits_) | v;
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
    const int fb = fractionBits_;
    const int rowBits = rowBits_;
    const std::uint32_t rowMask = (1u << rowBits) - 1;
    const std::uint32_t fractionMask = (1u << fb) - 1;
    const int weightShift = 8 - fb;
    const std::int32_t period = sw << fb;
    // Lookup columns are stored for heading 0 plus half a turn; the camera's heading, measured from
    // the photo's centre column (which faces centreHeading_), moves them. Pixel centres sit half a
    // pixel into their column.
    double t = (camera.heading - centreHeading_) / 360.0;
    t -= std::floor(t);
    const auto shift =
        static_cast<std::int32_t>(std::lround(t * static_cast<double>(period))) - (1 << fb) / 2;
    const auto* src = reinterpret_cast<const std::uint32_t*>(source_.constBits());
    const std::size_t stride = static_cast<std::size_t>(source_.bytesPerLine() / 4);
    const int pw = pixels.width();
    const std::size_t outStride = static_cast<std::size_t>(frame_.bytesPerLine() / 4);
    auto* out = reinterpret_cast<std::uint32_t*>(frame_.bits());
    inBands(pixels.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const std::uint32_t* lookup = lookup_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pw);
            std::uint32_t* row = out + static_cast<std::size_t>(y) * outStride;
            for (int x = 0; x < pw; ++x) {
                const std::uint32_t packed = lookup[x];
                std::int32_t u = static_cast<std::int32_t>(packed >> rowBits) + shift;
                if (u < 0)
                    u += period;
                else if (u >= period)
                    u -= period;
                if (u >= period)
                    u -= period;
                const int x0 = u >> fb;
                const std::uint32_t fx = (static_cast<std::uint32_t>(u) & fractionMask) << weightShift;
                const int x1 = x0 + 1 == sw ? 0 : x0 + 1;
                const std::uint32_t v = packed & rowMask;
                const int r0 = static_cast<int>(v >> fb);
                const std::uint32_t fy = (v & fractionMask) << weightShift;
                const int r1 = r0 + 1 < sh ? r0 + 1 : r0;
                const std::uint32_t* a = src + static_cast<std::size_t>(r0) * stride;
                const std::uint32_t* b = src + static_cast<std::size_t>(r1) * stride;
                row[x] = blend(a[x0], a[x1], b[x0], b[x1], fx, fy);
            }
        }
    });
    return frame_;
}

} // namespace tarvo
