// Developer and test aid: serves the embedded web-file table over HTTP on 127.0.0.1, answering every
// request exactly as the window's private scheme does, so a browser loads the real embedded page.
//
//   asset_server PORT        (0 picks a free port; the chosen address is printed on standard output)

#include "assets/asset_request.hpp"
#include "assets/embedded_asset_table.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

namespace {

// Loops because send may take only part of the buffer. MSG_NOSIGNAL turns a closed peer into an
// error rather than a SIGPIPE. Returns false on an error or when nothing was sent.
bool send_all(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void answer(int fd, const std::string& origin) {
    // The five-second receive timeout ends the thread of a client that stops sending.
    timeval timeout{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string request;
    char buffer[4096];
    // Reads only up to the blank line after the headers, or to 64 KiB; any request body is never
    // read.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        request.append(buffer, static_cast<std::size_t>(n));
    }
    // Method and target are the first two space-separated fields: "GET /app.js HTTP/1.1" gives
    // "GET" and "/app.js". A request line without a second space gets a 400.
    const auto method_end = request.find(' ');
    const auto target_end = method_end == std::string::npos ? std::string::npos : request.find(' ', method_end + 1);
    std::string head;
    if (target_end == std::string::npos) {
        head = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        send_all(fd, head.data(), head.size());
        return;
    }
    const std::string method = request.substr(0, method_end);
    const std::string target = request.substr(method_end + 1, target_end - method_end - 1);
    const auto response = quillmere::answer_asset_request(quillmere::embedded_web_assets(), target, origin);
    // When answer_asset_request produces no response, the client gets a 500 with an empty body.
    if (!response) {
        head = "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        send_all(fd, head.data(), head.size());
        return;
    }
    head = "HTTP/1.1 200 OK\r\nContent-Type: " + response->content_type +
           "\r\nAccess-Control-Allow-Origin: " + response->access_control_allow_origin +
           "\r\nContent-Length: " + std::to_string(response->body.size()) +
           "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
    if (!send_all(fd, head.data(), head.size())) return;
    // HEAD receives the headers, including the body's length, but no body.
    if (method != "HEAD") send_all(fd, response->body.data(), response->body.size());
}

}  // namespace

int main(int argc, char** argv) {
    unsigned port = 0;
    if (argc != 2 || std::from_chars(argv[1], argv[1] + std::char_traits<char>::length(argv[1]), port).ec != std::errc{} ||
        port > 65535) {
        std::fprintf(stderr, "usage: asset_server PORT\n");
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 64) != 0) {
        std::perror("asset_server: cannot listen");
        return 1;
    }
    socklen_t length = sizeof address;
    // Reads back the port the kernel chose when 0 was given; the printed origin is also passed to
    // every answer.
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string origin = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    std::printf("%s/\n", origin.c_str());
    std::fflush(stdout);
    for (;;) {
        const int client = ::accept(listener, nullptr, nullptr);
        if (client < 0) continue;
        // Each connection is handled on a detached thread of its own, which closes the socket when
        // it is done.
        std::thread([client, origin] {
            answer(client, origin);
            ::close(client);
        }).detach();
    }
}
