#include "fake_clock.h"

#include <atomic>

#include <dlfcn.h>
#include <sys/time.h>
#include <time.h>

namespace {

std::atomic<int64_t> wallShiftNs {0};
std::atomic<int64_t> monotonicShiftNs {0};

constexpr int64_t kNsPerSecond = 1000000000;

using ClockGettime = int (*)(clockid_t, struct timespec *);
using Gettimeofday = int (*)(struct timeval *, void *);

ClockGettime realClockGettime()
{
    static const auto real = reinterpret_cast<ClockGettime>(dlsym(RTLD_NEXT, "clock_gettime"));
    return real;
}

void shift(struct timespec *ts, int64_t ns)
{
    const int64_t total = int64_t(ts->tv_sec) * kNsPerSecond + ts->tv_nsec + ns;
    ts->tv_sec = time_t(total / kNsPerSecond);
    ts->tv_nsec = long(total % kNsPerSecond);
}

} // namespace

namespace fakeclock {

void shiftWallClock(int64_t milliseconds)
{
    wallShiftNs += milliseconds * 1000000;
}

void shiftMonotonicClock(int64_t milliseconds)
{
    monotonicShiftNs += milliseconds * 1000000;
}

void reset()
{
    wallShiftNs = 0;
    monotonicShiftNs = 0;
}

} // namespace fakeclock

extern "C" int clock_gettime(clockid_t clock, struct timespec *ts)
{
    const int result = realClockGettime()(clock, ts);
    if (result != 0)
        return result;
    switch (clock) {
    case CLOCK_REALTIME:
    case CLOCK_REALTIME_COARSE:
        shift(ts, wallShiftNs);
        break;
    case CLOCK_MONOTONIC:
    case CLOCK_MONOTONIC_COARSE:
    case CLOCK_MONOTONIC_RAW:
    case CLOCK_BOOTTIME:
        shift(ts, monotonicShiftNs);
        break;
    default:
        break;
    }
    return result;
}

extern "C" int gettimeofday(struct timeval *tv, void *)
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    tv->tv_sec = ts.tv_sec;
    tv->tv_usec = ts.tv_nsec / 1000;
    return 0;
}

extern "C" time_t time(time_t *out)
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    if (out)
        *out = ts.tv_sec;
    return ts.tv_sec;
}
