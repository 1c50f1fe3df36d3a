#pragma once
// The pause between the looks of a lock wait in a test where processes race
// for the same locks. The lock layer looks at a lock at most 31 times however
// long the wait the settings ask for, so what a busy machine needs (a holder
// it deschedules for a second or more must still be waited out) has to come
// from the pause itself: the first pause of a commit is a fifth of a
// millisecond, so a lock held for one file operation is had at once, and
// each pause after it doubles up to a second, so that the 31 looks of one
// wait span some twenty seconds.
#include <time.h>

#include <algorithm>

#include "platform/Clock.h"

namespace plat::testing {

class RacePause {
public:
    // This process's pauses from now on (in a forked terminal: after the fork).
    static void Use()
    {
        Begin();
        SetPauseHook([](int) { Sleep(); });
    }
    // A commit starts: its first pause is short again.
    static void Begin() { NextMicroseconds() = kFirst; }

private:
    static constexpr long kFirst = 200;
    static constexpr long kLongest = 1000000;

    static long& NextMicroseconds()
    {
        static long next = kFirst;
        return next;
    }
    static void Sleep()
    {
        long& next = NextMicroseconds();
        const long us = next;
        next = std::min(next * 2, kLongest);
        timespec t{us / 1000000, (us % 1000000) * 1000};
        while (::nanosleep(&t, &t) != 0) {
        }
    }
};

} // namespace plat::testing
