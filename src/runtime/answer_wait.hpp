#pragma once

#include "runtime/paying_backoff.hpp"

#include <chrono>

namespace quillmere {

/// How long the thread that has just handed a command over spins for its answer, with how the last
/// such waits went. It waits only when the command started at once on a worker that was awake and
/// only reads published state, so that its answer follows within microseconds, and only while such
/// waits pay: one that ran out (the worker was held up, say on a busy machine) spun for nothing, and
/// PayingBackoff lets the next chances go. Used by one thread only.
class AnswerWait {
public:
    explicit AnswerWait(std::chrono::microseconds grace) noexcept : grace_(grace) {}

    /// The wait for the answer of a command just handed over (zero for none).
    std::chrono::microseconds before_answer(bool answers_at_once) noexcept {
        return answers_at_once && backoff_.take_chance() ? grace_ : std::chrono::microseconds::zero();
    }

    /// How a wait that was given ended: with the answer, or it ran out.
    void ended(bool answered) noexcept { backoff_.settled(answered); }

private:
    std::chrono::microseconds grace_;
    PayingBackoff backoff_;
};

}  // namespace quillmere
