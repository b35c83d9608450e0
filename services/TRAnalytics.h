#pragma once
// Usage events: a name, optionally a screen name and string attributes, handed to the usage-event
// sink (the platform's local log unless another handler is installed).
#include <functional>
#include <map>
#include <string>

namespace tarvo {

inline constexpr const char* TRAnalyticsScreenNameKey = "Screen_name";

class TRAnalytics {
public:
    using Attributes = std::map<std::string, std::string>;
    using Handler = std::function<void(const std::string& name, const Attributes& attributes)>;

    static void logEvent(const std::string& name);
    // With the single attribute "Screen_name".
    static void logEvent(const std::string& name, const std::string& screen);
    // The attributes with "Screen_name" set to `screen` (replacing an entry of that key).
    static void logEvent(const std::string& name, const std::string& screen, const Attributes& attributes);
    static void logEvent(const std::string& name, const Attributes& attributes);

    // Sends events to `handler` instead of the platform sink; an empty handler restores the sink.
    static void setHandler(Handler handler);
};

} // namespace tarvo
