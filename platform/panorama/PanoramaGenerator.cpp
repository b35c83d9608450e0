/*
 * Paints a synthetic equirectangular panorama (sky, ground, hills, five seeded buildings, optional
 * compass grid) and writes it as a JPEG without holding the whole picture. paintPanorama draws in
 * full-picture coordinates; writeJpegInStrips repeatedly fills one strip-sized image, has a
 * callback paint into it and feeds its rows to libjpeg, while JpegErrors and jpegErrorExit turn
 * libjpeg failures into a longjmp back to it. writeGeneratedPanorama joins the two through a
 * translated painter, adds location tags and renames a partial file into place;
 * writeSamplePanoramas does this for each entry of kSamplePanoramas.
 */
#include "platform/panorama/PanoramaGenerator.h"
#include "platform/panorama/PanoramaTags.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <system_error>
#include <vector>

#include <jpeglib.h>

namespace tarvo {

namespace {

// Column of a heading (degrees) in an image of width w whose centre faces `centre`.
double columnFor(double heading, double centre, double w) {
    // Shifts so the centre heading lands at half the width, then wraps into 0..1: heading 10,
    // centre 0, width 3600 gives t = 0.5278, column 1900. Headings a whole turn apart, negative
    // ones included, land on the same column.
    double t = (heading - centre) / 360.0 + 0.5;
    t -= std::floor(t);
    return t * w;
}

// Linear in pitch: 90 maps to row 0, the horizon to h/2, -90 to h.
double rowFor(double pitch, double h) { return (90.0 - pitch) / 180.0 * h; }

// Draws `draw` at x and, where it would cross an edge, again one width further, so shapes that
// straddle the seam appear whole on both sides.
template <class F> void wrapped(double w, F&& draw) {
    // Always draws at all three offsets, so a shape starting near the right edge is also seen
    // entering at the left; the painter clips what falls outside.
    draw(0.0);
    draw(-w);
    draw(w);
}

} // namespace

namespace {
// Paints a generated photo of `size` with `p` (any part of it: the painter may be moved and clipped).
void paintPanorama(QPainter& p, QSize size, double centreHeading, int buildingSeed, bool compassGrid) {
    const double w = size.width();
    const double h = size.height();
    p.setRenderHint(QPainter::Antialiasing);

    // Sky and ground.
    QLinearGradient sky(0, 0, 0, h / 2);
    sky.setColorAt(0, QColor(0x1d, 0x4e, 0x89));
    sky.setColorAt(1, QColor(0x9c, 0xc6, 0xe8));
    p.fillRect(QRectF(0, 0, w, h / 2), sky);
    QLinearGradient ground(0, h / 2, 0, h);
    ground.setColorAt(0, QColor(0x6b, 0x7a, 0x4a));
    ground.setColorAt(1, QColor(0x3a, 0x42, 0x2a));
    p.fillRect(QRectF(0, h / 2, w, h / 2), ground);

    // Low hills along the horizon, a darker band of ground below them; the picture carries no
    // drawn grid or compass letters (the overlay draws its own).
    const double unit = w / 360.0; // pixels per degree
    // Samples every 2 degrees from heading centre - 180 at the left edge; that makes column
    // deg*unit agree with columnFor, so the hills stay tied to headings as the centre moves.
    // Heights are lifted to at least 0.3 degrees so the outline stays above the horizon.
    QPainterPath hills;
    hills.moveTo(0, rowFor(0, h));
    for (int deg = 0; deg <= 360; deg += 2) {
        const double heading = centreHeading - 180.0 + deg;
        const double rad = heading * 3.14159265358979 / 180.0;
        const double height =
            1.6 + 1.2 * std::sin(rad * 3.0 + buildingSeed) + 0.7 * std::sin(rad * 7.0 + 2.0 * buildingSeed);
        hills.lineTo(deg * unit, rowFor(std::max(0.3, height), h));
    }
    hills.lineTo(w, rowFor(0, h));
    hills.closeSubpath();
    p.fillPath(hills, QColor(0x55, 0x6b, 0x48));

    // Buildings: outlines standing on the horizon at headings that depend on the seed.
    for (int i = 0; i < 5; ++i) {
        // Seed 1, i 0: heading 52, width 12 + 6*1 = 18 degrees, height 6 + 4*3 = 18 degrees. For
        // non-negative seeds widths are 12, 18 or 24 and heights 6 to 18 degrees.
        const double heading = std::fmod(37.0 * buildingSeed + 71.0 * i + 15.0, 360.0);
        const double widthDeg = 12.0 + 6.0 * ((buildingSeed + i) % 3);
        const double heightDeg = 6.0 + 4.0 * ((buildingSeed * 3 + i) % 4);
        const double left = columnFor(heading, centreHeading, w);
        wrapped(w, [&](double shift) {
            // Stands on the horizon row; its height in rows is the gap between the horizon and the
            // row of its top pitch.
            const QRectF body(left + shift, rowFor(heightDeg, h), widthDeg * unit, rowFor(0, h) - rowFor(heightDeg, h));
            p.fillRect(body, QColor(0x5a, 0x4a, 0x44));
            p.setPen(QPen(QColor(0x2e, 0x24, 0x20), std::max(1.0, unit * 0.3)));
            p.drawRect(body);
            // A pitched roof and a row of windows.
            QPainterPath roof;
            roof.moveTo(body.left(), body.top());
            roof.lineTo(body.center().x(), body.top() - 3 * unit);
            roof.lineTo(body.right(), body.top());
            roof.closeSubpath();
            p.fillPath(roof, QColor(0x7a, 0x33, 0x2a));
            // Windows one degree wide every 2.5 degrees, stopping before one would touch the right
            // wall.
            for (double x = body.left() + unit; x + unit < body.right(); x += 2.5 * unit)
                p.fillRect(QRectF(x, body.top() + body.height() * 0.3, unit, body.height() * 0.25),
                           QColor(0xe8, 0xd8, 0x9a));
        });
    }

    if (compassGrid) {
        // Lines of elevation every 10 degrees (faint), the horizon (bold).
        p.setPen(QPen(QColor(255, 255, 255, 70), std::max(1.0, unit * 0.15)));
        for (int pitch = -80; pitch <= 80; pitch += 10) {
            if (pitch != 0)
                p.drawLine(QPointF(0, rowFor(pitch, h)), QPointF(w, rowFor(pitch, h)));
        }
        p.setPen(QPen(QColor(0xff, 0xff, 0xff), std::max(1.5, unit * 0.35)));
        p.drawLine(QPointF(0, rowFor(0, h)), QPointF(w, rowFor(0, h)));

        // Lines of heading every 10 degrees in the grid colour, over everything.
        p.setRenderHint(QPainter::Antialiasing, false);
        const QColor grid = QColor::fromRgb(kPanoramaGridColor);
        const int lineWidth = std::max(1, static_cast<int>(std::lround(unit * 0.25)));
        for (int heading = 0; heading < 360; heading += 10) {
            const double x = columnFor(heading, centreHeading, w);
            const int left = static_cast<int>(std::lround(x - lineWidth / 2.0));
            p.fillRect(QRect(left, 0, lineWidth, static_cast<int>(h)), grid);
            // A line at the left seam starts at a negative x; its cut-off part is drawn again one
            // width to the right.
            if (left < 0)
                p.fillRect(QRect(left + static_cast<int>(w), 0, lineWidth, static_cast<int>(h)), grid);
        }
        p.setRenderHint(QPainter::Antialiasing);

        // Cardinal letters and bearings just above the horizon.
        QFont big(QStringLiteral("Roboto Condensed"));
        big.setBold(true);
        big.setPixelSize(std::max(8, static_cast<int>(unit * 5)));
        QFont small = big;
        small.setPixelSize(std::max(6, static_cast<int>(unit * 2.6)));
        for (int heading = 0; heading < 360; heading += 30) {
            const bool cardinal = heading % 90 == 0;
            // heading/90 stays 0..3 because cardinal headings here are 0, 90, 180 and 270.
            static const char* letters[] = {"N", "E", "S", "W"};
            const QString text =
                cardinal ? QString::fromLatin1(letters[heading / 90]) : QString::number(heading) + QChar(0x00B0);
            p.setFont(cardinal ? big : small);
            const double x = columnFor(heading, centreHeading, w);
            // Cardinal letters sit between pitches 22 and 14, bearings between 14 and 10.
            const double top = rowFor(cardinal ? 22 : 14, h);
            const double boxHeight = rowFor(cardinal ? 14 : 10, h) - top;
            wrapped(w, [&](double shift) {
                const QRectF box(x + shift - 8 * unit, top, 16 * unit, boxHeight);
                p.setPen(QColor(0x10, 0x18, 0x28));
                // A dark copy offset by a fifth of a degree gives the text a shadow.
                p.drawText(box.translated(unit * 0.2, unit * 0.2), Qt::AlignCenter, text);
                p.setPen(cardinal ? QColor(0xff, 0xff, 0xff) : QColor(0xf0, 0xf0, 0xf0));
                p.drawText(box, Qt::AlignCenter, text);
            });
        }
    }
}

// Hands libjpeg's errors back to the writer instead of ending the program.
struct JpegErrors {
    // Must stay the first member: jpegErrorExit casts libjpeg's error pointer, which points at
    // manager, back to the whole struct.
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
};

void jpegErrorExit(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    info->err->format_message(info, errors->message);
    // libjpeg expects error_exit not to return; this jumps to the setjmp in writeJpegInStrips,
    // with the formatted text kept in message.
    std::longjmp(errors->jump, 1);
}
} // namespace

QImage generatePanoramaImage(QSize size, double centreHeading, int buildingSeed, bool compassGrid) {
    // paintPanorama covers every pixel with sky and ground, so the new image needs no fill first.
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    paintPanorama(p, size, centreHeading, buildingSeed, compassGrid);
    return image;
}

bool writeJpegInStrips(const std::filesystem::path& file, QSize size, int quality,
                       const std::function<void(QImage& strip, int top)>& paint, std::string* error) {
    if (size.isEmpty()) {
        if (error)
            *error = "an empty picture";
        return false;
    }
    // Everything the error exit may leave behind is made before the jump point.
    QImage strip(size.width(), std::min(size.height(), kJpegStripRows), QImage::Format_RGB32);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(size.width()) * 3);
    std::FILE* const out = std::fopen(file.c_str(), "wb");
    if (!out || strip.isNull()) {
        if (out)
            std::fclose(out);
        if (error)
            *error = "cannot write " + file.string();
        return false;
    }
    jpeg_compress_struct info{};
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegErrorExit;
    // Answers 0 when set and nonzero after jpegErrorExit jumps here; the branch then frees the
    // compressor and closes the partly written file, leaving its removal to the caller.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::fclose(out);
        if (error)
            *error = "cannot write " + file.string() + ": " + errors.message;
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = static_cast<JDIMENSION>(size.width());
    info.image_height = static_cast<JDIMENSION>(size.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    // The one strip is reused: filled black, painted by the callback for picture rows from top on,
    // then converted. With 400-row strips, a 1000-row picture is painted at tops 0, 400 and 800,
    // and rows limits the last strip to 200.
    for (int top = 0; top < size.height(); top += strip.height()) {
        strip.fill(Qt::black);
        paint(strip, top);
        const int rows = std::min(strip.height(), size.height() - top);
        for (int y = 0; y < rows; ++y) {
            // RGB32 rows are QRgb words; they are unpacked into the packed R, G, B bytes that
            // JCS_RGB expects.
            const auto* line = reinterpret_cast<const QRgb*>(strip.constScanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                const std::size_t i = static_cast<std::size_t>(x) * 3;
                row[i] = static_cast<JSAMPLE>(qRed(line[x]));
                row[i + 1] = static_cast<JSAMPLE>(qGreen(line[x]));
                row[i + 2] = static_cast<JSAMPLE>(qBlue(line[x]));
            }
            JSAMPROW pointer = row.data();
            jpeg_write_scanlines(&info, &pointer, 1);
        }
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Buffered data is written on close, so a failing fclose means the file may be incomplete.
    if (std::fclose(out) != 0) {
        if (error)
            *error = "cannot write " + file.string();
        return false;
    }
    return true;
}

bool writeGeneratedPanorama(const std::filesystem::path& file, double latitude, double longitude, double centreHeading,
                            int buildingSeed, QSize size, std::string* error, bool compassGrid) {
    std::error_code ec;
    // A failure here is not reported; a folder that cannot be made shows up as fopen's error
    // instead.
    std::filesystem::create_directories(file.parent_path(), ec);
    // drawn a strip at a time: a sample photo never needs its whole picture in memory
    const std::filesystem::path partial = file.string() + ".part.jpg";
    // Written under a partial name and renamed only after the pixels and tags succeed, so the
    // final name never holds a half-written file; each failure removes the partial file.
    const bool written = writeJpegInStrips(
        partial, size, 88,
        [&](QImage& strip, int top) {
            QPainter p(&strip);
            // Shifts the full-size drawing up by top so the strip's row 0 shows picture row top;
            // anything outside the strip is clipped.
            p.translate(0, -top);
            paintPanorama(p, size, centreHeading, buildingSeed, compassGrid);
        },
        error);
    if (!written) {
        std::filesystem::remove(partial, ec);
        return false;
    }
    if (!writePanoramaTags(partial, latitude, longitude, centreHeading, size.width(), size.height(), error)) {
        std::filesystem::remove(partial, ec);
        return false;
    }
    std::filesystem::rename(partial, file, ec);
    if (ec) {
        if (error)
            *error = ec.message();
        std::filesystem::remove(partial, ec);
        return false;
    }
    return true;
}

std::vector<std::filesystem::path> writeSamplePanoramas(const std::filesystem::path& folder, QSize size) {
    std::vector<std::filesystem::path> written;
    // A sample that fails is skipped without a report; only files actually written are returned.
    for (const SamplePanorama& sample : kSamplePanoramas) {
        const auto file = folder / sample.fileName;
        if (writeGeneratedPanorama(file, sample.latitude, sample.longitude, sample.centreHeading, sample.buildingSeed,
                                   size))
            written.push_back(file);
    }
    return written;
}

} // namespace tarvo
