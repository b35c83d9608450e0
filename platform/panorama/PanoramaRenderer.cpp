#include "platform/panorama/PanoramaRenderer.h"
#include "platform/core/Angles.h"

#include <QSemaphore>
#include <atomic>
#include <algorithm>
#include <cmath>
#include <memory>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace tarvo {

namespace {

// Along an output row the source row it reads changes every few dozen pixels, too often for the
// processor to see a stream, and a 4096 x 2048 photo is far larger than its caches: without help
// most fetches wait for memory. The vector pass asks for the pixels of the row this many rows
// below while it draws a row (the rows between read nearly the same source rows).
constexpr int kPrefetchRows = 8;

// Bilinear blend of four pixels with weights wx, wy in 1/64 (0 .. 63), channel by channel: first
// along each row (a sum of at most 255 x 64), then between the rows, rounded as the vector pass
// rounds (its multiply-high-and-round step), so both passes draw the same frame to the bit.
inline std::uint32_t blend(std::uint32_t p00, std::uint32_t p01, std::uint32_t p10, std::uint32_t p11, int wx, int wy) {
    std::uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int top =
            static_cast<int>((p00 >> shift) & 0xFF) * (64 - wx) + static_cast<int>((p01 >> shift) & 0xFF) * wx;
        const int bottom =
            static_cast<int>((p10 >> shift) & 0xFF) * (64 - wx) + static_cast<int>((p11 >> shift) & 0xFF) * wx;
        const int mixed = top + (((bottom - top) * (wy << 9) + 0x4000) >> 15);
        out |= static_cast<std::uint32_t>((mixed + 32) >> 6) << shift;
    }
    return out;
}

// What one pass needs: the padded source, the output and the numbers that unpack lookup entries
// for the camera's heading.
struct Pass {
    const std::uint32_t* src;
    std::uint32_t* out;
    std::size_t stride;    // of the padded source, in pixels
    std::size_t outStride; // in pixels
    int width;             // output pixels per row
    int rowBits;
    int fractionBits;
    std::int32_t shift;
    std::int32_t period;
};

// A lookup fraction (fractionBits bits) as a blend weight in 1/64.
inline int weightOf(std::uint32_t fraction, int fractionBits) {
    return static_cast<int>(fractionBits <= 6 ? fraction << (6 - fractionBits) : fraction >> (fractionBits - 6));
}

// A lookup entry's source column for the camera's heading (0 .. period - 1) and its source row,
// both in 1/2^fractionBits of a pixel.
inline std::uint32_t columnOf(const Pass& p, std::uint32_t packed) {
    std::int32_t u = static_cast<std::int32_t>(packed >> p.rowBits) + p.shift;
    if (u < 0)
        u += p.period;
    else if (u >= p.period)
        u -= p.period;
    return static_cast<std::uint32_t>(u);
}

inline std::uint32_t rowOf(const Pass& p, std::uint32_t packed) { return packed & ((1u << p.rowBits) - 1); }

// The top-left source pixel of a lookup entry's four.
inline const std::uint32_t* sourceAt(const Pass& p, std::uint32_t packed) {
    return p.src + static_cast<std::size_t>(rowOf(p, packed) >> p.fractionBits) * p.stride +
           static_cast<std::size_t>(columnOf(p, packed) >> p.fractionBits);
}

inline std::uint32_t pixelAt(const Pass& p, std::uint32_t packed) {
    const std::uint32_t fractionMask = (1u << p.fractionBits) - 1;
    const std::uint32_t* a = sourceAt(p, packed);
    return blend(a[0], a[1], a[p.stride], a[p.stride + 1], weightOf(columnOf(p, packed) & fractionMask, p.fractionBits),
                 weightOf(rowOf(p, packed) & fractionMask, p.fractionBits));
}

// One output row from its lookup entries.
void passRow(const Pass& p, const std::uint32_t* lookup, std::uint32_t* row) {
    for (int x = 0; x < p.width; ++x)
        row[x] = pixelAt(p, lookup[x]);
}

