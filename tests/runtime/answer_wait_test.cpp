/*
 * Checks AnswerWait by table. Each case replays a sequence of handed-over commands on a fresh 200
 * us wait and compares the wait given to the last one. The cases expect no wait for a command that
 * won't be answered at once. After a wait runs out, one or more later chances are expected to go
 * without a wait.
 */
#include "runtime/answer_wait.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>

namespace quillmere {
namespace {

using namespace std::chrono_literals;

// A command handed over, and how the wait for its answer ended when there was one.
struct Call {
    bool answers_at_once;
    // Read only when before_answer gave a positive wait; the default suits calls whose wait got
    // its answer.
    enum Ending { answered, ran_out } ending = answered;
};

TEST(AnswerWait, WaitsForAnAnswerThatFollowsAtOnceWhileSuchWaitsGetTheirAnswers) {
    const struct Case {
        const char* what;
        std::initializer_list<Call> calls;
        std::chrono::microseconds last_wait;
    } cases[] = {
        {"a command a sleeping worker took", {{false}}, 0us},
        {"one a worker that was awake took", {{true}}, 200us},
        {"after a wait that got its answer", {{true, Call::answered}, {true}}, 200us},
        {"right after a wait that ran out: let go", {{true, Call::ran_out}, {true}}, 0us},
        {"the one after that is waited for again", {{true, Call::ran_out}, {true}, {true}}, 200us},
        {"a command with nothing to wait for is no chance", {{true, Call::ran_out}, {false}, {true}}, 0us},
        {"two that ran out in a row: three let go",
         {{true, Call::ran_out}, {true}, {true, Call::ran_out}, {true}, {true}, {true}},
         0us},
        {"and the fourth waited for",
         {{true, Call::ran_out}, {true}, {true, Call::ran_out}, {true}, {true}, {true}, {true}},
         200us},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnswerWait wait(200us);
        std::chrono::microseconds last{-1};
        for (const Call& call : c.calls) {
            last = wait.before_answer(call.answers_at_once);
            // ended is reported only for calls that were given a wait, since zero means nothing
            // was waited for. A call that was let go therefore records no ending.
            if (last > 0us) wait.ended(call.ending == Call::answered);
        }
        EXPECT_EQ(last, c.last_wait);
    }
}

}  // namespace
}  // namespace quillmere
