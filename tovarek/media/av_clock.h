#ifndef MEDIA_AV_CLOCK_H
#define MEDIA_AV_CLOCK_H

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <QObject>

namespace tqav {

// A media clock in seconds. Started, it advances with the wall clock times
// its speed; paused or reset it stands still. The player's master clock paces
// the video and audio threads; a second clock of the caller's own can drive it
// through updateExternalClock (the external type), which is how a controller
// keeps the player on a time line of its choosing.
//
// Threads: every function may be called from any thread; the setters usually
// come from the GUI thread and value() from the player's threads too.
class AVClock : public QObject
{
    Q_OBJECT

public:
    enum ClockType {
        AudioClock,
        ExternalClock,
        VideoClock,
    };
    Q_ENUM(ClockType)

    explicit AVClock(QObject *parent = nullptr);
    ~AVClock() override;

    void setClockType(ClockType type);
    ClockType clockType() const;
    // Whether the player may pick the clock type itself; ours never does, the
    // flag is kept for callers that set it.
    void setClockAuto(bool automatic);
    bool isClockAuto() const;

    // Back to 0, stopped, inactive.
    void reset();
    // Runs from the current value.
    void start();
    // Stands still (true) or runs on (false); nothing before start().
    void pause(bool paused);
    bool isPaused() const;
    // Running, or paused after a start: false after reset().
    bool isActive() const;

    // Rate against the wall clock; values of 0 or below are ignored.
    void setSpeed(qreal speed);
    qreal speed() const;

    // Seconds.
    double value() const;

    // External type only: the clock takes `msecs` / 1000 seconds, or the
    // value of `clock`, and runs on from there when started.
    void updateExternalClock(qint64 msecs);
    void updateExternalClock(const AVClock &clock);

signals:
    void started();
    void paused(bool paused);
    void resetted();

protected:
    using Clock = std::chrono::steady_clock;

    // The wall clock the value runs against. Called with the clock's lock
    // held, from any thread. Tests give a clock a time source of their own
    // here, so what they assert does not hang on how fast the machine is.
    virtual Clock::time_point now() const;

private:
    friend class AVPlayer;
    friend class VideoThread;
    friend class AudioThread;
    friend class DecoderThread;

    // Sets the value whatever the type: the player's own moves (a finished
    // seek, a start, a frame step).
    void setTime(double seconds);
    // Counts the changes of the clock and the wakeAll() calls.
    quint64 generation() const;
    // Waits until the clock reaches `seconds` (true) or the generation moves
    // past `generation` (false): any change of the clock or wakeAll(). Take
    // the generation before checking your own reasons to stop, so a wake-up
    // between that check and the wait is not lost.
    bool waitUntil(double seconds, quint64 generation);
    // Wakes every thread in waitUntil.
    void wakeAll();

    double valueLocked() const;
    void setTimeLocked(double seconds);
    void changedLocked();

    mutable std::mutex mutex_; // guards everything below
    std::condition_variable changed_;
    quint64 generation_ = 0;
    ClockType type_ = AudioClock;
    bool auto_ = true;
    bool active_ = false;
    bool paused_ = false;
    qreal speed_ = 1.0;
    double base_ = 0.0; // value at baseTime_
    Clock::time_point baseTime_; // when running, the value grows from here (set by start())
};

} // namespace tqav

#endif // MEDIA_AV_CLOCK_H