#if defined(__x86_64__) && defined(__GNUC__)
// Four pixels of the vector pass: `index` the top-left source pixel of each, `wx` the bytes
// (64 - wx, wx) of its weight along the row and `wy` its weight between the rows x 512. Each
// gather fetches a pixel and its right-hand neighbour together (64 bits).
__attribute__((target("avx2"), always_inline)) inline __m256i fourPixels(const long long* base, const long long* below,
                                                                         __m128i index, __m128i wx, __m128i wy) {
    // a pair b0 g0 r0 a0 b1 g1 r1 a1 as b0 b1 g0 g1 r0 r1 a0 a1, for the multiply-add
    const __m256i interleave = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2, 6,
                                                3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    // the low 16 bits of each 64-bit lane repeated across it
    const __m256i spread = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 8, 9, 8, 9, 8, 9, 8, 9, 0, 1, 0, 1, 0, 1, 0, 1, 8,
                                            9, 8, 9, 8, 9, 8, 9);
    const __m256i top = _mm256_shuffle_epi8(_mm256_i32gather_epi64(base, index, 4), interleave);
    const __m256i bottom = _mm256_shuffle_epi8(_mm256_i32gather_epi64(below, index, 4), interleave);
    const __m256i along = _mm256_shuffle_epi8(_mm256_cvtepu32_epi64(wx), spread);
    const __m256i h0 = _mm256_maddubs_epi16(top, along);
    const __m256i h1 = _mm256_maddubs_epi16(bottom, along);
    const __m256i between = _mm256_shuffle_epi8(_mm256_cvtepu32_epi64(wy), spread);
    const __m256i mixed = _mm256_add_epi16(h0, _mm256_mulhrs_epi16(_mm256_sub_epi16(h1, h0), between));
    return _mm256_srli_epi16(_mm256_add_epi16(mixed, _mm256_set1_epi16(32)), 6);
}

// The same row eight pixels at a time, on processors that have AVX2: four gathers of four pixel
// pairs, blended in 16 bits (multiply-add along the row, multiply-high-and-round between rows).
// `ahead`: the lookup entries of the row kPrefetchRows below (null: none).
__attribute__((target("avx2"))) void passRowAvx2(const Pass& p, const std::uint32_t* lookup, const std::uint32_t* ahead,
                                                 std::uint32_t* row) {
    const __m256i shift = _mm256_set1_epi32(p.shift);
    const __m256i period = _mm256_set1_epi32(p.period);
    const __m256i lastColumn = _mm256_set1_epi32(p.period - 1);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i rowMask = _mm256_set1_epi32(static_cast<int>((1u << p.rowBits) - 1));
    const __m256i fractionMask = _mm256_set1_epi32(static_cast<int>((1u << p.fractionBits) - 1));
    const __m256i stride = _mm256_set1_epi32(static_cast<int>(p.stride));
    const __m256i full = _mm256_set1_epi32(64);
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i rowBits = _mm_cvtsi32_si128(p.rowBits);
    const __m128i fractionBits = _mm_cvtsi32_si128(p.fractionBits);
    const bool fine = p.fractionBits > 6;
    const __m128i weightShift = _mm_cvtsi32_si128(fine ? p.fractionBits - 6 : 6 - p.fractionBits);
    const auto* base = reinterpret_cast<const long long*>(p.src);
    const auto* below = reinterpret_cast<const long long*>(p.src + p.stride);
    {
        int x = 0;
        for (; x + 8 <= p.width; x += 8) {
            if (ahead) {
                const std::uint32_t* at = sourceAt(p, ahead[x]);
                _mm_prefetch(reinterpret_cast<const char*>(at), _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char*>(at + p.stride), _MM_HINT_T0);
            }
            const __m256i packed = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lookup + x));
            __m256i u = _mm256_add_epi32(_mm256_srl_epi32(packed, rowBits), shift);
            u = _mm256_add_epi32(u, _mm256_and_si256(_mm256_cmpgt_epi32(zero, u), period));
            u = _mm256_sub_epi32(u, _mm256_and_si256(_mm256_cmpgt_epi32(u, lastColumn), period));
            const __m256i v = _mm256_and_si256(packed, rowMask);
            const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srl_epi32(v, fractionBits), stride),
                                                   _mm256_srl_epi32(u, fractionBits));
            __m256i wx = _mm256_and_si256(u, fractionMask);
            __m256i wy = _mm256_and_si256(v, fractionMask);
            wx = fine ? _mm256_srl_epi32(wx, weightShift) : _mm256_sll_epi32(wx, weightShift);
            wy = fine ? _mm256_srl_epi32(wy, weightShift) : _mm256_sll_epi32(wy, weightShift);
            // bytes (64 - wx, wx) for the multiply-add; wy x 512 for the multiply-high-and-round
            wx = _mm256_or_si256(_mm256_sub_epi32(full, wx), _mm256_slli_epi32(wx, 8));
            wy = _mm256_slli_epi32(wy, 9);
            const __m256i first = fourPixels(base, below, _mm256_castsi256_si128(index), _mm256_castsi256_si128(wx),
                                             _mm256_castsi256_si128(wy));
            const __m256i second = fourPixels(base, below, _mm256_extracti128_si256(index, 1),
                                              _mm256_extracti128_si256(wx, 1), _mm256_extracti128_si256(wy, 1));
            // packing works within 128-bit halves: pixels 0 1 4 5 2 3 6 7, put back in order
            const __m256i pixels = _mm256_permute4x64_epi64(_mm256_packus_epi16(first, second), 0xD8);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x), _mm256_or_si256(pixels, alpha));
        }
        for (; x < p.width; ++x)
            row[x] = pixelAt(p, lookup[x]);
    }
}

bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif
} // namespace

PanoramaRenderer::PanoramaRenderer(int threads) {
    workers_ = threads > 0 ? threads : std::clamp(QThread::idealThreadCount(), 1, 4);
    pool_.setMaxThreadCount(std::max(1, workers_ - 1));
    pool_.setExpiryTimeout(-1);
}

PanoramaRenderer::~PanoramaRenderer() { pool_.waitForDone(); }

namespace {
// Fills the extra column and row of a padded picture from the picture's first column and last row.
void fillPadding(QImage& padded) {
    const int w = padded.width() - 1, h = padded.height() - 1;
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(padded.scanLine(y));
        line[w] = line[0];
    }
    std::copy(padded.constScanLine(h - 1), padded.constScanLine(h - 1) + padded.bytesPerLine(), padded.scanLine(h));
}

// `picture` copied into a new padded picture (null when there is no memory for it).
QImage paddedCopy(const QImage& picture) {
    const int w = picture.width(), h = picture.height();
    QImage padded(w + 1, h + 1, QImage::Format_RGB32);
    if (padded.isNull())
        return padded;
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y));
        std::copy(line, line + w, reinterpret_cast<std::uint32_t*>(padded.scanLine(y)));
    }
    fillPadding(padded);
    return padded;
}

bool isOpaque32(const QImage& image) {
    return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32;
}
} // namespace

void PanoramaRenderer::setSource(QImage equirectangular, double centreHeading) {
    if (!equirectangular.isNull() && !isOpaque32(equirectangular))
        equirectangular = std::move(equirectangular).convertToFormat(QImage::Format_RGB32);
    setPaddedSource(equirectangular.isNull() ? QImage() : paddedCopy(equirectangular), centreHeading);
}

void PanoramaRenderer::setPaddedSource(QImage padded, double centreHeading) {
    const bool usable = padded.width() > 1 && padded.height() > 1 && padded.format() == QImage::Format_RGB32;
    padded_ = usable ? std::move(padded) : QImage();
    sourceSize_ = usable ? QSize(padded_.width() - 1, padded_.height() - 1) : QSize();
    centreHeading_ = std::isfinite(centreHeading) ? centreHeading : 0.0;
}

void PanoramaRenderer::clear() {
    setPaddedSource(QImage(), centreHeading_);
    frame_ = QImage();
    std::vector<double>().swap(gridColumns_);
    std::vector<double>().swap(gridRows_);
    std::vector<std::uint32_t>().swap(nodeColumns_);
    std::vector<std::uint32_t>().swap(nodeRows_);
    std::vector<std::vector<ExactCell>>().swap(exactCells_);
    lookupPixels_ = QSize();
}

QImage PanoramaRenderer::readPadded(QImageReader& reader) {
    QSize size = reader.scaledSize().isValid() ? reader.scaledSize() : reader.size();
    if (size.isValid() && !size.isEmpty()) {
        QImage padded(size.width() + 1, size.height() + 1, QImage::Format_RGB32);
        if (!padded.isNull()) {
            // a picture of the right size and format over the padded buffer: a reader that decodes
            // into the picture it is given writes straight into the buffer
            QImage inside(padded.bits(), size.width(), size.height(), padded.bytesPerLine(), QImage::Format_RGB32);
            if (!reader.read(&inside))
                return QImage();
            if (inside.constBits() == padded.constBits() && inside.size() == size) {
                inside = QImage();
                fillPadding(padded);
                return padded;
            }
            // the reader made a picture of its own (another format or size)
            padded = QImage();
            if (!isOpaque32(inside))
                inside = std::move(inside).convertToFormat(QImage::Format_RGB32);
            return paddedCopy(inside);
        }
    }
    QImage picture = reader.read();
    if (picture.isNull())
        return picture;
    if (!isOpaque32(picture))
        picture = std::move(picture).convertToFormat(QImage::Format_RGB32);
    return paddedCopy(picture);
}

