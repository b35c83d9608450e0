/*
 * Appends analytics events to a log file as JSON, one object per line with the time, the event
 * name and string parameters. formatLine builds the line, escaping strings through
 * appendJsonString and stamping the time in UTC with isoTime. logEvent, under the sink's own
 * mutex, creates the folder when it is missing, appends the line in one write and cuts a partial
 * write back off. One shared sink, made on first use at defaultLogPath, sits behind a separate
 * mutex. After setEnabled(false), logEvent writes nothing and returns false.
 */
#include "platform/system/AnalyticsSink.h"

#include "platform/system/FileUtilities.h"
#include "platform/system/Utf8.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvo {

namespace {

// Appends `text` as a JSON string; invalid UTF-8 bytes become U+FFFD.
void appendJsonString(std::string& out, const std::string& text) {
    out += '"';
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
            }
            ++i;
            continue;
        }
        // Bytes of 0x80 and up are copied as a whole UTF-8 sequence; a length of 0 marks a bad
        // byte, which becomes U+FFFD, and the scan goes on at the next byte.
        const std::size_t len = utf8SequenceLength(std::string_view(text).substr(i));
        if (len > 0) {
            out.append(text, i, len);
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    out += '"';
}

std::string isoTime(Instant at) {
    double seconds = at.secondsSince1970();
    if (!std::isfinite(seconds))
        seconds = 0;
    double whole = std::floor(seconds);
    // Rounding can reach a whole second: 1.9996 s gives 1000 ms, which is carried over to 2 s and
    // 0 ms.
    int millis = static_cast<int>(std::lround((seconds - whole) * 1000.0));
    if (millis >= 1000) {
        millis -= 1000;
        whole += 1;
    }
    const std::time_t t = static_cast<std::time_t>(whole);
    std::tm tm{};
    if (!::gmtime_r(&t, &tm))
        return "1970-01-01T00:00:00.000Z";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
    return buf;
}

std::mutex& sharedMutex() {
    static std::mutex m;
    return m;
}
std::unique_ptr<AnalyticsSink>& sharedSlot() {
    static std::unique_ptr<AnalyticsSink> s;
    return s;
}

} // namespace

struct AnalyticsSink::Impl {
    std::filesystem::path path;
    std::mutex mutex;
    bool enabled = true;
};

AnalyticsSink& AnalyticsSink::shared() {
    std::lock_guard lock(sharedMutex());
    if (!sharedSlot())
        sharedSlot() = std::make_unique<AnalyticsSink>(defaultLogPath());
    return *sharedSlot();
}

void AnalyticsSink::resetSharedForTesting() {
    std::lock_guard lock(sharedMutex());
    sharedSlot().reset();
}

// TARVO_STATE_HOME wins when it is set and non-empty; XDG_STATE_HOME is used only when it is an
// absolute path; otherwise the file goes under the home directory.
std::filesystem::path AnalyticsSink::defaultLogPath() {
    if (const char* own = std::getenv("TARVO_STATE_HOME"); own && *own)
        return std::filesystem::path(own) / "analytics.log";
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg && xdg[0] == '/')
        return std::filesystem::path(xdg) / "tarvo" / "analytics.log";
    return homeDirectory() / ".local" / "state" / "tarvo" / "analytics.log";
}

AnalyticsSink::AnalyticsSink(std::filesystem::path logFile) : impl_(std::make_unique<Impl>()) {
    impl_->path = std::move(logFile);
}

AnalyticsSink::~AnalyticsSink() = default;

void AnalyticsSink::setEnabled(bool enabled) {
    std::lock_guard lock(impl_->mutex);
    impl_->enabled = enabled;
}

bool AnalyticsSink::isEnabled() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->enabled;
}

const std::filesystem::path& AnalyticsSink::logPath() const { return impl_->path; }

bool AnalyticsSink::logEvent(const std::string& name, const Parameters& parameters) {
    return logEvent(name, parameters, Instant::now());
}

bool AnalyticsSink::logEvent(const std::string& name, const Parameters& parameters, Instant at) {
    // The lock is held through the write, so one sink writes one line at a time.
    std::lock_guard lock(impl_->mutex);
    if (!impl_->enabled)
        return false;
    const std::string line = formatLine(name, parameters, at) + "\n";
    const auto folder = impl_->path.parent_path();
    std::error_code ec;
    // The folder's mode is set to 0700 only when the folder did not exist; existing folders keep
    // their mode.
    if (!folder.empty() && !std::filesystem::exists(folder, ec)) {
        std::filesystem::create_directories(folder, ec);
        if (ec)
            return false;
        ::chmod(folder.c_str(), 0700);
    }
    // The file is opened anew for each event, created readable by its owner only, and in append
    // mode so each write lands at the current end.
    const int fd = ::open(impl_->path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // One write per line, so lines from several writers never interleave. A line is written whole
    // or not at all: after a short write (a full disk) the file is cut back to where the line began,
    // so the next event is never glued onto a partial line.
    struct stat before {};
    // The size before writing is the point a partial line is cut back to.
    const bool sized = ::fstat(fd, &before) == 0;
    ssize_t w = 0;
    do {
        w = ::write(fd, line.data(), line.size());
    } while (w < 0 && errno == EINTR);
    const bool ok = w == static_cast<ssize_t>(line.size());
    // Only a partial write needs cutting; a failed write (-1) or an empty one added nothing.
    if (!ok && w > 0 && sized) {
        if (::ftruncate(fd, before.st_size) != 0) {
            // Nothing more can be done; the next line still starts on its own line.
        }
    }
    ::close(fd);
    return ok;
}

std::string AnalyticsSink::formatLine(const std::string& name, const Parameters& parameters, Instant at) {
    // For name open and one parameter k=v at time zero, this gives
    // {"time":"1970-01-01T00:00:00.000Z","event":"open","parameters":{"k":"v"}}.
    std::string out = "{\"time\":\"" + isoTime(at) + "\",\"event\":";
    appendJsonString(out, name);
    out += ",\"parameters\":{";
    bool first = true;
    for (const auto& [key, value] : parameters) {
        if (!first)
            out += ',';
        first = false;
        appendJsonString(out, key);
        out += ':';
        appendJsonString(out, value);
    }
    out += "}}";
    return out;
}

} // namespace tarvo
