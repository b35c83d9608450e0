/*
 * Picks one of two formatters by the settings' time-format preference; each is built once, on
 * first use, and shared for the program's life.
 */
#include "services/TRDateFormatterProvider.h"

#include "services/TRSettingsManager.h"

namespace tarvo {

std::shared_ptr<DateFormatter> TRDateFormatterProvider::preferredTimeFormatter() {
    return preferredTimeFormatter(TRSettingsManager::sharedInstance());
}

std::shared_ptr<DateFormatter> TRDateFormatterProvider::preferredTimeFormatter(const TRSettingsManager& settings) {
    // Any preference value other than 24-hour selects the 12-hour formatter.
    return settings.preferredTimeFormat() == TRTimeFormat24Hour ? shared24HourTimeFormatter()
                                                                : shared12HourTimeFormatter();
}

std::shared_ptr<DateFormatter> TRDateFormatterProvider::shared24HourTimeFormatter() {
    static const std::shared_ptr<DateFormatter> formatter = std::make_shared<DateFormatter>(TR24HourTimeFormat);
    return formatter;
}

std::shared_ptr<DateFormatter> TRDateFormatterProvider::shared12HourTimeFormatter() {
    // The lambda runs once, at the first call, so the lowercase am and pm symbols are set before
    // any caller gets the formatter.
    static const std::shared_ptr<DateFormatter> formatter = [] {
        auto f = std::make_shared<DateFormatter>(TR12HourTimeFormat);
        f->setAMSymbol("am");
        f->setPMSymbol("pm");
        return f;
    }();
    return formatter;
}

} // namespace tarvo
