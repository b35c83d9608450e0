#pragma once

#include <filesystem>
#include <system_error>

namespace tarvo {

// Motion sensors and compasses reach Linux programs through the kernel's industrial I/O devices;
// with none of them no sensor backend can give a reading, and asking Qt would load every sensor
// plugin.
inline bool industrialIoDevicesPresent() {
    std::error_code error;
    const std::filesystem::directory_iterator devices("/sys/bus/iio/devices", error);
    return !error && devices != std::filesystem::directory_iterator();
}

} // namespace tarvo
