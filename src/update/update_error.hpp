#pragma once

#include <string>

namespace quillmere::update {

/// Why the update stopped. Nothing is shown to the user; the kind and detail exist for tests.
enum class UpdateErrorKind {
    settings,  // the update client could not be built from the settings
    endpoint_url,  // an endpoint does not form a URL after its placeholders are filled in
    http_client,  // the HTTP client could not be made
    transport,  // no connection, TLS failure, the client gave up
    status,  // a status outside 200 to 299
    body,  // the answer's body could not be read
    not_json,  // a 2xx answer that is not JSON
    invalid_release,  // JSON that is not a valid release record
    no_release,  // no endpoint offered a release
    no_platform,  // the release names no package for this platform
    too_large,  // the package exceeds the size limit
    signature,  // the key or signature does not read, or the signature does not verify
    not_installer,  // the package is neither an archive, an NSIS installer nor an MSI package
    no_installer,  // an archive without an "exe" or "msi" entry at its top level
    archive,  // an archive that cannot be read, or an entry that is refused
    file_system,  // a temporary folder or file could not be created or written
    not_started,  // the installer could not be started
};

struct UpdateError {
    UpdateErrorKind kind;
    std::string detail;
};

}  // namespace quillmere::update