template <class F> void PanoramaRenderer::inBands(int rows, F&& band) {
    // The calling thread works too; bands are handed out one at a time, so a worker that starts
    // late simply takes fewer, and one that starts after every band is taken is not waited for
    // (on a busy machine a worker can wait a while for a processor). What a worker shares with
    // the call lives on the heap, as such a worker may look at it after the call returned; it
    // never touches `band` then.
    if (workers_ <= 1 || rows < 2) {
        band(0, rows);
        return;
    }
    struct Shared {
        std::atomic<int> next{0};
        QSemaphore finished; // one per band a worker has done
    };
    const int bandCount = std::min(rows, workers_ * 6);
    const auto shared = std::make_shared<Shared>();
    auto* work = &band;
    for (int w = 1; w < workers_; ++w)
        pool_.start([shared, work, rows, bandCount] {
            for (int i = shared->next.fetch_add(1); i < bandCount; i = shared->next.fetch_add(1)) {
                (*work)(rows * i / bandCount, rows * (i + 1) / bandCount);
                shared->finished.release();
            }
        });
    int mine = 0;
    for (int i = shared->next.fetch_add(1); i < bandCount; i = shared->next.fetch_add(1), ++mine)
        band(rows * i / bandCount, rows * (i + 1) / bandCount);
    shared->finished.acquire(bandCount - mine);
}

namespace {
// atan2 to within about 1e-5 radians (a hundredth of a source pixel), several times quicker than
// the library's: a minimax polynomial for atan on [0, 1] and the octant folded around it.
constexpr double kAtan[6] = {-0.01172120, 0.05265332, 0.11643287, 0.19354346, 0.33262347, 0.99997726};

inline double quickAtan2(double y, double x) {
    const double ax = std::fabs(x), ay = std::fabs(y);
    const double mx = std::max(ax, ay);
    if (mx == 0)
        return 0;
    const double a = std::min(ax, ay) / mx;
    const double s = a * a;
    double r = ((((kAtan[0] * s + kAtan[1]) * s - kAtan[2]) * s + kAtan[3]) * s - kAtan[4]) * s * a + kAtan[5] * a;
    if (ay > ax)
        r = M_PI / 2 - r;
    if (x < 0)
        r = M_PI - r;
    return y < 0 ? -r : r;
}

int bitsFor(int n) {
    int bits = 0;
    while ((1 << bits) < n)
        ++bits;
    return bits;
}

// Where an output pixel's centre looks in the source, for a camera at heading 0.
struct LookupGeometry {
    double invF;   // 1 / focal length in output pixels
    double sp, cp; // sine and cosine of the pitch
    double halfWidth, halfHeight;
    double sw; // source width
    double maxRow;
    // column = heading (radians) x columnScale + columnOffset; row = rowOffset - pitch x rowScale
    double columnScale, columnOffset, rowScale, rowOffset;

    LookupGeometry(double f, double pitch, QSize pixels, QSize source)
        : invF(1.0 / f), sp(std::sin(pitch)), cp(std::cos(pitch)), halfWidth(pixels.width() / 2.0),
          halfHeight(pixels.height() / 2.0), sw(source.width()), maxRow(source.height() - 1.0),
          columnScale(source.width() / (2 * M_PI)), columnOffset(source.width() / 2.0),
          rowScale(source.height() / M_PI), rowOffset(source.height() / 2.0 - 0.5) {}

    void at(double x, double y, double& column, double& row) const {
        const double xc = (x + 0.5 - halfWidth) * invF;
        const double yc = (halfHeight - (y + 0.5)) * invF;
        // Camera at heading 0: right (1,0,0), forward (0,cos p,sin p), up (0,-sin p,cos p).
        const double dx = xc;
        const double dy = cp - yc * sp;
        const double dz = sp + yc * cp;
        const double heading = quickAtan2(dx, dy);                         // -pi .. pi
        const double pitch = quickAtan2(dz, std::sqrt(dx * dx + dy * dy)); // -pi/2 .. pi/2
        column = std::clamp(heading * columnScale + columnOffset, 0.0, sw);
        row = std::clamp(rowOffset - pitch * rowScale, 0.0, maxRow);
    }
};

#if defined(__x86_64__) && defined(__GNUC__)
// quickAtan2 four at a time, step for step the same arithmetic.
__attribute__((target("avx2"))) inline __m256d quickAtan2Avx2(__m256d y, __m256d x) {
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m256d zero = _mm256_setzero_pd();
    const __m256d ax = _mm256_andnot_pd(sign, x), ay = _mm256_andnot_pd(sign, y);
    const __m256d mx = _mm256_max_pd(ax, ay);
    const __m256d a = _mm256_div_pd(_mm256_min_pd(ax, ay), mx);
    const __m256d s = _mm256_mul_pd(a, a);
    __m256d r = _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(kAtan[0]), s), _mm256_set1_pd(kAtan[1]));
    r = _mm256_sub_pd(_mm256_mul_pd(r, s), _mm256_set1_pd(kAtan[2]));
    r = _mm256_add_pd(_mm256_mul_pd(r, s), _mm256_set1_pd(kAtan[3]));
    r = _mm256_sub_pd(_mm256_mul_pd(r, s), _mm256_set1_pd(kAtan[4]));
    r = _mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(r, s), a), _mm256_mul_pd(_mm256_set1_pd(kAtan[5]), a));
    r = _mm256_blendv_pd(r, _mm256_sub_pd(_mm256_set1_pd(M_PI / 2), r), _mm256_cmp_pd(ay, ax, _CMP_GT_OQ));
    r = _mm256_blendv_pd(r, _mm256_sub_pd(_mm256_set1_pd(M_PI), r), _mm256_cmp_pd(x, zero, _CMP_LT_OQ));
    r = _mm256_blendv_pd(r, _mm256_sub_pd(zero, r), _mm256_cmp_pd(y, zero, _CMP_LT_OQ));
    return _mm256_blendv_pd(r, zero, _mm256_cmp_pd(mx, zero, _CMP_EQ_OQ));
}

