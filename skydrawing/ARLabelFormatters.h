#pragma once
// Time formatters kept by a class of views for the whole process: a 12-hour one ("ha", "am"/"pm")
// and a copy of the shared 24-hour one taken at first use. The label text helper drops every space.
#include "skydrawing/ARShared.h"
#include "services/DateFormatter.h"
#include <QString>
#include <optional>

namespace tarvo::ar {

struct LabelFormatters {
    DateFormatter twelveHour{"ha"};
    std::optional<DateFormatter> twentyFourHour;

    LabelFormatters() {
        twelveHour.setAMSymbol("am");
        twelveHour.setPMSymbol("pm");
    }

    // Both take `zone` (the process default zone when absent); the one the preference asks for.
    DateFormatter& forZone(const std::optional<TimeZone>& zone) {
        if (!twentyFourHour)
            twentyFourHour = shared24HourTimeFormatter();
        const TimeZone z = zone ? *zone : TimeZone::defaultZone();
        twelveHour.setTimeZone(z);
        twentyFourHour->setTimeZone(z);
        return prefers24HourTime() ? *twentyFourHour : twelveHour;
    }
};

// The text with every space character removed.
inline QString withoutSpaces(const std::string& text) {
    QString s = QString::fromStdString(text);
    s.removeIf([](QChar c) { return c.isSpace(); });
    return s;
}

} // namespace tarvo::ar
