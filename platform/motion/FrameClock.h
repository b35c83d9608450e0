#pragma once
// The source of display frames that display links follow: the screen's 60 Hz clock on the GUI
// thread, or a clock a test advances by hand.
#include <QObject>
#include <QTimer>
#include <memory>
#include <vector>

namespace tarvo {

class DisplayLink;

class FrameClock {
public:
    static constexpr double kFrameRate = 60.0;

    virtual ~FrameClock();
    // Seconds on this clock's monotonic time base.
    virtual double now() const = 0;

    // The clock links use when made without one: the screen clock, unless another was installed.
    static std::shared_ptr<FrameClock> defaultClock();
    // Installs a clock for new links (tests); an empty pointer restores the screen clock.
    static void setDefaultClock(std::shared_ptr<FrameClock> clock);

protected:
    friend class DisplayLink;
    virtual void addLink(DisplayLink* link);
    virtual void removeLink(DisplayLink* link);
    bool hasLinks() const { return !links_.empty(); }
    // Delivers one frame at time t (the frame's start) to every running link.
    void deliverFrame(double t);

private:
    std::vector<DisplayLink*> links_;
};

// 60 frames per second from a timer of the GUI thread; runs only while some link is added.
class ScreenFrameClock : public QObject, public FrameClock {
    Q_OBJECT
public:
    ScreenFrameClock();
    ~ScreenFrameClock() override;
    double now() const override;

protected:
    void addLink(DisplayLink* link) override;
    void removeLink(DisplayLink* link) override;

private:
    void fire();
    void scheduleNext();

    QTimer timer_;
    double origin_ = 0;
    long long frame_ = 0;
};

// A clock that moves only when told: advance() delivers every frame boundary it passes.
class ManualFrameClock : public FrameClock {
public:
    explicit ManualFrameClock(double start = 0.0) : now_(start) {}
    double now() const override { return now_; }
    // Moves time forward and delivers a frame at every 1/60 s boundary crossed.
    void advance(double seconds);
    // Delivers n frames, 1/60 s apart.
    void step(int frames = 1);
    long long framesDelivered() const { return frames_; }

private:
    double now_;
    long long frames_ = 0;
};

} // namespace tarvo
