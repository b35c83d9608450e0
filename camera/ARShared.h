#pragma once
// What the camera views take from the layers below, gathered in one place: colours, pictures,
// type faces, the shared 24-hour time formatter, the time-format preference and the zone of the
// selected place.
#include "platform/core/TimeZone.h"
#include "services/DateFormatter.h"
#include <QColor>
#include <QFont>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <optional>

namespace tarvo::ar {

// A colour from a 24-bit 0xRRGGBB value (each channel / 255) with an alpha.
QColor colorWithHex(std::uint32_t hex, double alpha = 1.0);

// A catalogue picture rendered for logicalSize points at the ratio dpr; kept and reused for the same
// name, size and ratio. Null for an unknown name.
QImage image(const QString& name, QSizeF logicalSize, qreal dpr);

// A named type face ("AvenirNextCondensed-DemiBold") at a size in points.
QFont font(const char* name, double points);

// The shared 24-hour ("HH:mm") formatter, as it is now (callers copy it).
DateFormatter shared24HourTimeFormatter();

// True when the time-format preference asks for the 24-hour clock.
bool prefers24HourTime();

} // namespace tarvo::ar