// LookupGeometry::at for the points x0, x0 + step ... (n of them) of output row y, four at a time.
__attribute__((target("avx2"))) void geometryRowAvx2(const LookupGeometry& g, double y, double x0, double step, int n,
                                                     double* columns, double* rows) {
    const double yc = (g.halfHeight - (y + 0.5)) * g.invF;
    const __m256d dy = _mm256_set1_pd(g.cp - yc * g.sp);
    const __m256d dz = _mm256_set1_pd(g.sp + yc * g.cp);
    const __m256d dy2 = _mm256_mul_pd(dy, dy);
    const __m256d zero = _mm256_setzero_pd();
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256d index = _mm256_setr_pd(i, i + 1, i + 2, i + 3);
        const __m256d x = _mm256_add_pd(_mm256_set1_pd(x0), _mm256_mul_pd(index, _mm256_set1_pd(step)));
        const __m256d dx = _mm256_mul_pd(
            _mm256_sub_pd(_mm256_add_pd(x, _mm256_set1_pd(0.5)), _mm256_set1_pd(g.halfWidth)), _mm256_set1_pd(g.invF));
        const __m256d heading = quickAtan2Avx2(dx, dy);
        const __m256d pitch = quickAtan2Avx2(dz, _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), dy2)));
        const __m256d column =
            _mm256_add_pd(_mm256_mul_pd(heading, _mm256_set1_pd(g.columnScale)), _mm256_set1_pd(g.columnOffset));
        const __m256d row =
            _mm256_sub_pd(_mm256_set1_pd(g.rowOffset), _mm256_mul_pd(pitch, _mm256_set1_pd(g.rowScale)));
        _mm256_storeu_pd(columns + i, _mm256_min_pd(_mm256_max_pd(column, zero), _mm256_set1_pd(g.sw)));
        _mm256_storeu_pd(rows + i, _mm256_min_pd(_mm256_max_pd(row, zero), _mm256_set1_pd(g.maxRow)));
    }
    for (; i < n; ++i)
        g.at(x0 + i * step, y, columns[i], rows[i]);
}

#endif

// LookupGeometry::at for the points x0, x0 + step ... (n of them) of output row y.
void geometryRow(bool vector, const LookupGeometry& g, double y, double x0, double step, int n, double* columns,
                 double* rows) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (vector) {
        geometryRowAvx2(g, y, x0, step, n, columns, rows);
        return;
    }
#else
    (void)vector;
#endif
    for (int i = 0; i < n; ++i)
        g.at(x0 + i * step, y, columns[i], rows[i]);
}

// The lookup is worked out exactly on a grid of every kCell-th pixel and filled in between by
// bilinear interpolation, a row at a time as the pass draws it (rows of entries are never kept
// for the whole view). A cell where that would be off at its centre by more than kCellTolerance
// of an output pixel (measured in the source pixels one output pixel spans there) is worked out
// pixel by pixel instead: cells across the photo's seam, where the column jumps, and those right
// at a pole, where the mapping bends sharply. Grid rows and cell centres go four at a time where
// the processor has AVX2 (the same arithmetic, no fused steps).
constexpr int kCell = 4;
constexpr double kCellTolerance = 0.2;

// The grid's nodes are kept in fixed point with kNodeBits more bits than the entries have (fewer
// where the numbers would not fit in 32 bits); a row's entries are (4 - dx)(4 - dy), ... weighted
// sums of four nodes, i.e. sixteen times an entry, rounded.
constexpr int kNodeBits = 4;

