/*
 * Checks that a Responder and all its copies deliver exactly one outcome. The first resolve or
 * reject wins, a responder dropped unanswered delivers null, and threads racing to answer still
 * produce one delivery. A JSON text answer goes unchanged to the text channel when one is given;
 * otherwise it is parsed and delivered as a value. Also checks that ManagedState keeps the first
 * value stored for each type.
 */
#include "shell/invocation.hpp"
#include "shell/managed_state.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace quillmere::shell {
namespace {

struct Answers {
    std::mutex lock;
    std::vector<CommandOutcome> seen;
    // Stores each delivery under the lock, because the racing test delivers from several threads.
    Responder::Deliver sink() {
        return [this](CommandOutcome outcome) {
            std::lock_guard guard(lock);
            seen.push_back(std::move(outcome));
        };
    }
};

TEST(Responder, AnswersExactlyOnce) {
    Answers answers;
    {
        Responder responder(answers.sink());
        // The copy shares the answered state, so the reject through the original ends both; the
        // copy's resolve is dropped.
        const Responder copy = responder;
        responder.reject("Command x not found");
        copy.resolve(true);
        responder.resolve(false);
        EXPECT_TRUE(copy.answered());
    }
    ASSERT_EQ(answers.seen.size(), 1u);
    ASSERT_FALSE(answers.seen[0]);
    EXPECT_EQ(answers.seen[0].error(), "Command x not found");
}

TEST(Responder, ADroppedResponderAnswersNull) {
    Answers answers;
    { Responder responder(answers.sink()); }
    ASSERT_EQ(answers.seen.size(), 1u);
    ASSERT_TRUE(answers.seen[0]);
    EXPECT_TRUE(answers.seen[0]->is_null());
}

TEST(Responder, RacingThreadsStillAnswerOnce) {
    Answers answers;
    {
        Responder responder(answers.sink());
        std::vector<std::jthread> threads;
        // Each thread works on its own copy. The jthreads join when their vector is destroyed, and
        // that happens before responder is destroyed.
        for (int i = 0; i < 8; ++i) threads.emplace_back([responder, i] { responder.resolve(i); });
    }
    EXPECT_EQ(answers.seen.size(), 1u);
}

TEST(Responder, AJsonTextAnswerKeepsItsBytes) {
    Answers answers;
    std::vector<std::string> texts;
    {
        Responder responder(answers.sink(), [&](std::string text) { texts.push_back(std::move(text)); });
        responder.resolve_json_text(R"({"phase":"offline","lastError":null})");
        responder.reject("too late");
    }
    EXPECT_EQ(texts, (std::vector<std::string>{R"({"phase":"offline","lastError":null})"}));
    // Text sent to the text channel does not reach the deliver sink, and the later reject is
    // ignored.
    EXPECT_TRUE(answers.seen.empty());

    // Without a text channel the text is answered as the value it holds.
    { Responder(answers.sink()).resolve_json_text(R"({"b":1,"a":[]})"); }
    ASSERT_EQ(answers.seen.size(), 1u);
    ASSERT_TRUE(answers.seen[0]);
    // Compared as a parsed value, so the key order of the text does not matter.
    EXPECT_EQ(*answers.seen[0], (nlohmann::json{{"a", nlohmann::json::array()}, {"b", 1}}));
}

TEST(ManagedState, HoldsOneValuePerType) {
    struct Counter {
        int value;
    };
    ManagedState state;
    EXPECT_EQ(state.get<Counter>(), nullptr);
    EXPECT_TRUE(state.manage(Counter{1}));
    // A second store for a type that already has a value returns false and keeps the first value;
    // emplace follows the same rule.
    EXPECT_FALSE(state.manage(Counter{2}));
    EXPECT_FALSE(state.emplace<Counter>(3));
    ASSERT_NE(state.get<Counter>(), nullptr);
    EXPECT_EQ(state.get<Counter>()->value, 1);
    EXPECT_TRUE(state.emplace<std::mutex>());  // a type that cannot move is built in place
    EXPECT_EQ(state.size(), 2u);
}

}  // namespace
}  // namespace quillmere::shell
