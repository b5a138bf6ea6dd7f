#pragma once

#include "runtime/paying_backoff.hpp"

#include <chrono>
#include <optional>

namespace quillmere {

/// Whether a worker of the warm lane stays awake after a task, and for how long: a decision over the
/// recent gaps between the lane's tasks and how the recent lingers ended, with the time handed in.
///
/// A lingering worker burns a processor for as long as it spins, and catching the next task saves
/// only one wake-up of a sleeping worker (and of the thread waiting for the answer), which costs
/// about the processor of ten or twenty microseconds of spinning. So a worker lingers only where
/// spinning is the cheaper way:
///  - after a task that came at most half the longest linger after the one before (calls in a quick
///    run, each sent as soon as the one before was answered), and for twice that gap (the next call is
///    likely about one gap later), never less than a quarter of the longest linger (a gap of a few
///    microseconds jitters by as much) nor more than the longest;
///  - while lingers pay: one pays when it catches a task within half the longest linger. One that ran
///    out, or caught a task only after spinning longer, did not, and PayingBackoff lets the next
///    chances go (calls that come in pairs, say, stop keeping a worker awake after the second).
/// Calls that come at a steady rate further apart are never lingered for.
class LingerPolicy {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    explicit LingerPolicy(std::chrono::nanoseconds longest_linger) noexcept : longest_linger_(longest_linger) {}

    /// A task handed to the lane at `now`: how long the worker that runs it lingers after it (zero
    /// for not at all).
    std::chrono::nanoseconds after_task(TimePoint now) noexcept;

    /// A linger that was given ended: caught a task after spinning for `spun`, or ran out.
    void linger_ended(bool caught, std::chrono::nanoseconds spun) noexcept;

private:
    std::chrono::nanoseconds longest_linger_;
    std::optional<TimePoint> last_task_;
    PayingBackoff backoff_;
};

}  // namespace quillmere
