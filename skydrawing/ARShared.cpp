/*
 * Uses the provider's shared "HH:mm" formatter when it has one, else a new one, and reads the
 * 24-hour preference as the setting value 1.
 */
#include "skydrawing/ARShared.h"
#include "services/TRDateFormatterProvider.h"
#include "services/TRSettingsManager.h"

namespace tarvo::ar {

DateFormatter shared24HourTimeFormatter() {
    if (const auto shared = TRDateFormatterProvider::shared24HourTimeFormatter())
        return *shared;
    return DateFormatter("HH:mm");
}

bool prefers24HourTime() { return TRSettingsManager::sharedInstance().preferredTimeFormat() == 1; }

} // namespace tarvo::ar
