#include "media/av_clock.h"

namespace tqav {

AVClock::AVClock(QObject *parent)
    : QObject(parent)
{ }

AVClock::~AVClock() = default;

AVClock::Clock::time_point AVClock::now() const
{
    return Clock::now();
}

void AVClock::setClockType(ClockType type)
{
    std::lock_guard<std::mutex> lock(mutex_);
    type_ = type;
}

AVClock::ClockType AVClock::clockType() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return type_;
}

void AVClock::setClockAuto(bool automatic)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto_ = automatic;
}

bool AVClock::isClockAuto() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return auto_;
}

void AVClock::reset()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        active_ = false;
        paused_ = false;
        base_ = 0.0;
        baseTime_ = now();
        changedLocked();
    }
    emit resetted();
}

void AVClock::start()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        base_ = valueLocked();
        baseTime_ = now();
        active_ = true;
        paused_ = false;
        changedLocked();
    }
    emit started();
}

void AVClock::pause(bool pause)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!active_ || paused_ == pause)
            return;
        base_ = valueLocked();
        baseTime_ = now();
        paused_ = pause;
        changedLocked();
    }
    emit paused(pause);
}

bool AVClock::isPaused() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return paused_;
}

bool AVClock::isActive() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return active_;
}

void AVClock::setSpeed(qreal speed)
{
    // A zero or negative rate would stop the time line for good (or run it
    // backwards) and leave every waiting thread asleep.
    if (!(speed > 0.0))
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    base_ = valueLocked();
    baseTime_ = now();
    speed_ = speed;
    changedLocked();
}

qreal AVClock::speed() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return speed_;
}

double AVClock::value() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return valueLocked();
}

void AVClock::updateExternalClock(qint64 msecs)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (type_ != ExternalClock)
        return;
    setTimeLocked(double(msecs) / 1000.0);
}

void AVClock::updateExternalClock(const AVClock &clock)
{
    if (&clock == this)
        return;
    // Read the source first: holding both locks at once could deadlock
    // against a call going the other way.
    const double v = clock.value();
    std::lock_guard<std::mutex> lock(mutex_);
    if (type_ != ExternalClock)
        return;
    setTimeLocked(v);
}

void AVClock::setTime(double seconds)
{
    std::lock_guard<std::mutex> lock(mutex_);
    setTimeLocked(seconds);
}

quint64 AVClock::generation() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return generation_;
}

bool AVClock::waitUntil(double seconds, quint64 generation)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (generation_ != generation)
        return false;
    const double now = valueLocked();
    if (now >= seconds)
        return true;
    const auto woken = [this, generation] { return generation_ != generation; };
    if (!active_ || paused_) {
        changed_.wait(lock, woken);
        return false;
    }
    double wallSeconds = (seconds - now) / speed_;
    // Bounded, so a wild time stamp can neither overflow the duration nor put
    // the thread to sleep for good; the caller simply waits again.
    if (!(wallSeconds < 0.5))
        wallSeconds = 0.5;
    const auto timeout = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wallSeconds));
    if (changed_.wait_for(lock, timeout, woken))
        return false;
    return valueLocked() >= seconds;
}

void AVClock::wakeAll()
{
    std::lock_guard<std::mutex> lock(mutex_);
    changedLocked();
}

double AVClock::valueLocked() const
{
    if (!active_ || paused_)
        return base_;
    const std::chrono::duration<double> elapsed = now() - baseTime_;
    return base_ + elapsed.count() * speed_;
}

void AVClock::setTimeLocked(double seconds)
{
    base_ = seconds;
    baseTime_ = now();
    changedLocked();
}

void AVClock::changedLocked()
{
    ++generation_;
    changed_.notify_all();
}

} // namespace tqav
