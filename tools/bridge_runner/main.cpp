// The bridge runner: the native commands without a window. It holds one shared connection state, as
// the start-up does, reads one JSON command per line on standard input and writes one JSON answer per
// line on standard output, in the order the commands finish:
//
//   echo '{"id": 1, "cmd": "cockatrice_protocol_self_test", "args": {}}' | build/tools/bridge_runner
//
// Each line runs as a task of its own, so a slow command does not hold up the others. At the end of
// the input the runner waits for the commands still running, then exits with 0.

#include "runner_line.hpp"

#include "bridge/dispatch_command.hpp"
#include "cockatrice/connection/connection_state.hpp"

#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace {

using namespace quillmere;

class Output {
public:
    void write(const std::string& line) {
        std::lock_guard lock(mutex_);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }

private:
    std::mutex mutex_;
};

class InFlight {
public:
    void start() {
        std::lock_guard lock(mutex_);
        ++running_;
    }
    void finish() {
        std::lock_guard lock(mutex_);
        if (--running_ == 0) idle_.notify_all();
    }
    void wait_idle() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return running_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable idle_;
    std::size_t running_ = 0;
};

}  // namespace

int main() {
    // The one shared state, built as the start-up builds it, for the life of the process.
    static const cockatrice::connection::CockatriceConnectionState connection;
    static Output output;
    static InFlight in_flight;

    // Standard input is read into the runner's own storage, which wipes every line once it has been
    // parsed: a login line holds a password.
    bridge_runner::InputLines input(STDIN_FILENO);
    while (const auto line = input.next()) {
        auto read = bridge_runner::read_runner_line(*line);
        if (!read) continue;
        if (!*read) {
            output.write(bridge_runner::answer_line(read->error().id, std::unexpected(read->error().text)));
            continue;
        }
        auto& call = **read;
        in_flight.start();
        bridge::CommandRequest request{call.cmd, std::move(call.args), [id = call.id](bridge::CommandAnswer answer) {
                                           output.write(bridge_runner::answer_line(id, answer));
                                           in_flight.finish();
                                       }};
        if (!bridge::dispatch_command(request, connection)) {
            in_flight.finish();
            output.write(bridge_runner::answer_line(call.id, std::unexpected("Command " + call.cmd + " not found")));
        }
    }
    in_flight.wait_idle();
    std::fflush(stdout);
    // Session tasks may still run on the runtime's workers: end without tearing anything down.
    std::_Exit(0);
}
