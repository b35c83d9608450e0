#pragma once
// A zone read from the system's tz database (TZif files under $TZDIR, else /usr/share/zoneinfo)
// through cctz, and handed to ICU as an icu::TimeZone: ICU calendars and formatters then follow the
// same rules as every offset the program computes itself. Private to platform/core.
#include <cctz/time_zone.h>
#include <unicode/timezone.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarvo {

class SystemTimeZone final : public icu::TimeZone {
public:
    // The tz database folder in use now: $TZDIR when set and not empty, else /usr/share/zoneinfo.
    static std::string databaseDirectory();
    // The zone of `identifier` in `directory`; nullptr when the identifier is not a plain zone name
    // or names no readable TZif file there.
    // nullptr also for a file larger than any zone, and one whose headers ask for more than it holds
    // (countsFitTheFile).
    static std::unique_ptr<SystemTimeZone> load(const std::string& directory, const std::string& identifier);
    // Whether every count of a TZif file's headers (RFC 8536: both headers from version 2 on) describes
    // data the file holds, and a version 2 file ends in its TZ string.
    static bool countsFitTheFile(std::string_view file);

    // Seconds east of GMT at a moment given in whole seconds since 1970.
    int offsetAt(std::int64_t unixSeconds) const;
    // The same split into a standard part and a daylight-saving part (dst is never negative:
    // a zone whose winter is written as "negative summer time" reads as standard time in winter).
    void splitOffsetAt(std::int64_t unixSeconds, int& standard, int& dst) const;
    // The last change of offset at or before `unixSeconds`.
    std::optional<std::int64_t> lastChangeAtOrBefore(std::int64_t unixSeconds) const;
    // Set when the zone has a single offset for all time.
    std::optional<int> constantOffset() const { return constantOffset_; }

    // icu::TimeZone
    int32_t getOffset(uint8_t era, int32_t year, int32_t month, int32_t day, uint8_t dayOfWeek, int32_t millis,
                      UErrorCode& status) const override;
    int32_t getOffset(uint8_t era, int32_t year, int32_t month, int32_t day, uint8_t dayOfWeek, int32_t millis,
                      int32_t monthLength, UErrorCode& status) const override;
    void getOffset(UDate date, UBool local, int32_t& rawOffset, int32_t& dstOffset, UErrorCode& status) const override;
    void setRawOffset(int32_t offsetMillis) override;
    int32_t getRawOffset() const override;
    UBool useDaylightTime() const override;
    UBool inDaylightTime(UDate date, UErrorCode& status) const override;
    UBool hasSameRules(const icu::TimeZone& other) const override;
    bool operator==(const icu::TimeZone& other) const override;
    SystemTimeZone* clone() const override;
    UClassID getDynamicClassID() const override;

private:
    SystemTimeZone(const icu::UnicodeString& id, cctz::time_zone zone);
    SystemTimeZone(const SystemTimeZone&) = default;

    cctz::time_zone zone_;
    int rawOffsetNow_ = 0;           // seconds, the standard offset today (what ICU asks getRawOffset for)
    bool daylightSavingNow_ = false; // whether daylight-saving time is kept within a year of today
    std::optional<int> constantOffset_;
};

} // namespace tarvo
