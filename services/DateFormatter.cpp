#include "services/DateFormatter.h"

#include "platform/core/TimeZoneIcu.h"

#include <unicode/dtfmtsym.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

namespace tarvo {

// The ICU formatter is made when first used: most formatters are made, copied and given their
// symbols well before (or without ever) formatting, and making one loads the locale's data.
struct DateFormatter::Impl {
    std::unique_ptr<icu::SimpleDateFormat> format;
    bool stale = true;
};

namespace {

std::string toUtf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

icu::Locale localeFor(const std::string& name) {
    return name.empty() ? icu::Locale::getDefault() : icu::Locale::createCanonical(name.c_str());
}

// The locale's pattern of a date style, or `fallback` when ICU has none.
std::string datePattern(icu::DateFormat::EStyle style, const std::string& locale, const char* fallback) {
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateInstance(style, localeFor(locale)));
    icu::UnicodeString pattern;
    if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get()))
        simple->toPattern(pattern);
    return pattern.isEmpty() ? std::string(fallback) : toUtf8(pattern);
}

} // namespace

DateFormatter::DateFormatter(std::string pattern, std::string locale)
    : pattern_(std::move(pattern)), locale_(std::move(locale)), impl_(std::make_unique<Impl>()) {}

DateFormatter DateFormatter::shortDateStyle(const std::string& locale) {
    return DateFormatter(datePattern(icu::DateFormat::kShort, locale, "yyyy-MM-dd"), locale);
}

DateFormatter DateFormatter::fullDateStyle(const std::string& locale) {
    return DateFormatter(datePattern(icu::DateFormat::kFull, locale, "EEEE, yyyy-MM-dd"), locale);
}

DateFormatter::DateFormatter(const DateFormatter& other)
    : pattern_(other.pattern_), locale_(other.locale_), zone_(other.zone_), am_(other.am_), pm_(other.pm_),
      impl_(std::make_unique<Impl>()) {}

DateFormatter& DateFormatter::operator=(const DateFormatter& other) {
    if (this != &other) {
        pattern_ = other.pattern_;
        locale_ = other.locale_;
        zone_ = other.zone_;
        am_ = other.am_;
        pm_ = other.pm_;
        impl_->stale = true;
    }
    return *this;
}

DateFormatter::~DateFormatter() = default;

void DateFormatter::rebuild() const {
    impl_->stale = false;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = localeFor(locale_);
    auto format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(pattern_), locale, status);
    if (U_FAILURE(status)) {
        impl_->format.reset();
        return;
    }
    // Always the Gregorian calendar with no Julian cut-over, as everywhere else in the program.
    {
        UErrorCode s = U_ZERO_ERROR;
        icu::GregorianCalendar calendar(locale, s);
        if (U_SUCCESS(s)) {
            calendar.setGregorianChange(-1.0e300, s);
            if (U_SUCCESS(s))
                format->setCalendar(calendar);
        }
    }
    if (!am_.empty() || !pm_.empty()) {
        icu::DateFormatSymbols symbols(*format->getDateFormatSymbols());
        int32_t count = 0;
        const icu::UnicodeString* current = symbols.getAmPmStrings(count);
        icu::UnicodeString pair[2] = {count > 0 ? current[0] : icu::UnicodeString("AM"),
                                      count > 1 ? current[1] : icu::UnicodeString("PM")};
        if (!am_.empty())
            pair[0] = icu::UnicodeString::fromUTF8(am_);
        if (!pm_.empty())
            pair[1] = icu::UnicodeString::fromUTF8(pm_);
        symbols.setAmPmStrings(pair, 2);
        format->setDateFormatSymbols(symbols);
    }
    impl_->format = std::move(format);
}

TimeZone DateFormatter::timeZone() const { return zone_ ? *zone_ : TimeZone::defaultZone(); }

void DateFormatter::setTimeZone(const TimeZone& zone) { zone_ = zone; }

void DateFormatter::keepTimeZoneOf(const DateFormatter* previous) {
    if (previous && previous->zone_)
        zone_ = previous->zone_;
}

void DateFormatter::setAMSymbol(const std::string& symbol) {
    am_ = symbol;
    impl_->stale = true;
}

void DateFormatter::setPMSymbol(const std::string& symbol) {
    pm_ = symbol;
    impl_->stale = true;
}

std::string DateFormatter::stringFromDate(Instant date) const {
    if (impl_->stale)
        rebuild();
    if (!impl_->format || !date.isValid())
        return {};
    const double millis = date.secondsSince1970() * 1000.0;
    // ICU's calendars cover about ±5.8 million years; further out there is nothing to show.
    if (millis < -1.8e17 || millis > 1.8e17)
        return {};
    // The zone is resolved at each call so that an unset zone follows the process default.
    impl_->format->setTimeZone(icuTimeZone(timeZone()));
    icu::UnicodeString text;
    impl_->format->format(millis, text);
    return toUtf8(text);
}

} // namespace tarvo
