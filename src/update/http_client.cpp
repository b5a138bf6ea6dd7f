/*
 * Performs the updater's HTTPS requests with libcurl: http_get collects a capped text body such as
 * a manifest, and http_download streams a package to a sink under a size limit with progress. Both
 * get a handle from make_handle, apply the shared options through configure, and run
 * curl_easy_perform with a write callback. The callback's transfer struct records why a transfer
 * was stopped, so the caller can tell a refused status, an oversized body or a sink failure from a
 * transport error.
 */
#include "update/http_client.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace quillmere::update {
namespace {

// One deleter serves both owners; overload resolution picks the cleanup call from the pointer
// type.
struct CurlDeleter {
    void operator()(CURL* handle) const noexcept { curl_easy_cleanup(handle); }
    void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;
using CurlList = std::unique_ptr<curl_slist, CurlDeleter>;

CurlHandle make_handle() {
    static std::once_flag once;
    // libcurl needs its global setup before the first easy handle, and call_once runs it once per
    // process even when several threads fetch at the same time.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    return CurlHandle(curl_easy_init());
}

// The settings both requests share. The list of headers must outlive the transfer.
bool configure(CURL* curl, const std::string& url, const Headers& headers, const TransportTrust& trust, CurlList& list) {
    // curl_slist_append returns the list's head, which is the old head once the list is not empty;
    // releasing before reset keeps reset from freeing nodes the new head still links to. If append
    // fails it returns null, and the list built so far stays owned by list.
    for (const auto& [name, value] : headers) {
        curl_slist* next = curl_slist_append(list.get(), (name + ": " + value).c_str());
        if (!next) return false;
        (void)list.release();
        list.reset(next);
    }
    // Every option is still attempted after a failure, and any single failure makes configure
    // return false.
    bool ok = curl_easy_setopt(curl, CURLOPT_URL, url.c_str()) == CURLE_OK;
    ok &= curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list.get()) == CURLE_OK;
    // libcurl copies string options, so the temporary can go once the call returns.
    ok &= curl_easy_setopt(curl, CURLOPT_USERAGENT, std::string(update_user_agent).c_str()) == CURLE_OK;
    // Limiting both the first request and redirects to https makes a redirect to plain http fail
    // instead of being followed.
    ok &= curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK;
    ok &= curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK;
    ok &= curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
    ok &= curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L) == CURLE_OK;
    ok &= curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;  // worker threads: no SIGALRM
    if (!trust.ca_file.empty()) ok &= curl_easy_setopt(curl, CURLOPT_CAINFO, trust.ca_file.c_str()) == CURLE_OK;
    if (trust.accept_invalid_certs) ok &= curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L) == CURLE_OK;
    if (trust.accept_invalid_hostnames) ok &= curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L) == CURLE_OK;
    return ok;
}

long response_status(CURL* curl) {
    // Stays 0 when no response has arrived or the query fails.
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

bool success(long status) { return status >= 200 && status <= 299; }

struct TextTransfer {
    CURL* curl;
    std::string body;
    std::size_t max_body;
    bool refused_status = false;  // stopped because the status is not 2xx: not a transport error
    bool too_long = false;
};

// libcurl always passes an element size of 1, so the parameter named size is this chunk's byte
// count.
std::size_t write_text(char* data, std::size_t, std::size_t size, void* user) {
    auto& t = *static_cast<TextTransfer*>(user);
    // A non-2xx answer stops at its first chunk, so its body is never kept; curl_easy_perform then
    // reports a write error.
    if (!success(response_status(t.curl))) {
        t.refused_status = true;
        return CURL_WRITEFUNC_ERROR;
    }
    // body.size() never exceeds max_body, so the subtraction cannot wrap: with max_body 1048576,
    // 1048000 bytes kept and a 1000-byte chunk, 1000 > 576 and the body is too long.
    if (size > t.max_body - t.body.size()) {
        t.too_long = true;
        return CURL_WRITEFUNC_ERROR;
    }
    t.body.append(data, size);
    return size;
}

struct StreamTransfer {
    CURL* curl;
    std::uint64_t max_size;
    std::uint64_t received = 0;
    const ChunkSink* sink;
    const DownloadProgress* progress;
    std::optional<UpdateError> error;
};

std::size_t write_stream(char* data, std::size_t, std::size_t size, void* user) {
    auto& t = *static_cast<StreamTransfer*>(user);
    const long status = response_status(t.curl);
    if (!success(status)) {
        t.error = UpdateError{UpdateErrorKind::status, "Download request failed with status: " + status_text(status)};
        return CURL_WRITEFUNC_ERROR;
    }
    curl_off_t announced = -1;
    curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    const std::optional<std::uint64_t> total =
        announced >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(announced)) : std::nullopt;
    // An announced length above the limit stops the download at its first chunk, before anything
    // is stored; otherwise the running count decides, and since received never exceeds max_size
    // the subtraction cannot wrap.
    if ((total && *total > t.max_size) || size > t.max_size - t.received) {
        t.error = UpdateError{UpdateErrorKind::too_large, "the package is larger than " + std::to_string(t.max_size) + " bytes"};
        return CURL_WRITEFUNC_ERROR;
    }
    t.received += size;
    if (!(*t.sink)(std::as_bytes(std::span(data, size)))) {
        t.error = UpdateError{UpdateErrorKind::file_system, "the package could not be stored"};
        return CURL_WRITEFUNC_ERROR;
    }
    // Progress may be empty, and is reported only after the sink has taken the chunk.
    if (*t.progress) (*t.progress)(size, total);
    return size;
}

}  // namespace

