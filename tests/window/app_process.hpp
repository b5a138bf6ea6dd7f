#pragma once

#include <nlohmann/json.hpp>

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillmere::window_test {

using Clock = std::chrono::steady_clock;
/// How long any one step may take before the test gives up on it (a guard against hangs only).
inline constexpr auto step_limit = std::chrono::seconds(60);

/// The program under test, started with pipes on its standard streams and a private profile.
class AppProcess {
public:
    /// Starts `executable` with the given variables added to (or, when empty, removed from) the
    /// environment, and XDG data and cache homes under `home`: a fresh temporary folder, removed
    /// afterwards, when none is given.
    AppProcess(const std::string& executable, std::map<std::string, std::string> environment, std::string home = {});
    ~AppProcess();
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    /// The next record the page probe printed ("QMTEST <json>"), or nothing when the program ended
    /// or the time ran out.
    std::optional<nlohmann::json> next_record();
    /// Waits for a record with this "event" value, skipping others.
    std::optional<nlohmann::json> wait_event(const std::string& event);
    /// The next record that is one of these events.
    std::optional<nlohmann::json> wait_any_event(const std::vector<std::string>& events);
    /// Sends one probe step without waiting for its record (its events may come first).
    bool post(nlohmann::json request);
    /// Runs one probe step and waits for its record.
    std::optional<nlohmann::json> step(nlohmann::json request);

    /// Waits for the process to end; its exit status, or nothing when it did not end in time (it is
    /// then killed).
    std::optional<int> wait_exit();
    /// Everything the process wrote to standard error so far.
    const std::string& standard_error() const noexcept { return stderr_; }
    pid_t pid() const noexcept { return pid_; }

private:
    bool pump(Clock::time_point deadline);  // waits for output; false when the time ran out
    bool read_ready(int timeout_ms);  // reads what arrives within the time; false if nothing

    pid_t pid_ = -1;
    int pidfd_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    int stderr_fd_ = -1;
    std::string stdout_buffer_;
    std::string stderr_;
    std::string home_;
    bool own_home_ = false;
    int next_id_ = 1;
    std::optional<int> status_;
};

}  // namespace quillmere::window_test
