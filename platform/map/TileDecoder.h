#pragma once
// The bytes of a raster tile made into a picture, with bounds a hostile tile cannot pass: a tile is
// at most kMaximumTileBytes long and kMaximumTileSide pixels a side (read from the picture's header,
// before anything is decoded). Sources decode on their own worker threads, never on the GUI thread.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace tarvo {

inline constexpr qint64 kMaximumTileBytes = 4 * 1024 * 1024;
inline constexpr int kMaximumTileSide = 1024;

// The picture in `bytes` as premultiplied ARGB; a null picture when the bytes are no picture in a
// known format or the picture is larger than the bounds.
QImage decodeTileImage(const QByteArray& bytes);

} // namespace tarvo
