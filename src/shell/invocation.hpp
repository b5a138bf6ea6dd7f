#pragma once

#include <nlohmann/json.hpp>

#include <expected>
#include <functional>
#include <memory>
#include <string>

namespace quillmere::shell {

/// Where a command came from, as the shell saw it: the labels of the calling window and web view
/// and the web view's current address. Never taken from the message itself.
struct CallerContext {
    std::string window_label;
    std::string webview_label;
    std::string page_url;
    bool app_origin = false;
};

/// What a command answers: a JSON value, or the one error text the page will read.
using CommandOutcome = std::expected<nlohmann::json, std::string>;

/// Answers one page request exactly once, from any thread. A responder dropped without an answer
/// answers null, so no page promise is left waiting for a command that forgot to answer.
class Responder {
public:
    using Deliver = std::function<void(CommandOutcome)>;
    /// Hands a success answer that is already JSON text to the page unchanged.
    using DeliverText = std::function<void(std::string json_text)>;
    explicit Responder(Deliver deliver, DeliverText deliver_text = {});

    void resolve(nlohmann::json value) const { answer(std::move(value)); }
    /// Answers with a complete JSON text the command wrote itself, so its records keep their own key
    /// order. Without a text channel the text is parsed and answered as a value.
    void resolve_json_text(std::string json_text) const;
    void reject(std::string message) const { answer(std::unexpected(std::move(message))); }
    void answer(CommandOutcome outcome) const;
    bool answered() const noexcept;

private:
    struct State;
    std::shared_ptr<State> state_;
};

/// One command from the page.
struct Invocation {
    std::string name;
    nlohmann::json args;  // always an object
    CallerContext caller;
    Responder responder;
    /// Set by the command handler when the answer follows within microseconds (a command that only
    /// reads, started on a worker that was awake): the shell then waits a moment for it inside the
    /// message's handler. Any other command is answered through the main thread's queue.
    bool answers_at_once = false;
};

}  // namespace quillmere::shell
