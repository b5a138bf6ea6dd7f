/*
 * Turns the runner's input lines into calls and builds the lines that answer them. InputLines
 * reads the descriptor into a buffer of its own and hands out views into it. Each view is wiped on
 * the next call to next(), so read_runner_line must finish with a line before the following one is
 * asked for. Malformed lines become an error that keeps the id when one was read, and answer_line
 * writes the reply for either outcome.
 */
#include "runner_line.hpp"

#include "bridge/json_writer.hpp"

#include <openssl/crypto.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quillmere::bridge_runner {

using nlohmann::json;

std::optional<std::expected<RunnerCall, RunnerLineError>> read_runner_line(std::string_view line) {
    // An empty line also passes all_of, so it yields nothing, just like a line of spaces, tabs or
    // carriage returns.
    if (std::all_of(line.begin(), line.end(), [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r'; }))
        return std::nullopt;
    json value;
    std::optional<std::size_t> bad_byte;
    try {
        value = json::parse(line);
    } catch (const json::parse_error& error) {
        bad_byte = error.byte;  // the parser's own message is not repeated: it quotes the line
    }
    if (bad_byte)
        return std::unexpected(
            RunnerLineError{nullptr, "malformed line: not valid JSON (at byte " + std::to_string(*bad_byte) + ")"});
    if (!value.is_object())
        return std::unexpected(
            RunnerLineError{nullptr, "malformed line: expected a JSON object with \"id\", \"cmd\" and \"args\""});
    auto& members = value.get_ref<json::object_t&>();
    RunnerCall call;
    // The id is taken before "cmd" is checked, so an error about "cmd" or "args" still answers to
    // it; a missing id stays null.
    if (auto it = members.find("id"); it != members.end()) call.id = std::move(it->second);
    const auto cmd = members.find("cmd");
    if (cmd == members.end() || !cmd->second.is_string())
        return std::unexpected(RunnerLineError{std::move(call.id), "malformed line: \"cmd\" must be a text"});
    call.cmd = std::move(cmd->second.get_ref<std::string&>());
    if (auto args = members.find("args"); args != members.end()) {
        if (!args->second.is_object())
            return std::unexpected(RunnerLineError{std::move(call.id), "malformed line: \"args\" must be an object"});
        call.args = std::move(args->second);
    } else {
        // Without "args", callers still get an object, so they never have to test for null.
        call.args = json::object();
    }
    return call;
}

InputLines::~InputLines() {
    // The whole capacity is wiped, not just size_, since any byte of the buffer may once have held
    // input.
    if (data_) OPENSSL_cleanse(data_, capacity_);
    delete[] data_;
}

std::optional<std::string_view> InputLines::next() {
    // The line handed out last has been parsed by now.
    if (line_end_ > start_) OPENSSL_cleanse(data_ + start_, line_end_ - start_);
    start_ = line_end_;
    // Searching resumes after the bytes already scanned, for example with start_ 10 and size_ 30
    // and no line break, search goes on at 20 once fill() has moved those 20 bytes to the front.
    std::size_t scanned = start_;
    while (true) {
        const void* found = scanned < size_ ? std::memchr(data_ + scanned, '\n', size_ - scanned) : nullptr;
        if (found) {
            const auto end = static_cast<std::size_t>(static_cast<const char*>(found) - data_);
            line_end_ = end + 1;
            return std::string_view(data_ + start_, end - start_);
        }
        scanned = size_ - start_;  // where the search goes on once fill() has moved the bytes
        if (!fill()) break;
    }
    if (start_ == size_) return std::nullopt;
    // Setting line_end_ to size_ lets the next call wipe this last unterminated line before it
    // returns nothing.
    line_end_ = size_;
    return std::string_view(data_ + start_, size_ - start_);
}

bool InputLines::fill() {
    // Move the unfinished line to the front and wipe the bytes it leaves behind.
    if (start_ > 0) {
        const std::size_t held = size_ - start_;
        std::memmove(data_, data_ + start_, held);
        OPENSSL_cleanse(data_ + held, size_ - held);
        size_ = held;
        // min keeps this from going below zero.
        line_end_ -= std::min(line_end_, start_);
        start_ = 0;
    }
    if (size_ == capacity_) {
        // The first fill allocates 64 KiB; after that the buffer doubles, 64 KiB to 128 KiB.
        const std::size_t grown = std::max<std::size_t>(capacity_ * 2, 64 * 1024);
        char* fresh = new char[grown];
        if (data_) {
            std::memcpy(fresh, data_, size_);
            OPENSSL_cleanse(data_, capacity_);
            delete[] data_;
        }
        data_ = fresh;
        capacity_ = grown;
    }
    while (true) {
        const ssize_t n = ::read(fd_, data_ + size_, capacity_ - size_);
        if (n < 0 && errno == EINTR) continue;
        // The end of the input and a read error both return false, so next() treats them alike.
        if (n <= 0) return false;
        size_ += static_cast<std::size_t>(n);
        return true;
    }
}

std::string answer_line(const json& id, const bridge::CommandAnswer& answer) {
    std::string line = "{\"id\":";
    // Compact output; invalid UTF-8 in the id is replaced rather than throwing.
    line += id.dump(-1, ' ', false, json::error_handler_t::replace);
    if (answer) {
        line += ",\"ok\":";
        // The result is appended unquoted, while the error text goes through json_string.
        line += *answer;
    } else {
        line += ",\"error\":";
        line += bridge::json_string(answer.error());
    }
    line += "}";
    return line;
}

}  // namespace quillmere::bridge_runner
