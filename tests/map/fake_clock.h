#ifndef TESTS_MAP_FAKE_CLOCK_H
#define TESTS_MAP_FAKE_CLOCK_H

#include <cstdint>

// Shifts the process's clocks as the test says: the wall clock (as a user
// or a time service setting the date would) and the monotonic clock (as a
// machine that was suspended for a while). Linked into one test program,
// it stands in for the C library's clock functions for Qt as well.
namespace fakeclock {

void shiftWallClock(int64_t milliseconds);
void shiftMonotonicClock(int64_t milliseconds);
void reset();

} // namespace fakeclock

#endif // TESTS_MAP_FAKE_CLOCK_H
