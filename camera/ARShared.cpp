/*
 * Small helpers the camera views use: colours from hex values, pictures from the asset catalogue
 * kept in a small cache, named fonts, and the time-format choices.
 */
#include "camera/ARShared.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/ui/Fonts.h"
#include "services/TRDateFormatterProvider.h"
#include "services/TRSettingsManager.h"
#include <vector>
#include <cmath>

namespace tarvo::ar {

QColor colorWithHex(std::uint32_t hex, double alpha)
{
    // Each byte is masked out and scaled: 0x3366CC gives 51, 102 and 204 out of 255, so 0.2, 0.4
    // and 0.8. Bits above the low 24 are ignored.
    return QColor::fromRgbF(static_cast<float>(((hex >> 16) & 0xFF) / 255.0),
                            static_cast<float>(((hex >> 8) & 0xFF) / 255.0), static_cast<float>((hex & 0xFF) / 255.0),
                            static_cast<float>(alpha));
}

QImage image(const QString& name, QSizeF logicalSize, qreal dpr)
{
    // Written as !(dpr > 0) so that NaN also falls back to a ratio of 1.
    if (!(dpr > 0) || !std::isfinite(dpr))
        dpr = 1;
    if (!std::isfinite(logicalSize.width()) || !std::isfinite(logicalSize.height()) || logicalSize.width() > 4096 ||
        logicalSize.height() > 4096)
        return QImage();
    // Rounded up, so 100.2 × 35 becomes 101 × 35. A size that is zero or negative after rounding
    // gives a null image.
    const QSize size(static_cast<int>(std::ceil(logicalSize.width())), static_cast<int>(std::ceil(logicalSize.height())));
    if (size.isEmpty())
        return QImage();
    // A handful of pictures at a handful of sizes: a short list searched in order is the quickest.
    struct Entry {
        QString name;
        QSize size;
        qreal dpr;
        QImage image;
    };
    // A static list shared by all callers, searched by exact size, ratio and name. At 128 entries
    // the oldest is dropped first.
    static std::vector<Entry> cache;
    for (const Entry& e : cache) {
        if (e.size == size && e.dpr == dpr && e.name == name)
            return e.image;
    }
    if (cache.size() >= 128)
        cache.erase(cache.begin());
    // Whatever the catalogue returns is kept, a null image included, so a repeated request for an
    // unknown name does not query the catalogue again.
    cache.push_back(Entry{name, size, dpr, AssetCatalog::image(name, size, dpr)});
    return cache.back().image;
}

QFont font(const char* name, double points) { return Fonts::font(QString::fromLatin1(name), points); }

DateFormatter shared24HourTimeFormatter()
{
    // Returns a copy of the provider's formatter when it has one; otherwise a new "HH:mm"
    // formatter.
    if (const auto shared = TRDateFormatterProvider::shared24HourTimeFormatter())
        return *shared;
    return DateFormatter("HH:mm");
}

// Only a stored value of 1 counts as the 24-hour clock.
bool prefers24HourTime() { return TRSettingsManager::sharedInstance().preferredTimeFormat() == 1; }

} // namespace tarvo::ar
