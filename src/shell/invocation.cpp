/*
 * Responder keeps one shared state across its copies, so whichever copy answers first, on any
 * thread, wins, and the last copy to go answers null if nobody did.
 */
#include "shell/invocation.hpp"

#include <atomic>

namespace quillmere::shell {

struct Responder::State {
    State(Deliver d, DeliverText t) : deliver(std::move(d)), deliver_text(std::move(t)) {}
    ~State() {
        // Runs when the last copy is destroyed; exchange keeps this from answering twice.
        if (!done.exchange(true)) deliver(nlohmann::json(nullptr));
    }
    Deliver deliver;
    DeliverText deliver_text;
    std::atomic<bool> done{false};
};

Responder::Responder(Deliver deliver, DeliverText deliver_text)
    : state_(std::make_shared<State>(std::move(deliver), std::move(deliver_text))) {}

void Responder::resolve_json_text(std::string json_text) const {
    // The exchange claims the single answer; every later call returns without delivering.
    if (state_->done.exchange(true)) return;
    if (state_->deliver_text) return state_->deliver_text(std::move(json_text));
    // Parsed without exceptions: text that is not JSON becomes an error answer instead.
    nlohmann::json value = nlohmann::json::parse(json_text, nullptr, false);
    if (value.is_discarded()) return state_->deliver(std::unexpected(std::string("the command answered malformed JSON")));
    state_->deliver(std::move(value));
}

void Responder::answer(CommandOutcome outcome) const {
    if (state_->done.exchange(true)) return;
    state_->deliver(std::move(outcome));
}

bool Responder::answered() const noexcept { return state_->done.load(); }

}  // namespace quillmere::shell
