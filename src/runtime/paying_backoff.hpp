#pragma once

#include <algorithm>

namespace quillmere {

/// Whether to spend processor on a bet that only saves a wake-up (a worker spinning for the next
/// task, a thread spinning for an answer), from how the last bets went: after n bets in a row that
/// did not pay, the next 2^n - 1 chances are let go (n at most 6, so a pattern of calls that made the
/// bets fail is tried again at least every 64th chance); a bet that paid starts afresh.
class PayingBackoff {
public:
    /// A chance to bet: true when to take it.
    bool take_chance() noexcept {
        if (skip_ == 0) return true;
        --skip_;
        return false;
    }

    /// How a bet that was taken ended.
    void settled(bool paid) noexcept {
        if (paid) {
            unpaid_ = 0;
            skip_ = 0;
            return;
        }
        unpaid_ = std::min(unpaid_ + 1, most_unpaid);
        skip_ = (1u << unpaid_) - 1;
    }

private:
    static constexpr unsigned most_unpaid = 6;
    unsigned unpaid_ = 0;  // bets in a row that did not pay
    unsigned skip_ = 0;  // chances still to let go
};

}  // namespace quillmere
