#pragma once
// Clock times a map or panorama time slider must show and keep to the minute: moved to, then read
// again when a place in the same zone is chosen (each once came out a minute early).
namespace tarvo::slidercases {

struct ClockTime {
    int hour;
    int minute;
};

inline constexpr ClockTime kMinutes[] = {{1, 1}, {7, 42}, {13, 59}};

} // namespace tarvo::slidercases
