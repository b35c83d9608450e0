#include "camera/ARShared.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/ui/Fonts.h"
#include "services/TRDateFormatterProvider.h"
#include "services/TRLocationManager.h"
#include "services/TRSettingsManager.h"
#include <QHash>
#include <cmath>

namespace tarvo::ar {

QColor colorWithHex(std::uint32_t hex, double alpha)
{
    return QColor::fromRgbF(static_cast<float>(((hex >> 16) & 0xFF) / 255.0),
                            static_cast<float>(((hex >> 8) & 0xFF) / 255.0), static_cast<float>((hex & 0xFF) / 255.0),
                            static_cast<float>(alpha));
}

QImage image(const QString& name, QSizeF logicalSize, qreal dpr)
{
    if (!(dpr > 0) || !std::isfinite(dpr))
        dpr = 1;
    const QSize size(static_cast<int>(std::ceil(logicalSize.width())), static_cast<int>(std::ceil(logicalSize.height())));
    if (size.isEmpty())
        return QImage();
    const QString key = name + QLatin1Char('@') + QString::number(size.width()) + QLatin1Char('x') +
                        QString::number(size.height()) + QLatin1Char('@') + QString::number(dpr);
    static QHash<QString, QImage> cache;
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    QImage picture = AssetCatalog::image(name, size, dpr);
    if (cache.size() > 512)
        cache.clear();
    cache.insert(key, picture);
    return picture;
}

QFont font(const char* name, double points) { return Fonts::font(QString::fromLatin1(name), points); }

DateFormatter shared24HourTimeFormatter()
{
    if (const auto shared = TRDateFormatterProvider::shared24HourTimeFormatter())
        return *shared;
    return DateFormatter("HH:mm");
}

bool prefers24HourTime() { return TRSettingsManager::sharedInstance().preferredTimeFormat() == 1; }

std::optional<TimeZone> selectedPlaceTimeZone()
{
    const auto& place = TRLocationManager::sharedInstance().selectedLocation();
    if (!place || !place->placemark())
        return std::nullopt;
    return place->placemark()->timeZone;
}

} // namespace tarvo::ar