struct RowNodes {
    const std::uint32_t* above; // columns or rows of the node row above the output row
    const std::uint32_t* below;
};

// The row's nodes interpolated to output row dy (0 .. kCell - 1) of their cell row: edges[i]
// is four times the value at node column i.
inline void edgesOf(RowNodes nodes, int dy, int count, std::uint32_t* edges) {
    const auto a = static_cast<std::uint32_t>(kCell - dy), b = static_cast<std::uint32_t>(dy);
    for (int i = 0; i < count; ++i)
        edges[i] = nodes.above[i] * a + nodes.below[i] * b;
}

// Entry x of a row from its edges (unsigned arithmetic: wraps, never overflows).
inline std::uint32_t entryOf(const std::uint32_t* columnEdges, const std::uint32_t* rowEdges, int x, int rowBits,
                             int dropBits) {
    const int i = x / kCell;
    const auto dx = static_cast<std::uint32_t>(x % kCell);
    const std::uint32_t half = 1u << (dropBits - 1);
    const std::uint32_t u = (columnEdges[i] * kCell + (columnEdges[i + 1] - columnEdges[i]) * dx + half) >> dropBits;
    const std::uint32_t v = (rowEdges[i] * kCell + (rowEdges[i + 1] - rowEdges[i]) * dx + half) >> dropBits;
    return (u << rowBits) | v;
}

#if defined(__x86_64__) && defined(__GNUC__)
// Eight columns or rows of entries (two cells) from the edges of node columns i .. i + 2.
__attribute__((target("avx2"), always_inline)) inline __m256i alongAvx2(const std::uint32_t* edges, int i, __m256i half,
                                                                        __m128i drop) {
    const __m256i left = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1);
    const __m256i right = _mm256_setr_epi32(1, 1, 1, 1, 2, 2, 2, 2);
    const __m256i dx = _mm256_setr_epi32(0, 1, 2, 3, 0, 1, 2, 3);
    const __m256i window = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(edges + i));
    const __m256i a = _mm256_permutevar8x32_epi32(window, left);
    const __m256i b = _mm256_permutevar8x32_epi32(window, right);
    const __m256i sum = _mm256_add_epi32(_mm256_slli_epi32(a, 2), _mm256_mullo_epi32(_mm256_sub_epi32(b, a), dx));
    return _mm256_srl_epi32(_mm256_add_epi32(sum, half), drop);
}

// A row's entries eight at a time; the edges need seven readable values past the last used.
__attribute__((target("avx2"))) void entriesAvx2(const std::uint32_t* columnEdges, const std::uint32_t* rowEdges,
                                                 int width, int rowBits, int dropBits, std::uint32_t* out) {
    const __m256i half = _mm256_set1_epi32(static_cast<int>(1u << (dropBits - 1)));
    const __m128i drop = _mm_cvtsi32_si128(dropBits);
    const __m128i shift = _mm_cvtsi32_si128(rowBits);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const int i = x / kCell;
        const __m256i u = alongAvx2(columnEdges, i, half, drop);
        const __m256i v = alongAvx2(rowEdges, i, half, drop);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_or_si256(_mm256_sll_epi32(u, shift), v));
    }
    for (; x < width; ++x)
        out[x] = entryOf(columnEdges, rowEdges, x, rowBits, dropBits);
}
#endif
} // namespace

