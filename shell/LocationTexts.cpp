#include "shell/LocationTexts.h"

#include "platform/core/TimeZoneIcu.h"
#include "services/TRLocation.h"
#include "services/TRNumberText.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/tznames.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace tarvo {

namespace {

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

// "%.1f" of a finite value, locale-independent.
QString oneDecimal(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    return QString::fromLatin1(buffer);
}

} // namespace

QString coordinatePairText(const Location& fix) {
    return fromUtf8(formatCoordinate6(fix.latitude()) + ", " + formatCoordinate6(fix.longitude()));
}

QString degreesText(double degrees) { return fromUtf8(formatCoordinate6(degrees)) + QChar(0x00B0); }

QString elevationText(double metres, bool metric) {
    if (!std::isfinite(metres))
        return QStringLiteral("---");
    if (metric)
        return oneDecimal(metres) + QStringLiteral(" m");
    return oneDecimal(metres * 3.28) + QStringLiteral(" ft");
}

namespace {

QString fromIcu(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// The standard offset (seconds east of GMT, summer time left out) of `zone` at `at`, or with
// `total` the offset its clocks show; nullopt when it cannot be had.
std::optional<int> offsetAt(const icu::TimeZone& zone, UDate at, bool total) {
    int32_t raw = 0;
    int32_t daylight = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone.getOffset(at, false, raw, daylight, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return (total ? raw + daylight : raw) / 1000;
}

// "GMT+05:00", "GMT-02:30", "GMT" for a whole offset in seconds.
QString gmtOffsetText(int seconds) {
    if (seconds == 0)
        return QStringLiteral("GMT");
    const int minutes = std::abs(seconds) / 60;
    return QStringLiteral("GMT%1%2:%3")
        .arg(seconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

QString timeZoneDisplayName(const TimeZone& zone) { return timeZoneDisplayName(zone, Instant::now()); }

QString timeZoneDisplayName(const TimeZone& zone, Instant at) {
    // One style for every zone: the generic name of its region ("Eastern Australia Time", for
    // Brisbane as for Sydney), never the standard-time name ICU gives a zone without summer time.
    icu::UnicodeString name;
    UErrorCode status = U_ZERO_ERROR;
    const icu::TimeZone& icuZone = icuTimeZone(zone);
    const UDate when = at.secondsSince1970() * 1000.0;
    std::unique_ptr<icu::TimeZoneNames> names(icu::TimeZoneNames::createInstance(icu::Locale::getDefault(), status));
    icu::UnicodeString id, canonical, metaZone;
    icuZone.getID(id);
    icu::TimeZone::getCanonicalID(id, canonical, status);
    if (U_SUCCESS(status) && names) {
        names->getMetaZoneID(canonical, when, metaZone);
        if (!metaZone.isEmpty())
            names->getMetaZoneDisplayName(metaZone, UTZNM_LONG_GENERIC, name);
        // a region that never changes its clock has only a standard name: said in the same style
        // ("India Standard Time" becomes "India Time")
        if (name.isEmpty() && !metaZone.isEmpty()) {
            names->getMetaZoneDisplayName(metaZone, UTZNM_LONG_STANDARD, name);
            name.findAndReplace(icu::UnicodeString(u" Standard Time"), icu::UnicodeString(u" Time"));
        }
        // The region's name stands for the standard offset of its reference zone by ICU's own
        // (older) rules. Where the system's rules give the place another standard offset (Almaty on
        // UTC+5 while ICU still names it "East Kazakhstan Time", UTC+6), that name is not true: the
        // place's own location name and its offset are shown instead. (Summer time is left out of
        // the comparison: a generic name covers both, and a neighbour without it shares the name.)
        icu::UnicodeString reference;
        if (!metaZone.isEmpty())
            names->getReferenceZoneID(metaZone, "001", reference);
        const std::optional<int> own = offsetAt(icuZone, when, false);
        if (!name.isEmpty() && !reference.isEmpty() && own) {
            const std::unique_ptr<icu::TimeZone> named(icu::TimeZone::createTimeZone(reference));
            const std::optional<int> namedOffset = named ? offsetAt(*named, when, false) : std::nullopt;
            if (namedOffset && *namedOffset != *own) {
                icu::UnicodeString location;
                icuZone.getDisplayName(false, icu::TimeZone::GENERIC_LOCATION, icu::Locale::getDefault(), location);
                const QString offset = gmtOffsetText(offsetAt(icuZone, when, true).value_or(*own));
                return location.isEmpty() ? offset
                                          : fromIcu(location) + QStringLiteral(" (") + offset + QLatin1Char(')');
            }
        }
    }
    if (name.isEmpty())
        icuZone.getDisplayName(false, icu::TimeZone::LONG_GENERIC, icu::Locale::getDefault(), name);
    if (name.isEmpty())
        return fromUtf8(zone.identifier());
    return fromIcu(name);
}

std::optional<QString> nonEmptyNickname(const TRLocation& place) {
    const auto& nickname = place.nickname();
    if (!nickname || nickname->empty())
        return std::nullopt;
    return fromUtf8(*nickname);
}

// The header's lines from the address state alone.
std::optional<LocationHeaderTexts> locationHeaderTextsOfAddress(const TRLocation& place);

bool followsRealPosition(bool trackUserLocation, const TRLocation* selected) {
    return trackUserLocation && !(selected && selected->isSimulated());
}

std::optional<LocationHeaderTexts> locationHeaderTexts(const TRLocation& place) {
    auto texts = locationHeaderTextsOfAddress(place);
    if (texts && place.isSimulated())
        texts->addressLine = QString::fromLatin1(kSimulatedPositionText);
    return texts;
}

std::optional<LocationHeaderTexts> locationHeaderTextsOfAddress(const TRLocation& place) {
    const QString coordinates = coordinatePairText(place.clLocation());
    const auto nickname = nonEmptyNickname(place);
    switch (place.placemarkStatus()) {
    case TRPlacemarkStatusPending:
        return LocationHeaderTexts{QStringLiteral("---"), coordinates};
    case TRPlacemarkStatusFailed:
        return LocationHeaderTexts{nickname.value_or(QStringLiteral("Unavailable")), coordinates};
    case TRPlacemarkStatusFound: {
        const Placemark* placemark = place.placemark().get();
        QString city = QStringLiteral("Unknown");
        if (nickname)
            city = *nickname;
        else if (placemark && placemark->locality)
            city = fromUtf8(*placemark->locality);
        QString address;
        if (placemark) {
            if (placemark->name)
                address = fromUtf8(*placemark->name);
            else if (placemark->subThoroughfare && placemark->thoroughfare)
                address = fromUtf8(*placemark->subThoroughfare + " " + *placemark->thoroughfare);
            else if (placemark->thoroughfare)
                address = fromUtf8(*placemark->thoroughfare);
            else if (placemark->subLocality)
                address = fromUtf8(*placemark->subLocality);
        }
        // A town's name under the same town's name says nothing: the coordinates stand there instead.
        if (address.isEmpty() || address == city)
            address = coordinates;
        return LocationHeaderTexts{city, address};
    }
    }
    return std::nullopt;
}

std::optional<LocationPopupAddressTexts> locationPopupAddressTexts(const TRLocation& place) {
    switch (place.placemarkStatus()) {
    case TRPlacemarkStatusPending:
        return LocationPopupAddressTexts{QStringLiteral("---"), QStringLiteral("---")};
    case TRPlacemarkStatusFailed:
        return LocationPopupAddressTexts{QStringLiteral("Unavailable"), QStringLiteral("Unavailable")};
    case TRPlacemarkStatusFound: {
        const Placemark* placemark = place.placemark().get();
        QString zone = QStringLiteral("Unknown");
        if (placemark && placemark->timeZone)
            zone = timeZoneDisplayName(*placemark->timeZone);
        return LocationPopupAddressTexts{fromUtf8(place.formattedAddress()), zone};
    }
    }
    return std::nullopt;
}

namespace {
bool isDecimalMark(QChar c) { return c == QLatin1Char('.') || c == QLatin1Char(','); }
} // namespace

std::optional<QString> coordinateFieldRefusal(const QString& oldText, const QString& newText) {
    // What the edit put in: newText less the start and the end it shares with oldText.
    qsizetype head = 0;
    while (head < oldText.size() && head < newText.size() && oldText[head] == newText[head])
        ++head;
    qsizetype tail = 0;
    while (tail < oldText.size() - head && tail < newText.size() - head &&
           oldText[oldText.size() - 1 - tail] == newText[newText.size() - 1 - tail])
        ++tail;
    const QString typed = newText.mid(head, newText.size() - head - tail);
    const QString quoted = QChar(0x201C) + (typed.isEmpty() ? newText : typed) + QChar(0x201D);
    static const QString allowed = QStringLiteral("-0123456789.,");
    if (std::any_of(newText.begin(), newText.end(), [](QChar c) { return !allowed.contains(c); }))
        return quoted + QStringLiteral(" was not typed. ") + QString::fromLatin1(kCoordinateKeysMessage);
    if (std::count_if(newText.begin(), newText.end(), isDecimalMark) > 1)
        return quoted + QStringLiteral(" was not typed: a number has one decimal point.");
    if (newText.lastIndexOf(QLatin1Char('-')) > 0)
        return quoted + QStringLiteral(" was not typed: a minus sign goes only at the start.");
    return std::nullopt;
}

bool coordinateFieldAccepts(const QString& text) { return !coordinateFieldRefusal(QString(), text); }

std::optional<double> parseCoordinateField(const QString& text, double limit) {
    if (std::count_if(text.begin(), text.end(), isDecimalMark) > 1)
        return std::nullopt;
    QString decimal = text;
    decimal.replace(QLatin1Char(','), QLatin1Char('.'));
    const auto value = parseNumber(decimal.toStdString());
    if (!value || !(std::fabs(*value) <= limit))
        return std::nullopt;
    return *value + 0.0; // -0 + 0 is +0
}

} // namespace tarvo
