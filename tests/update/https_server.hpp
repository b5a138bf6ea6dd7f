#pragma once

// A loopback HTTPS server for the update tests and benchmarks: fixed answers by path, each request
// recorded. One thread per connection; every answer closes its connection.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;

namespace quillmere::update_test {

struct Answer {
    Answer() = default;
    Answer(int status, std::string body, std::filesystem::path file = {}, bool never = false)
        : status(status), body(std::move(body)), file(std::move(file)), never(never) {}
    int status = 200;
    std::string body;  // sent when `file` is empty
    std::filesystem::path file;  // streamed from disk
    bool never = false;  // the request is read, and no answer ever comes
};

struct RecordedRequest {
    std::string path;
    std::map<std::string, std::string> headers;  // names in lower case
};

class HttpsServer {
public:
    HttpsServer(const std::filesystem::path& cert, const std::filesystem::path& key);
    ~HttpsServer();
    HttpsServer(const HttpsServer&) = delete;
    HttpsServer& operator=(const HttpsServer&) = delete;

    /// Sets the answer for a path; a path without one gets 404.
    void answer(const std::string& path, Answer answer);
    std::uint16_t port() const noexcept { return port_; }
    std::string url(const std::string& path) const;
    std::vector<RecordedRequest> requests() const;

private:
    void accept_loop();
    void serve(int fd);

    SSL_CTX* ctx_ = nullptr;
    int listener_ = -1;
    int stop_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    mutable std::mutex mutex_;
    std::map<std::string, Answer> answers_;
    std::vector<RecordedRequest> requests_;
    std::vector<int> open_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

}  // namespace quillmere::update_test