void PanoramaRenderer::buildLookup(const PanoramaCamera& camera, QSize pixels, double dpr) {
    const int pw = pixels.width(), ph = pixels.height();
    const double sw = sourceSize_.width();
    // Column (0 .. W, one more for the seam) and row share 32 bits; what is left is the fraction.
    const int columnBits = bitsFor(sourceSize_.width() + 1);
    const int wholeRowBits = bitsFor(sourceSize_.height());
    fractionBits_ = std::clamp((32 - columnBits - wholeRowBits) / 2, 0, 8);
    rowBits_ = wholeRowBits + fractionBits_;
    // a node times sixteen must stay within 32 bits
    nodeBits_ = std::clamp(27 - std::max(columnBits, wholeRowBits) - fractionBits_, 0, kNodeBits);
    const double scale = static_cast<double>(1 << fractionBits_);
    const double nodeScale = static_cast<double>(1 << (fractionBits_ + nodeBits_));
    const LookupGeometry g(camera.focalLength(pw / dpr) * dpr, camera.pitch * kRadiansPerDegree, pixels, sourceSize_);
    const int rowBits = rowBits_;
    auto pack = [&](double column, double row) {
        const auto u = static_cast<std::uint32_t>(column * scale + 0.5); // both are positive
        const auto v = static_cast<std::uint32_t>(row * scale + 0.5);
        return (u << rowBits) | v;
    };
#if defined(__x86_64__) && defined(__GNUC__)
    const bool vector = hasAvx2() && useVectorPass_;
#else
    const bool vector = false;
#endif

    // The grid: node (i, j) is pixel (i * kCell, j * kCell); the last nodes may lie past the edge.
    const int gw = (pw - 1) / kCell + 2, gh = (ph - 1) / kCell + 2;
    const auto gws = static_cast<std::size_t>(gw);
    gridWidth_ = gw;
    gridColumns_.resize(gws * static_cast<std::size_t>(gh));
    gridRows_.resize(gridColumns_.size());
    nodeColumns_.resize(gridColumns_.size());
    nodeRows_.resize(gridColumns_.size());
    inBands(gh, [&](int j0, int j1) {
        for (int j = j0; j < j1; ++j) {
            const std::size_t n = static_cast<std::size_t>(j) * gws;
            geometryRow(vector, g, j * kCell, 0, kCell, gw, gridColumns_.data() + n, gridRows_.data() + n);
            for (std::size_t k = n; k < n + gws; ++k) {
                nodeColumns_[k] = static_cast<std::uint32_t>(gridColumns_[k] * nodeScale + 0.5);
                nodeRows_[k] = static_cast<std::uint32_t>(gridRows_[k] * nodeScale + 0.5);
            }
        }
    });

    exactCells_.assign(static_cast<std::size_t>(gh - 1), {});
    inBands(gh - 1, [&](int j0, int j1) {
        std::vector<double> centreColumns(gws), centreRows(gws);
        for (int j = j0; j < j1; ++j) {
            const int y0 = j * kCell, y1 = std::min(ph, y0 + kCell);
            geometryRow(vector, g, y0 + kCell / 2.0, kCell / 2.0, kCell, gw - 1, centreColumns.data(),
                        centreRows.data());
            for (int i = 0; i + 1 < gw; ++i) {
                const std::size_t n = static_cast<std::size_t>(j) * gws + static_cast<std::size_t>(i);
                const double u00 = gridColumns_[n], u10 = gridColumns_[n + 1];
                const double u01 = gridColumns_[n + gws], u11 = gridColumns_[n + gws + 1];
                const double v00 = gridRows_[n], v10 = gridRows_[n + 1];
                const double v01 = gridRows_[n + gws], v11 = gridRows_[n + gws + 1];
                bool smooth = std::max({u00, u10, u01, u11}) - std::min({u00, u10, u01, u11}) < sw / 2;
                if (smooth) {
                    const double uc = centreColumns[static_cast<std::size_t>(i)];
                    const double vc = centreRows[static_cast<std::size_t>(i)];
                    // source pixels per output pixel across the cell, at least one
                    const double spanU = std::max({1.0, std::fabs(u10 - u00) / kCell, std::fabs(u01 - u00) / kCell});
                    const double spanV = std::max({1.0, std::fabs(v10 - v00) / kCell, std::fabs(v01 - v00) / kCell});
                    smooth = std::fabs((u00 + u10 + u01 + u11) / 4 - uc) <= kCellTolerance * spanU &&
                             std::fabs((v00 + v10 + v01 + v11) / 4 - vc) <= kCellTolerance * spanV;
                }
                if (smooth)
                    continue;
                ExactCell cell{i * kCell, {}};
                for (int y = y0; y < y1; ++y)
                    for (int x = cell.x; x < std::min(pw, cell.x + kCell); ++x) {
                        double column = 0, row = 0;
                        g.at(x, y, column, row);
                        cell.entries[static_cast<std::size_t>((y - y0) * kCell + (x - cell.x))] = pack(column, row);
                    }
                exactCells_[static_cast<std::size_t>(j)].push_back(cell);
            }
        }
    });
    lookupPixels_ = pixels;
    lookupDpr_ = dpr;
    lookupPitch_ = camera.pitch;
    lookupFieldOfView_ = camera.fieldOfView;
    lookupSourceSize_ = sourceSize_;
    ++lookupBuilds_;
}

