/*
 * Turns tile bytes into a premultiplied ARGB picture, refusing empty or oversized input and any
 * picture whose header declares a side past kMaximumTileSide.
 */
#include "platform/map/TileDecoder.h"
#include <QBuffer>
#include <QImageReader>

namespace tarvo {

QImage decodeTileImage(const QByteArray& bytes) {
    if (bytes.isEmpty() || bytes.size() > kMaximumTileBytes)
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // size() reads only the header, so an oversized picture is refused before its pixels are
    // allocated.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaximumTileSide || size.height() > kMaximumTileSide)
        return {};
    QImage image;
    // A decoded size other than the declared one counts as a broken picture.
    if (!reader.read(&image) || image.size() != size)
        return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace tarvo
