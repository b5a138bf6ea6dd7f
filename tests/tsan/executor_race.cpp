// The thread-sanitizer stage's check of its own suppressions, built only in that build. Every mode
// runs two threads over an any_io_executor that holds a strand of an any_io_executor, as the
// program's code makes them (too large to sit inside, such a strand is kept in a reference-counted
// target):
//   shared    each thread uses and drops its own copy, the last drop deleting the strand: correct
//             code whose release of the count the suppressions exist for, so nothing is reported;
//   assigned  both threads assign one executor variable with nothing ordering them;
//   ended     one thread uses the strand in an executor variable while the other ends the
//             variable's value, deleting the strand.
// The last two are races of the program's own code on an executor, which have to be reported with a
// frame in this file. scripts/check-tsan-suppressions.sh runs each mode under the stage's
// suppressions.

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>

#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>

namespace net = boost::asio;

namespace {

using Strand = net::strand<net::any_io_executor>;

net::any_io_executor new_strand(net::io_context& io) { return net::make_strand(net::any_io_executor(io.get_executor())); }

// Reads the strand inside the executor, as any use of it does.
bool holds_strand_of(const net::any_io_executor& executor, const net::io_context& io) {
    const Strand* strand = executor.target<Strand>();
    return strand != nullptr && &strand->context() == &io;
}

// Runs `first`, then `second` on another thread. A relaxed flag keeps the two apart in time, so the
// program itself never breaks, while it orders nothing for the sanitizer: to it they run at once.
template <typename First, typename Second>
void one_then_other(First first, Second second) {
    std::atomic<bool> first_done{false};
    std::thread a([&] {
        first();
        first_done.store(true, std::memory_order_relaxed);
    });
    std::thread b([&] {
        while (!first_done.load(std::memory_order_relaxed)) std::this_thread::yield();
        second();
    });
    a.join();
    b.join();
}

int shared(net::io_context& io) {
    net::any_io_executor first = new_strand(io);
    net::any_io_executor second = first;
    std::atomic<int> held{0};
    auto use_and_drop = [&](net::any_io_executor& executor) {
        if (holds_strand_of(executor, io)) held.fetch_add(1, std::memory_order_relaxed);
        executor = net::any_io_executor();
    };
    one_then_other([&] { use_and_drop(first); }, [&] { use_and_drop(second); });
    return held.load() == 2 ? 0 : 1;
}

int assigned(net::io_context& io) {
    // On the heap, as a member would be: the symbolizer stumbles over a location on a stack.
    const auto variable = std::make_unique<net::any_io_executor>(new_strand(io));
    const net::any_io_executor one = new_strand(io);
    const net::any_io_executor other = new_strand(io);
    one_then_other([&] { *variable = one; }, [&] { *variable = other; });
    return holds_strand_of(*variable, io) ? 0 : 1;
}

int ended(net::io_context& io) {
    std::optional<net::any_io_executor> variable = new_strand(io);
    bool held = false;
    one_then_other([&] { held = holds_strand_of(*variable, io); }, [&] { variable.reset(); });
    return held ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc == 2 ? argv[1] : "";
    net::io_context io;
    if (mode == "shared") return shared(io);
    if (mode == "assigned") return assigned(io);
    if (mode == "ended") return ended(io);
    std::fprintf(stderr, "usage: tsan_executor_race shared|assigned|ended\n");
    return 2;
}