std::expected<HttpAnswer, HttpFailure> http_get(const std::string& url, const Headers& headers, const TransportTrust& trust,
                                                std::size_t max_body) {
    CurlHandle curl = make_handle();
    CurlList list;
    if (!curl || !configure(curl.get(), url, headers, trust, list))
        return std::unexpected(HttpFailure{HttpFailure::Kind::client, "the HTTP client could not be made"});
    TextTransfer transfer{curl.get(), {}, max_body};
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, write_text);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &transfer);
    const CURLcode code = curl_easy_perform(curl.get());
    const long status = response_status(curl.get());
    // Checked before the result code: the write error caused by a refused status still yields an
    // answer carrying that status.
    if (transfer.refused_status) return HttpAnswer{status, std::nullopt};
    if (code == CURLE_OK) {
        // A non-2xx answer with no body never reaches the callback, so its status is checked here.
        if (!success(status)) return HttpAnswer{status, std::nullopt};
        return HttpAnswer{status, std::move(transfer.body)};
    }
    // A status arrived but the body broke off (or was too long): the body cannot be read.
    if (status != 0 && (transfer.too_long || code == CURLE_PARTIAL_FILE || code == CURLE_RECV_ERROR ||
                        code == CURLE_WRITE_ERROR || code == CURLE_BAD_CONTENT_ENCODING))
        return HttpAnswer{status, std::nullopt};
    // Every other failure, including any before a status arrived, is a transport failure with
    // libcurl's message.
    return std::unexpected(HttpFailure{HttpFailure::Kind::transport, curl_easy_strerror(code)});
}

std::expected<void, UpdateError> http_download(const std::string& url, const Headers& headers, const TransportTrust& trust,
                                               std::uint64_t max_size, const ChunkSink& sink, const DownloadProgress& progress) {
    CurlHandle curl = make_handle();
    CurlList list;
    if (!curl || !configure(curl.get(), url, headers, trust, list))
        return std::unexpected(UpdateError{UpdateErrorKind::http_client, "the HTTP client could not be made"});
    StreamTransfer transfer{curl.get(), max_size, 0, &sink, &progress, std::nullopt};
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, write_stream);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &transfer);
    const CURLcode code = curl_easy_perform(curl.get());
    // The recorded reason takes precedence over the bare write error libcurl reports for it.
    if (transfer.error) return std::unexpected(std::move(*transfer.error));
    if (code != CURLE_OK) return std::unexpected(UpdateError{UpdateErrorKind::transport, curl_easy_strerror(code)});
    // An answer without a body never reached the write callback: check its status here.
    if (const long status = response_status(curl.get()); !success(status))
        return std::unexpected(
            UpdateError{UpdateErrorKind::status, "Download request failed with status: " + status_text(status)});
    return {};
}

std::string status_text(long status) {
    const char* reason = "";
    // Codes not listed get no reason: 418 gives just "418".
    switch (status) {
    case 100: reason = "Continue"; break;
    case 101: reason = "Switching Protocols"; break;
    case 200: reason = "OK"; break;
    case 201: reason = "Created"; break;
    case 202: reason = "Accepted"; break;
    case 203: reason = "Non Authoritative Information"; break;
    case 204: reason = "No Content"; break;
    case 205: reason = "Reset Content"; break;
    case 206: reason = "Partial Content"; break;
    case 300: reason = "Multiple Choices"; break;
    case 301: reason = "Moved Permanently"; break;
    case 302: reason = "Found"; break;
    case 303: reason = "See Other"; break;
    case 304: reason = "Not Modified"; break;
    case 307: reason = "Temporary Redirect"; break;
    case 308: reason = "Permanent Redirect"; break;
    case 400: reason = "Bad Request"; break;
    case 401: reason = "Unauthorized"; break;
    case 403: reason = "Forbidden"; break;
    case 404: reason = "Not Found"; break;
    case 405: reason = "Method Not Allowed"; break;
    case 406: reason = "Not Acceptable"; break;
    case 408: reason = "Request Timeout"; break;
    case 409: reason = "Conflict"; break;
    case 410: reason = "Gone"; break;
    case 413: reason = "Payload Too Large"; break;
    case 429: reason = "Too Many Requests"; break;
    case 500: reason = "Internal Server Error"; break;
    case 501: reason = "Not Implemented"; break;
    case 502: reason = "Bad Gateway"; break;
    case 503: reason = "Service Unavailable"; break;
    case 504: reason = "Gateway Timeout"; break;
    default: break;
    }
    std::string text = std::to_string(status);
    if (*reason) text += std::string(" ") + reason;
    return text;
}

}  // namespace quillmere::update
