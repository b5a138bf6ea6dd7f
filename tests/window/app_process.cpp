#include "app_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

extern char** environ;

namespace quillmere::window_test {
namespace {

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

AppProcess::AppProcess(const std::string& executable, std::map<std::string, std::string> environment, std::string home)
    : home_(std::move(home)) {
    if (home_.empty()) {
        std::string home_template = (std::filesystem::temp_directory_path() / "qm-window-XXXXXX").string();
        if (!mkdtemp(home_template.data())) throw std::runtime_error("mkdtemp failed");
        home_ = home_template;
        own_home_ = true;
    }
    environment.try_emplace("XDG_DATA_HOME", home_ + "/data");
    environment.try_emplace("XDG_CACHE_HOME", home_ + "/cache");

    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        if (!environment.contains(text.substr(0, text.find('=')))) variables.push_back(text);
    }
    for (const auto& [name, value] : environment)
        if (!value.empty()) variables.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);

    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::string program = executable;
    char* argv[] = {program.data(), nullptr};
    const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    stdin_ = in[1];
    stdout_ = out[0];
    stderr_fd_ = err[0];
    if (rc != 0) throw std::runtime_error("cannot start " + executable);
    pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    signal(SIGPIPE, SIG_IGN);
}

AppProcess::~AppProcess() {
    if (!status_ && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    close_fd(stdin_);
    close_fd(stdout_);
    close_fd(stderr_fd_);
    close_fd(pidfd_);
    if (own_home_) {
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }
}

bool AppProcess::pump(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 && read_ready(static_cast<int>(left));
}

bool AppProcess::read_ready(int timeout_ms) {
    pollfd fds[3] = {{stdout_, POLLIN, 0}, {stderr_fd_, POLLIN, 0}, {pidfd_, POLLIN, 0}};
    const int ready = ::poll(fds, 3, timeout_ms);
    if (ready < 0) return errno == EINTR;
    bool any = false;
    char buffer[4096];
    for (int i = 0; i < 2; ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
        any = true;
        int& fd = i == 0 ? stdout_ : stderr_fd_;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            (i == 0 ? stdout_buffer_ : stderr_).append(buffer, static_cast<std::size_t>(n));
        else
            close_fd(fd);
    }
    return any;
}

std::optional<nlohmann::json> AppProcess::next_record() {
    const auto deadline = Clock::now() + step_limit;
    for (;;) {
        const auto end = stdout_buffer_.find('\n');
        if (end != std::string::npos) {
            const std::string line = stdout_buffer_.substr(0, end);
            stdout_buffer_.erase(0, end + 1);
            if (line.starts_with("QMTEST ")) {
                auto record = nlohmann::json::parse(line.substr(7), nullptr, false);
                if (!record.is_discarded()) return record;
            }
            continue;
        }
        if (stdout_ < 0 || !pump(deadline)) return std::nullopt;
    }
}

std::optional<nlohmann::json> AppProcess::wait_event(const std::string& event) {
    while (auto record = next_record())
        if (record->value("event", "") == event) return record;
    return std::nullopt;
}

std::optional<nlohmann::json> AppProcess::wait_any_event(const std::vector<std::string>& events) {
    while (auto record = next_record())
        for (const auto& event : events)
            if (record->value("event", "") == event) return record;
    return std::nullopt;
}

bool AppProcess::post(nlohmann::json request) {
    request["id"] = next_id_++;
    const std::string line = request.dump() + "\n";
    return ::write(stdin_, line.data(), line.size()) == static_cast<ssize_t>(line.size());
}

std::optional<nlohmann::json> AppProcess::step(nlohmann::json request) {
    const int id = next_id_++;
    request["id"] = id;
    const std::string line = request.dump() + "\n";
    if (::write(stdin_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return std::nullopt;
    while (auto record = next_record())
        if (record->value("id", 0) == id) return record;
    return std::nullopt;
}

std::optional<int> AppProcess::wait_exit() {
    if (status_) return status_;
    const auto deadline = Clock::now() + step_limit;
    for (;;) {
        int raw = 0;
        if (::waitpid(pid_, &raw, WNOHANG) == pid_) {
            status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            // What it wrote before it ended is in the pipes already; take it without waiting (the
            // web engine's helper processes may hold the pipes open a little longer).
            while (read_ready(0)) {}
            return status_;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            status_ = -1;
            return std::nullopt;
        }
        // Wakes on output or on the process's end (its pidfd becomes readable).
        pollfd fd{pidfd_, POLLIN, 0};
        if (::poll(&fd, 1, 0) == 0) read_ready(static_cast<int>(left));
    }
}

}  // namespace quillmere::window_test
