/*
 * Sets up the persistent web context and serves the app's private scheme from the embedded asset
 * table. The main thread takes each scheme request, checks it against the app origin and extracts
 * its still-encoded path. A worker resolves the path against the table. The result is posted back
 * to the main thread, which finishes the request there with a response or a not-found error. An
 * extra reference keeps the request alive across both thread hops.
 */
#include "shell/web_environment.hpp"

#include "assets/asset_request.hpp"
#include "shell/fatal.hpp"
#include "shell/main_thread.hpp"
#include "shell/origin.hpp"

#include <optional>
#include <vector>

namespace quillmere::shell {
namespace {

// The request's path and query exactly as written (still percent-encoded): the resolution decodes.
// Relaxed, so that a "%" that is no escape reaches the resolution, which answers with the entry page.
std::optional<std::string> encoded_path_of(const char* uri_text) {
    GError* error = nullptr;
    GUri* uri = g_uri_parse(uri_text, static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_PARSE_RELAXED), &error);
    // A parse failure becomes nullopt, and the caller answers not found.
    if (!uri) {
        g_clear_error(&error);
        return std::nullopt;
    }
    std::string path = g_uri_get_path(uri);
    if (const char* query = g_uri_get_query(uri)) path += std::string("?") + query;
    g_uri_unref(uri);
    return path;
}

void finish_not_found(WebKitURISchemeRequest* request) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

void finish(WebKitURISchemeRequest* request, AssetResponse response) {
    // The body moves into a heap vector that the GBytes owns. The vector is freed only when the
    // last reference to the bytes goes, so the data outlives this function without a copy.
    auto* body = new std::vector<std::uint8_t>(std::move(response.body));
    GBytes* bytes = g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); }, body);
    // The size is read before this function's reference to the bytes is dropped; the stream keeps
    // its own.
    const auto size = static_cast<gint64>(g_bytes_get_size(bytes));
    auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes));
    g_bytes_unref(bytes);

    auto answer = GObjectPtr<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(stream.get(), size));
    webkit_uri_scheme_response_set_status(answer.get(), 200, "OK");
    webkit_uri_scheme_response_set_content_type(answer.get(), response.content_type.c_str());
    // No Content-Security-Policy: the configuration names none.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", response.content_type.c_str());
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", response.access_control_allow_origin.c_str());
    webkit_uri_scheme_response_set_http_headers(answer.get(), headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, answer.get());
}

}  // namespace

// FALSE leaves a value already set in the environment untouched.
void prepare_web_process_environment() { g_setenv("WEBKIT_SKIA_GPU_PAINTING_THREADS", "0", FALSE); }

// With a data home of /home/u/.local/share and identifier "app", the data directory is
// /home/u/.local/share/app; the cache directory follows the same pattern.
WebProfile profile_for(const std::string& identifier) {
    return WebProfile{std::string(g_get_user_data_dir()) + "/" + identifier,
                      std::string(g_get_user_cache_dir()) + "/" + identifier};
}

// Only a reference to the table is kept. Worker tasks read it, so the table must outlive every
// request still in flight.
WebEnvironment::WebEnvironment(const WebProfile& profile, const EmbeddedAssetTable& assets) : assets_(assets) {
    auto manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
        "base-data-directory", profile.data_directory.c_str(), "base-cache-directory", profile.cache_directory.c_str(), nullptr));
    context_ = GObjectPtr<WebKitWebContext>::adopt(webkit_web_context_new_with_website_data_manager(manager.get()));

    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_.get());
    // Secure, so the page is a secure context (storage, crypto); CORS-enabled, so module scripts load.
    webkit_security_manager_register_uri_scheme_as_secure(security, app_scheme.data());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, app_scheme.data());
    // WebKit is handed this object's address with no destroy notifier, which is why the type can
    // be neither copied nor moved.
    webkit_web_context_register_uri_scheme(context_.get(), app_scheme.data(), &WebEnvironment::on_scheme_request, this, nullptr);
}

void WebEnvironment::on_scheme_request(WebKitURISchemeRequest* request, gpointer self) {
    at_c_boundary([&] { static_cast<WebEnvironment*>(self)->answer(request); });
}

void WebEnvironment::answer(WebKitURISchemeRequest* request) {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    // A foreign origin or an unparseable address is answered at once, without starting a worker.
    auto path = is_app_origin(uri) ? encoded_path_of(uri) : std::nullopt;
    if (!path) {
        finish_not_found(request);
        return;
    }
    // The reference taken here travels through the worker untouched and is released on the main
    // thread, where the response is finished.
    g_object_ref(request);
    // The worker gets the request pointer, the moved path and the table by reference; it never
    // touches the request itself.
    spawn_task([request, path = std::move(*path), &assets = assets_]() {
        auto response = answer_asset_request(assets, path, app_origin);
        post_to_main([request, response = std::move(response)]() mutable {
            // Adopting takes over the reference from before the task started, so it is released
            // after the response is finished on this thread.
            auto owned = GObjectPtr<WebKitURISchemeRequest>::adopt(request);
            // An empty result from the resolution is answered as not found.
            if (response)
                finish(owned.get(), std::move(*response));
            else
                finish_not_found(owned.get());
        });
    });
}

}  // namespace quillmere::shell