void PanoramaRenderer::lookupRow(int y, std::uint32_t* edges, std::uint32_t* out, bool vector) const {
    const int j = y / kCell, dy = y % kCell;
    const auto gws = static_cast<std::size_t>(gridWidth_);
    const std::size_t above = static_cast<std::size_t>(j) * gws, below = above + gws;
    // column edges, then row edges, each with room for the vector's reads past the end
    std::uint32_t* columnEdges = edges;
    std::uint32_t* rowEdges = edges + gws + 8;
    edgesOf({nodeColumns_.data() + above, nodeColumns_.data() + below}, dy, gridWidth_, columnEdges);
    edgesOf({nodeRows_.data() + above, nodeRows_.data() + below}, dy, gridWidth_, rowEdges);
    const int width = lookupPixels_.width();
    const int dropBits = nodeBits_ + 4;
#if defined(__x86_64__) && defined(__GNUC__)
    if (vector)
        entriesAvx2(columnEdges, rowEdges, width, rowBits_, dropBits, out);
    else
#endif
        for (int x = 0; x < width; ++x)
            out[x] = entryOf(columnEdges, rowEdges, x, rowBits_, dropBits);
    (void)vector;
    for (const ExactCell& cell : exactCells_[static_cast<std::size_t>(j)]) {
        const std::uint32_t* entries = cell.entries.data() + static_cast<std::size_t>(dy * kCell);
        std::copy(entries, entries + std::min(kCell, width - cell.x), out + cell.x);
    }
}

const QImage& PanoramaRenderer::render(const PanoramaCamera& cameraIn, QSize logicalSize, double dpr) {
    const PanoramaCamera camera = cameraIn.normalized();
    if (!(dpr > 0) || !std::isfinite(dpr))
        dpr = 1;
    const QSize pixels(std::max(1, static_cast<int>(std::lround(logicalSize.width() * dpr))),
                       std::max(1, static_cast<int>(std::lround(logicalSize.height() * dpr))));
    if (frame_.size() != pixels || frame_.devicePixelRatio() != dpr) {
        frame_ = QImage(pixels, QImage::Format_RGB32);
        frame_.setDevicePixelRatio(dpr);
    }
    if (padded_.isNull()) {
        frame_.fill(Qt::black);
        return frame_;
    }
    if (pixels != lookupPixels_ || dpr != lookupDpr_ || camera.pitch != lookupPitch_ ||
        camera.fieldOfView != lookupFieldOfView_ || sourceSize_ != lookupSourceSize_)
        buildLookup(camera, pixels, dpr);

    Pass pass{};
    pass.src = reinterpret_cast<const std::uint32_t*>(padded_.constBits());
    pass.out = reinterpret_cast<std::uint32_t*>(frame_.bits());
    pass.stride = static_cast<std::size_t>(padded_.bytesPerLine() / 4);
    pass.outStride = static_cast<std::size_t>(frame_.bytesPerLine() / 4);
    pass.width = pixels.width();
    pass.rowBits = rowBits_;
    pass.fractionBits = fractionBits_;
    pass.period = sourceSize_.width() << fractionBits_;
    // Lookup columns are worked out for heading 0 plus half a turn; the camera's heading, measured
    // from the photo's centre column (which faces centreHeading_), moves them. Pixel centres sit
    // half a pixel into their column.
    double t = (camera.heading - centreHeading_) / 360.0;
    t -= std::floor(t);
    pass.shift =
        static_cast<std::int32_t>(std::lround(t * static_cast<double>(pass.period))) - (1 << fractionBits_) / 2;
#if defined(__x86_64__) && defined(__GNUC__)
    const bool vector = hasAvx2() && useVectorPass_;
#else
    const bool vector = false;
#endif
    const int ph = pixels.height();
    const auto width = static_cast<std::size_t>(pixels.width());
    inBands(ph, [&](int y0, int y1) {
        // The band's lookup rows, from its first row to kPrefetchRows below its last, kept in a
        // ring of kPrefetchRows + 1 rows: a row is worked out when the vector pass first looks
        // ahead at it.
        constexpr int ring = kPrefetchRows + 1;
        std::vector<std::uint32_t> rows(width * ring);
        std::vector<std::uint32_t> edges(2 * (static_cast<std::size_t>(gridWidth_) + 8));
        auto slot = [&](int y) { return rows.data() + static_cast<std::size_t>(y % ring) * width; };
        const int lookAhead = vector ? kPrefetchRows : 0;
        for (int y = y0; y < std::min(ph, y0 + lookAhead); ++y)
            lookupRow(y, edges.data(), slot(y), vector);
        for (int y = y0; y < y1; ++y) {
            std::uint32_t* out = pass.out + static_cast<std::size_t>(y) * pass.outStride;
            const int ahead = y + lookAhead;
            if (ahead < ph)
                lookupRow(ahead, edges.data(), slot(ahead), vector);
#if defined(__x86_64__) && defined(__GNUC__)
            if (vector) {
                passRowAvx2(pass, slot(y), ahead < ph ? slot(ahead) : nullptr, out);
                continue;
            }
#endif
            passRow(pass, slot(y), out);
        }
    });
    return frame_;
}

} // namespace tarvo
