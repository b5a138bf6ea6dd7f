#pragma once

// The bridge runner as a child process: JSON lines in on its standard input, answer lines out.

#include <nlohmann/json.hpp>

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>

namespace quillmere::bridge::test {

class RunnerProcess {
public:
    /// Starts the runner with these variables added to the environment.
    explicit RunnerProcess(std::map<std::string, std::string> environment = {});
    ~RunnerProcess();
    RunnerProcess(const RunnerProcess&) = delete;
    RunnerProcess& operator=(const RunnerProcess&) = delete;

    /// Writes one line (a line break is added).
    void send(const std::string& line);
    /// Sends a command with the next id and returns that id.
    int start(const std::string& cmd, const nlohmann::json& args = nlohmann::json::object());
    /// The next answer line in the order the runner wrote them, or nothing when the runner ended or a
    /// generous guard against hangs ran out.
    std::optional<std::string> next_line();
    /// The answer line for one id; lines of other ids that come first are kept for later.
    std::string line_for(int id);
    /// Sends a command and waits for its answer line.
    std::string call(const std::string& cmd, const nlohmann::json& args = nlohmann::json::object());
    /// The "ok" part of a command's answer, parsed with its keys in the written order; fails the
    /// test (and gives null) when the command answered an error.
    nlohmann::ordered_json ok(const std::string& cmd, const nlohmann::json& args = nlohmann::json::object());
    /// The "ok" part of a command's answer exactly as the runner wrote it.
    std::string ok_text(const std::string& cmd, const nlohmann::json& args = nlohmann::json::object());
    /// The error text of a command's answer; a marker when it answered a value.
    std::string error(const std::string& cmd, const nlohmann::json& args = nlohmann::json::object());

    /// Ends the input; the runner then finishes what runs and exits.
    void close_input();
    /// The exit status once the runner has ended (killed after the guard).
    std::optional<int> wait_exit();
    pid_t pid() const noexcept { return pid_; }

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    std::string buffer_;
    std::map<int, std::string> early_;  // answers read while waiting for another id
    int next_id_ = 1;
    std::optional<int> status_;
};

}  // namespace quillmere::bridge::test
