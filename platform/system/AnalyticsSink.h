#pragma once
// The usage-event sink: each event is appended as one JSON line
//   {"time":"2024-05-01T12:00:00.000Z","event":"name","parameters":{"key":"value"}}
// to a local log file. Nothing is sent anywhere.
#include "platform/core/Instant.h"
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace tarvo {

class AnalyticsSink {
public:
    using Parameters = std::map<std::string, std::string>;

    // The process-wide sink, writing to defaultLogPath() (re-read after resetSharedForTesting).
    static AnalyticsSink& shared();
    static void resetSharedForTesting();
    // $TARVO_STATE_HOME/analytics.log when set, else $XDG_STATE_HOME/tarvo/analytics.log, else
    // ~/.local/state/tarvo/analytics.log.
    static std::filesystem::path defaultLogPath();

    explicit AnalyticsSink(std::filesystem::path logFile);
    ~AnalyticsSink();
    AnalyticsSink(const AnalyticsSink&) = delete;
    AnalyticsSink& operator=(const AnalyticsSink&) = delete;

    // Turns logging on or off (on by default); events logged while off are dropped.
    void setEnabled(bool enabled);
    bool isEnabled() const;
    const std::filesystem::path& logPath() const;

    // Appends one line (folder and file made as needed, file mode 0600). Returns false when the
    // line could not be written; the event is then dropped. Thread-safe.
    bool logEvent(const std::string& name, const Parameters& parameters = {});
    bool logEvent(const std::string& name, const Parameters& parameters, Instant at);

    // The JSON line logEvent writes (without the line break).
    static std::string formatLine(const std::string& name, const Parameters& parameters, Instant at);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tarvo
