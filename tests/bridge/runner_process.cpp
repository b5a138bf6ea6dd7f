/*
 * Drives the runner executable as a child process for tests. The constructor spawns it with stdin
 * and stdout on pipes and a merged environment. start writes one JSON command line with a fresh
 * id, and line_for reads newline-terminated answers until one carries that id, parking answers to
 * other ids in early_ so calls can be interleaved. ok, ok_text and error build on that to extract
 * the "ok" value, its raw bytes, or the "error" text.
 */
#include "runner_process.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <vector>

extern char** environ;

namespace quillmere::bridge::test {

namespace {
// A guard against a hang only; every answer of these tests comes within milliseconds or seconds.
constexpr int guard_ms = 60000;
}  // namespace

RunnerProcess::RunnerProcess(std::map<std::string, std::string> environment) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view variable(*entry);
        // An inherited variable is dropped when the map names it; the map's entries are then
        // appended. A HOME given in the map therefore replaces the inherited one.
        if (!environment.contains(std::string(variable.substr(0, variable.find('='))))) variables.emplace_back(variable);
    }
    for (const auto& [name, value] : environment) variables.push_back(name + "=" + value);
    std::vector<char*> envp;
    // envp points into the strings held by variables, which stay alive until posix_spawn returns.
    for (auto& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);

    int in[2], out[2];
    // O_CLOEXEC keeps the child from inheriting the parent's pipe ends. The dup2 copies onto 0 and
    // 1 lose the flag, so the child sees end of input once the test closes its own write end.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2 failed";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    char* argv[] = {const_cast<char*>(QM_BRIDGE_RUNNER), nullptr};
    if (posix_spawn(&pid_, QM_BRIDGE_RUNNER, &actions, nullptr, argv, envp.data()) != 0) {
        ADD_FAILURE() << "cannot start " << QM_BRIDGE_RUNNER;
        pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
    // SIGPIPE is ignored for the whole test process, so writing to a runner that has exited makes
    // write fail in send instead of killing the test.
    signal(SIGPIPE, SIG_IGN);
}

RunnerProcess::~RunnerProcess() {
    close_input();
    // The runner is killed only when wait_exit has not already collected its status.
    if (pid_ > 0 && !status_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (stdout_ >= 0) close(stdout_);
}

void RunnerProcess::send(const std::string& line) {
    const std::string text = line + "\n";
    std::size_t done = 0;
    while (done < text.size()) {
        // Loops because write may take only part of the text.
        const ssize_t n = write(stdin_, text.data() + done, text.size() - done);
        if (n <= 0) {
            ADD_FAILURE() << "the runner does not take input";
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

int RunnerProcess::start(const std::string& cmd, const nlohmann::json& args) {
    const int id = next_id_++;
    send(nlohmann::json{{"id", id}, {"cmd", cmd}, {"args", args}}.dump());
    return id;
}

std::optional<std::string> RunnerProcess::next_line() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(guard_ms);
    for (;;) {
        // Buffered data is checked first, so several lines from one read are returned one at a
        // time.
        if (const auto end = buffer_.find('\n'); end != std::string::npos) {
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ADD_FAILURE() << "no answer from the runner";
            return std::nullopt;
        }
        pollfd fd{stdout_, POLLIN, 0};
        // A poll timeout or interruption goes back round, recomputing the time left until the
        // deadline.
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
        char chunk[4096];
        const ssize_t n = read(stdout_, chunk, sizeof chunk);
        // A read of 0 means the runner closed its output. This returns nullopt without a failure
        // here.
        if (n <= 0) return std::nullopt;
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

std::string RunnerProcess::line_for(int id) {
    if (auto it = early_.find(id); it != early_.end()) {
        std::string line = std::move(it->second);
        early_.erase(it);
        return line;
    }
    while (auto line = next_line()) {
        const auto parsed = nlohmann::json::parse(*line, nullptr, false);
        if (!parsed.is_discarded() && parsed.contains("id") && parsed["id"] == id) return *line;
        // Answers to other integer ids are parked for a later line_for; anything else is reported.
        if (!parsed.is_discarded() && parsed.contains("id") && parsed["id"].is_number_integer())
            early_[parsed["id"].get<int>()] = *line;
        else
            ADD_FAILURE() << "unexpected line: " << *line;
    }
    return "<no answer>";
}

std::string RunnerProcess::call(const std::string& cmd, const nlohmann::json& args) { return line_for(start(cmd, args)); }

nlohmann::ordered_json RunnerProcess::ok(const std::string& cmd, const nlohmann::json& args) {
    const std::string line = call(cmd, args);
    const auto parsed = nlohmann::ordered_json::parse(line, nullptr, false);
    if (parsed.is_discarded() || !parsed.contains("ok")) {
        ADD_FAILURE() << cmd << " answered " << line;
        return nullptr;
    }
    return parsed["ok"];
}

std::string RunnerProcess::ok_text(const std::string& cmd, const nlohmann::json& args) {
    const int id = start(cmd, args);
    const std::string line = line_for(id);
    // This depends on the exact byte layout of the answer. For id 3, the line {"id":3,"ok":[1]}
    // yields "[1]", so key order and formatting reach the test unchanged.
    const std::string prefix = "{\"id\":" + std::to_string(id) + ",\"ok\":";
    if (!line.starts_with(prefix) || !line.ends_with('}')) {
        ADD_FAILURE() << cmd << " answered " << line;
        return line;
    }
    return line.substr(prefix.size(), line.size() - prefix.size() - 1);
}

std::string RunnerProcess::error(const std::string& cmd, const nlohmann::json& args) {
    const std::string line = call(cmd, args);
    const auto parsed = nlohmann::json::parse(line, nullptr, false);
    // An answer without an error field comes back as a marker text, so the test's comparison shows
    // the whole line.
    if (parsed.is_discarded() || !parsed.contains("error")) return "<answered " + line + ">";
    return parsed["error"].get<std::string>();
}

void RunnerProcess::close_input() {
    if (stdin_ >= 0) close(stdin_);
    stdin_ = -1;
}

std::optional<int> RunnerProcess::wait_exit() {
    if (status_) return status_;
    if (pid_ <= 0) return std::nullopt;
    // Polls every 10 ms for up to guard_ms. A normal exit gives its exit code, and a signal gives
    // 128 plus its number, so SIGKILL gives 137.
    for (int waited = 0; waited < guard_ms; waited += 10) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return status_;
        }
        pollfd none{};
        // poll with no descriptors serves as a 10 ms sleep.
        poll(&none, 0, 10);
    }
    ADD_FAILURE() << "the runner did not end";
    return std::nullopt;
}

}  // namespace quillmere::bridge::test
