#include "runtime/linger_policy.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <string>

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;

constexpr nanoseconds longest = 50us;

// One thing that happens to the lane: a task handed over `gap` after the one before, or the end of
// the linger given last (caught a task after spinning `spun`, or ran out after it).
struct Step {
    enum Kind { task, caught, ran_out } kind;
    nanoseconds time;
};
Step task(nanoseconds gap) { return {Step::task, gap}; }
Step caught(nanoseconds spun) { return {Step::caught, spun}; }
Step ran_out(nanoseconds spun) { return {Step::ran_out, spun}; }

// Plays the steps on a policy with a clock of its own and gives the linger after the last task.
nanoseconds linger_after(std::initializer_list<Step> steps) {
    LingerPolicy policy(longest);
    LingerPolicy::TimePoint now(1s);
    nanoseconds linger{-1};
    for (const Step& step : steps) {
        switch (step.kind) {
        case Step::task:
            now += step.time;
            linger = policy.after_task(now);
            break;
        case Step::caught: policy.linger_ended(true, step.time); break;
        case Step::ran_out: policy.linger_ended(false, step.time); break;
        }
    }
    return linger;
}

TEST(LingerPolicy, LingersOnlyInAQuickRunOfCallsAndWhileLingersPay) {
    const struct Case {
        const char* what;
        std::initializer_list<Step> history;
        nanoseconds linger;
    } cases[] = {
        {"the first task: no gap known", {task(0us)}, 0us},
        {"back to back, 10 us apart: twice the gap", {task(0us), task(10us)}, 20us},
        {"2 us apart: never less than a quarter of the longest", {task(0us), task(2us)}, 12500ns},
        {"25 us apart: twice that is the longest", {task(0us), task(25us)}, 50us},
        {"26 us apart: beyond half the longest", {task(0us), task(26us)}, 0us},
        {"steady 5,000 a second", {task(0us), task(200us), task(200us), task(200us)}, 0us},
        {"steady 2,000 a second", {task(0us), task(500us), task(500us), task(500us)}, 0us},
        {"steady 1,000 a second", {task(0us), task(1ms), task(1ms), task(1ms)}, 0us},
        {"a quick call after a long pause", {task(0us), task(1s), task(5us)}, 12500ns},
        {"the clock went back", {task(10us), task(-5us)}, 0us},
        {"a run whose lingers catch the next call quickly",
         {task(0us), task(5us), caught(3us), task(4us), caught(3us), task(4us)},
         12500ns},
        {"right after a linger that ran out: the next chance is let go",
         {task(0us), task(5us), ran_out(12500ns), task(5us)},
         0us},
        {"the chance after that is taken again", {task(0us), task(5us), ran_out(12500ns), task(5us), task(5us)}, 12500ns},
        {"a catch after spinning longer than half the longest did not pay",
         {task(0us), task(20us), caught(30us), task(20us)},
         0us},
        {"a long gap is no chance and leaves the one to let go",
         {task(0us), task(5us), ran_out(12500ns), task(1ms), task(5us)},
         0us},
        {"a linger that paid starts afresh",
         {task(0us), task(5us), ran_out(12500ns), task(5us), task(5us), caught(2us), task(5us)},
         12500ns},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(linger_after(c.history), c.linger);
    }
}

// Calls in pairs (say, the status and the live room together, once a second): the second of each
// pair is a chance to linger, and no linger ever catches anything.
TEST(LingerPolicy, LingersThatKeepRunningOutAreTriedEverMoreRarelyButAtLeastEvery64thChance) {
    LingerPolicy policy(longest);
    LingerPolicy::TimePoint now(1s);
    std::string tried;
    for (int pair = 0; pair < 200; ++pair) {
        now += 1s;
        EXPECT_EQ(policy.after_task(now), 0ns);
        now += 5us;
        const nanoseconds linger = policy.after_task(now);
        tried += linger > 0ns ? 'x' : '.';
        if (linger > 0ns) policy.linger_ended(false, linger);
    }
    const std::string expected = "x" + std::string(1, '.') + "x" + std::string(3, '.') + "x" + std::string(7, '.') + "x" +
                                 std::string(15, '.') + "x" + std::string(31, '.') + "x" + std::string(63, '.') + "x" +
                                 std::string(63, '.') + "x" + std::string(9, '.');
    EXPECT_EQ(tried, expected);
}

}  // namespace
}  // namespace quillmere
