#pragma once

// How long the folder locks of one user action may wait, in all, for another
// copy of the program. An action (a save, an activation, a delete) opens one
// deadline for its whole length, and every FolderLock that it takes on the
// way waits until that same moment at most: a copy that holds its lock for
// long costs the action the budget once, not once per lock. A lock taken
// outside any action waits the budget on its own.

#include <chrono>

class LockDeadline {
public:
    using Clock = std::chrono::steady_clock;

    // Long enough for another copy's save (milliseconds), short enough that a
    // window never seems frozen.
    static constexpr std::chrono::milliseconds kBudget{2000};

    // For the life of the object, on this thread. An inner deadline never
    // reaches past the outer one.
    explicit LockDeadline(std::chrono::milliseconds budget = kBudget);
    ~LockDeadline();
    LockDeadline(const LockDeadline &) = delete;
    LockDeadline &operator=(const LockDeadline &) = delete;

    // The innermost deadline of this thread, or kBudget from now without one.
    static Clock::time_point Current();

private:
    Clock::time_point at_;
    const LockDeadline *outer_;
};
