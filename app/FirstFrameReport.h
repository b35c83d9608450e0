#pragma once
// Start-up timing: with TARVO_EXIT_AFTER_FIRST_FRAME=1 in the environment the program prints, when
// its window has painted its first frame, one line
//   tarvo: first frame <ms> ms after start, at monotonic <ns> ns, realtime <s> s, main thread <ms> ms
//   CPU, <n> page faults (process <n>)
// and quits. The monotonic stamp is the system's CLOCK_MONOTONIC, so a launcher that read the same
// clock before starting the program gets the whole cold start.
#include <QObject>
#include <cstdint>

class QWidget;

namespace tarvo {

inline constexpr const char* kExitAfterFirstFrameVariable = "TARVO_EXIT_AFTER_FIRST_FRAME";

// CLOCK_MONOTONIC in nanoseconds.
std::int64_t monotonicNanoseconds();

class FirstFrameReport : public QObject {
    Q_OBJECT
public:
    // Whether the variable asks for the report.
    static bool requested();
    // Watches `window` when the variable is set; `startNanoseconds` is when main began.
    static void installIfRequested(QWidget* window, std::int64_t startNanoseconds);

    FirstFrameReport(QWidget* window, std::int64_t startNanoseconds);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::int64_t start_;
    bool reported_ = false;
};

} // namespace tarvo
