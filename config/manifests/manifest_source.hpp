#pragma once

#include <span>
#include <string_view>

// The compiled-in form of a manifest, from which the authority's records are built at start.
namespace quillmere::manifests {

/// One permission. Every permission of this program names exactly one command, as its only
/// allowed command (an "allow-" entry) or its only denied one (a "deny-" entry); the other is empty.
struct EntrySource {
    std::string_view identifier;
    std::string_view allowedCommand;
    std::string_view deniedCommand;
};

/// One manifest: its key, its default set's members in their stored order, and its permissions
/// in ascending byte order of identifier.
struct ManifestSource {
    std::string_view key;
    std::span<const std::string_view> defaultMembers;
    std::span<const EntrySource> permissions;
};

}  // namespace quillmere::manifests
