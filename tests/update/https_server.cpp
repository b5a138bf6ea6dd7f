#include "https_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <stdexcept>

namespace quillmere::update_test {
namespace {

// Unlisted statuses get the generic phrase "Status". The 404 phrase ends up in the download error
// text the tests compare.
const char* reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

bool write_all(SSL* ssl, const char* data, std::size_t size) {
    while (size > 0) {
        // SSL_write takes an int length, so data goes out in slices of at most 1 MiB. A partial
        // write moves the pointer on, and the first failed write returns false.
        const int n = SSL_write(ssl, data, static_cast<int>(std::min<std::size_t>(size, 1u << 20)));
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

HttpsServer::HttpsServer(const std::filesystem::path& cert, const std::filesystem::path& key) {
    ::signal(SIGPIPE, SIG_IGN);
    ctx_ = SSL_CTX_new(TLS_server_method());
    // Any of the three steps failing throws, so no server exists without a loaded certificate and
    // key.
    if (!ctx_ || SSL_CTX_use_certificate_chain_file(ctx_, cert.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx_, key.c_str(), SSL_FILETYPE_PEM) != 1)
        throw std::runtime_error("the test server's certificate does not load");
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The zeroed address leaves the port at 0, so the kernel picks one; getsockname reads it back
    // into address.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The stop pipe is made here too, before any thread exists that polls it.
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 64) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 || ::pipe(stop_) != 0)
        throw std::runtime_error("the test server cannot listen");
    port_ = ntohs(address.sin_port);
    // The acceptor starts last, once every member it reads is set.
    acceptor_ = std::thread([this] { accept_loop(); });
}

// Order matters here. Closing stop_[1] ends the acceptor and any "never" answer. Shutting down the
// open sockets then ends reads still blocked in SSL_read, so each connection can be joined. The
// read end and the listener are closed only after no thread polls them.
HttpsServer::~HttpsServer() {
    ::close(stop_[1]);  // wakes the acceptor and every connection that waits forever
    acceptor_.join();
    {
        std::lock_guard lock(mutex_);
        // serve removes and closes its fd under the same lock, so each fd shut down here is one
        // still owned by a live connection.
        for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
    }
    // connections_ no longer grows once the acceptor has been joined, so it is read here without
    // the lock.
    for (auto& t : connections_) t.join();
    ::close(stop_[0]);
    ::close(listener_);
    SSL_CTX_free(ctx_);
}

void HttpsServer::answer(const std::string& path, Answer answer) {
    std::lock_guard lock(mutex_);
    // This replaces any earlier answer for the path. A connection that has already looked up its
    // answer keeps its own copy.
    answers_[path] = std::move(answer);
}

std::string HttpsServer::url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }

std::vector<RecordedRequest> HttpsServer::requests() const {
    std::lock_guard lock(mutex_);
    // A copy is returned so the caller can read it while connections keep appending.
    return requests_;
}

void HttpsServer::accept_loop() {
    while (true) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        // A failed poll, such as an interrupted one, is simply retried.
        if (::poll(fds, 2, -1) < 0) continue;
        // The stop pipe becomes readable only when its write end closes, which happens in the
        // destructor.
        if (fds[1].revents) return;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard lock(mutex_);
        open_.push_back(fd);
        // The thread is stored under the lock, so the destructor joins every one that was started.
        connections_.emplace_back([this, fd] { serve(fd); });
    }
}

void HttpsServer::serve(int fd) {
    // If the handshake fails, request stays empty, no request line is found, and the connection is
    // just freed and closed without being recorded.
    SSL* ssl = SSL_new(ctx_);
    SSL_set_fd(ssl, fd);
    std::string request;
    if (SSL_accept(ssl) == 1) {
        char buffer[4096];
        // Reading stops at the blank line that ends the headers, or at 64 KiB; a request body is
        // never read.
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            const int n = SSL_read(ssl, buffer, sizeof buffer);
            if (n <= 0) break;
            request.append(buffer, static_cast<std::size_t>(n));
        }
    }
    const auto line_end = request.find("\r\n");
    if (line_end != std::string::npos) {
        RecordedRequest recorded;
        const auto first = request.substr(0, line_end);
        const auto space = first.find(' ');
        // The path is the text between the first and last space of the request line, so "GET /none
        // HTTP/1.1" gives "/none".
        recorded.path = first.substr(space + 1, first.rfind(' ') - space - 1);
        for (auto at = line_end + 2; at < request.size();) {
            const auto end = request.find("\r\n", at);
            // An empty line, where end equals at, ends the header block.
            if (end == std::string::npos || end == at) break;
            const auto line = request.substr(at, end - at);
            const auto colon = line.find(':');
            if (colon != std::string::npos) {
                std::string name = line.substr(0, colon);
                std::ranges::transform(name, name.begin(), [](unsigned char c) { return std::tolower(c); });
                // Names are lower-cased so tests look up "accept" whatever case the client sent;
                // the value starts after the colon and any spaces.
                recorded.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
            }
            at = end + 2;
        }
        Answer answer{404, "not found"};
        {
            std::lock_guard lock(mutex_);
            // The request is recorded before answering, so requests() also shows requests whose
            // answer never comes.
            requests_.push_back(recorded);
            if (auto it = answers_.find(recorded.path); it != answers_.end()) answer = it->second;
        }
        // A "never" answer holds the connection open, sending nothing, until the destructor closes
        // the stop pipe.
        if (answer.never) {
            pollfd wait{stop_[0], POLLIN, 0};
            ::poll(&wait, 1, -1);
        } else {
            std::uintmax_t size = answer.body.size();
            // For a file answer the Content-Length is the file's size on disk, not the empty
            // body's size.
            if (!answer.file.empty()) size = std::filesystem::file_size(answer.file);
            std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " " + reason(answer.status) + "\r\n";
            // 204 gets neither a Content-Length nor a body.
            if (answer.status != 204) head += "Content-Length: " + std::to_string(size) + "\r\n";
            // Every answer closes its connection, so each connection carries exactly one request.
            head += "Connection: close\r\n\r\n";
            bool ok = write_all(ssl, head.data(), head.size());
            if (answer.status != 204 && ok) {
                if (answer.file.empty()) {
                    write_all(ssl, answer.body.data(), answer.body.size());
                } else {
                    std::ifstream in(answer.file, std::ios::binary);
                    // The file goes out in 256 KiB pieces; gcount gives the size of the last,
                    // shorter read. The loop ends at end of file or on the first failed write.
                    std::vector<char> chunk(1u << 18);
                    while (ok && in) {
                        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
                        ok = write_all(ssl, chunk.data(), static_cast<std::size_t>(in.gcount()));
                    }
                }
            }
            // SSL_shutdown sends the TLS close notice before the socket is closed below.
            SSL_shutdown(ssl);
        }
    }
    SSL_free(ssl);
    {
        std::lock_guard lock(mutex_);
        // Removal from open_ and the close happen under the lock that the destructor's shutdown
        // loop also takes.
        std::erase(open_, fd);
        ::close(fd);
    }
}

}  // namespace quillmere::update_test
