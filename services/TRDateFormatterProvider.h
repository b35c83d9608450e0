#pragma once
// The two shared time formatters: 24-hour "HH:mm" and 12-hour "h:mma" with "am"/"pm". Every caller
// gets the same two objects; a time zone set on one through any holder holds for all. Code that
// needs a zone of its own copies the formatter (std::make_shared<DateFormatter>(*shared)) first.
// GUI thread only.
#include "services/DateFormatter.h"

#include <memory>

namespace tarvo {

class TRSettingsManager;

inline constexpr const char* TR24HourTimeFormat = "HH:mm";
inline constexpr const char* TR12HourTimeFormat = "h:mma";

class TRDateFormatterProvider {
public:
    // The 24-hour formatter when the time-format preference is 24-hour, else the 12-hour one.
    static std::shared_ptr<DateFormatter> preferredTimeFormatter();
    static std::shared_ptr<DateFormatter> preferredTimeFormatter(const TRSettingsManager& settings);
    static std::shared_ptr<DateFormatter> shared24HourTimeFormatter();
    static std::shared_ptr<DateFormatter> shared12HourTimeFormatter();
};

} // namespace tarvo
