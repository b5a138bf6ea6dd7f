/*
 * Fills a ServerSummary from a server identification, putting defaults in for absent fields, and
 * measures latency on the steady clock from the connect's start to now.
 */
#include "cockatrice/protocol/server_summary.hpp"

namespace quillmere::cockatrice {

ServerSummary build_server_summary(std::string host, std::uint16_t port, TransportKind transport,
                                   std::chrono::steady_clock::time_point started, const EventServerIdentification& identification,
                                   std::chrono::steady_clock::time_point now) {
    ServerSummary summary;
    summary.host = std::move(host);
    summary.port = port;
    summary.transport = std::string(transport_kind_name(transport));
    summary.serverName = std::string(identification.server_name.value_or("Cockatrice server"));
    summary.serverVersion = std::string(identification.server_version.value_or(""));
    summary.protocolVersion = identification.protocol_version.value_or(0);
    summary.supportedProtocolVersion = supported_protocol_version;
    // True only when options are present and their lowest bit is set: options 3 gives true, 2
    // gives false.
    summary.supportsPasswordHash = identification.server_options.has_value() && (*identification.server_options & 1) == 1;
    // Needs exact equality, so an absent version (0) or a newer one is incompatible.
    summary.compatible = summary.protocolVersion == supported_protocol_version;
    // Whole seconds in milliseconds plus the sub-second part's whole milliseconds.
    auto const elapsed = now > started ? now - started : std::chrono::steady_clock::duration::zero();
    auto const seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
    auto const nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed - seconds).count();
    summary.latencyMs = static_cast<std::uint64_t>(seconds.count()) * 1000 + static_cast<std::uint64_t>(nanos) / 1'000'000;
    return summary;
}

}  // namespace quillmere::cockatrice
