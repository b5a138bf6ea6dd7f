#pragma once

#include <string_view>

namespace quillmere::shell {

/// The scheme that serves the embedded web application.
inline constexpr std::string_view app_scheme = "quillmere";
/// The app's own origin: the scheme on the fixed host "localhost", no port, no user.
inline constexpr std::string_view app_origin = "quillmere://localhost";
/// The window page's address.
inline constexpr std::string_view app_start_url = "quillmere://localhost/index.html";

/// Whether an address belongs to the app's own origin. Anything that does not parse, names another
/// scheme, host or port, or carries user information is not the app (the development address
/// included).
bool is_app_origin(std::string_view url);

/// Whether the web view may navigate its top-level document to this address: only within the app.
inline bool navigation_allowed(std::string_view url) { return is_app_origin(url); }

}  // namespace quillmere::shell
