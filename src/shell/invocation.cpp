#include "shell/invocation.hpp"

#include <atomic>

namespace quillmere::shell {

struct Responder::State {
    explicit State(Deliver d) : deliver(std::move(d)) {}
    ~State() {
        if (!done.exchange(true)) deliver(nlohmann::json(nullptr));
    }
    Deliver deliver;
    std::atomic<bool> done{false};
};

Responder::Responder(Deliver deliver) : state_(std::make_shared<State>(std::move(deliver))) {}

void Responder::answer(CommandOutcome outcome) const {
    if (state_->done.exchange(true)) return;
    state_->deliver(std::move(outcome));
}

bool Responder::answered() const noexcept { return state_->done.load(); }

}  // namespace quillmere::shell
