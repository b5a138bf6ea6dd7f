/*
 * Turns the gap since the lane's previous task into a linger length, gated by PayingBackoff, and
 * reports to the backoff whether each finished linger paid.
 */
#include "runtime/linger_policy.hpp"

#include <algorithm>
#include <utility>

namespace quillmere {

std::chrono::nanoseconds LingerPolicy::after_task(TimePoint now) noexcept {
    const std::optional<TimePoint> previous = std::exchange(last_task_, now);
    if (!previous || now < *previous) return {};  // no gap known
    const std::chrono::nanoseconds gap = now - *previous;
    if (gap > longest_linger_ / 2) return {};
    if (!backoff_.take_chance()) return {};
    // With a 50 µs longest linger, a 10 µs gap gives 20 µs, while a 3 µs gap is raised to the 12.5
    // µs floor.
    return std::clamp(2 * gap, longest_linger_ / 4, longest_linger_);
}

void LingerPolicy::linger_ended(bool caught, std::chrono::nanoseconds spun) noexcept {
    backoff_.settled(caught && spun <= longest_linger_ / 2);
}

}  // namespace quillmere
