#pragma once

// The event plugin's manifest: an allow- and a deny-permission for each of its 4 commands.

#include "config/manifests/manifest_source.hpp"

namespace quillmere::manifests {

inline constexpr std::string_view event_default_members[] = {
    "allow-listen",
    "allow-unlisten",
    "allow-emit",
    "allow-emit-to",
};

inline constexpr EntrySource event_permissions[] = {
    {"allow-emit", "emit", ""},         {"allow-emit-to", "emit_to", ""},  {"allow-listen", "listen", ""},
    {"allow-unlisten", "unlisten", ""}, {"deny-emit", "", "emit"},         {"deny-emit-to", "", "emit_to"},
    {"deny-listen", "", "listen"},      {"deny-unlisten", "", "unlisten"},
};

inline constexpr ManifestSource event{"core:event", event_default_members, event_permissions};

}  // namespace quillmere::manifests
