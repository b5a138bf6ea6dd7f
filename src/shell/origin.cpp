#include "shell/origin.hpp"

#include <glib.h>

#include <string>

namespace quillmere::shell {

bool is_app_origin(std::string_view url) {
    // The origin is the scheme and the authority. The rest is not parsed: a "%" there that is no
    // escape, or escapes that are not UTF-8, must not make the app's own page foreign.
    const auto authority = url.find("://");
    const auto rest = authority == std::string_view::npos ? authority : url.find_first_of("/?#", authority + 3);
    const std::string text(url.substr(0, rest));
    GError* error = nullptr;
    GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, &error);
    if (!uri) {
        g_clear_error(&error);
        return false;
    }
    const char* scheme = g_uri_get_scheme(uri);
    const char* host = g_uri_get_host(uri);
    const bool same = scheme && host && g_ascii_strcasecmp(scheme, app_scheme.data()) == 0 &&
                      g_ascii_strcasecmp(host, "localhost") == 0 && g_uri_get_port(uri) == -1 &&
                      g_uri_get_userinfo(uri) == nullptr;
    g_uri_unref(uri);
    return same;
}

}  // namespace quillmere::shell
