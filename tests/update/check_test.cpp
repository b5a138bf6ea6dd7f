// The check: the release record, the version rule, the choice of package and the endpoint loop,
// driven through a scripted network so every decision shows without a server.

#include "update/endpoint_url.hpp"
#include "update/rfc3339.hpp"
#include "update/update_check.hpp"
#include "update/update_manifest.hpp"
#include "update/version_order.hpp"

#include <gtest/gtest.h>

#include <map>
#include <variant>

namespace quillmere::update {
namespace {

// Parses a version the test knows to be valid; value() throws, and so fails the test, if it is
// not.
SemanticVersion version(std::string_view text) { return parse_semantic_version(text).value(); }

// A client at 0.2.23 on target windows, arch x86_64, bundle type nsis. The version cases below are
// newer, equal or older than that, and the platform decides which platforms entry is chosen.
UpdateClient client_for(std::vector<std::string> endpoints) {
    UpdateClient client;
    client.endpoints = std::move(endpoints);
    client.product_name = "Quillmere";
    client.current_version = version("0.2.23");
    client.platform = {"windows", "x86_64", "nsis"};
    return client;
}

// Answers by URL; a URL without an entry fails as a transport error. Records what was asked.
struct ScriptedNetwork {
    // Each URL answers with a reply or a failure. Lookups are exact, so a URL the check builds
    // differently from the key goes unanswered and fails as transport.
    std::map<std::string, std::variant<HttpAnswer, HttpFailure>> answers;
    std::vector<std::string> asked;
    std::vector<Headers> headers;
    // The getter captures this, so the network must outlive every call of it. asked and headers
    // grow in step, one entry per request.
    HttpGet get() {
        return [this](const std::string& url, const Headers& h) -> std::expected<HttpAnswer, HttpFailure> {
            asked.push_back(url);
            headers.push_back(h);
            const auto it = answers.find(url);
            if (it == answers.end()) return std::unexpected(HttpFailure{HttpFailure::Kind::transport, "refused"});
            if (auto* failure = std::get_if<HttpFailure>(&it->second)) return std::unexpected(*failure);
            return std::get<HttpAnswer>(it->second);
        };
    }
};

const std::string endpoint_a = "https://a.example/updates/latest.json";
const std::string endpoint_b = "https://b.example/updates/latest.json";

// A 200 reply carrying the given body.
HttpAnswer ok(std::string body) { return HttpAnswer{200, std::move(body)}; }

TEST(UpdateManifestDecisions, NewerEqualOlderAndTheRecordsForms) {
    // update: a newer release is offered; none: the check succeeds with nothing to offer; error:
    // the check fails.
    enum class Expect { update, none, error };
    struct Case {
        const char* name;
        std::string body;
        Expect expect;
        // For errors, the detail must begin with this text; the empty default matches any detail.
        const char* version_or_kind = "";  // the offered version, or the error's detail start
        const char* url = "";
        UpdateErrorKind kind = UpdateErrorKind::invalid_release;
    };
    // Every record built by release() carries one plain windows-x86_64 entry, so those cases
    // differ only in the fields placed before it.
    const std::string platforms = R"("platforms":{"windows-x86_64":{"url":"https://pkg.example/plain.exe","signature":"c2ln"}})";
    const auto release = [&](std::string fields) { return "{" + fields + "," + platforms + "}"; };
    // Against 0.2.23, 0.2.23-rc.1 is older and 0.2.24-beta.1 newer. Leading v characters are
    // stripped, and name stands in for version, but giving both, or one key twice, is an error.
    // Build metadata ranks above none, so 0.2.23+build.7 is offered.
    const Case cases[] = {
        {"newer", release(R"("version":"0.2.24")"), Expect::update, "0.2.24", "https://pkg.example/plain.exe"},
        {"equal", release(R"("version":"0.2.23")"), Expect::none},
        {"older", release(R"("version":"0.2.22")"), Expect::none},
        {"prerelease of the next patch", release(R"("version":"0.2.24-beta.1")"), Expect::update, "0.2.24-beta.1"},
        {"prerelease of the current version", release(R"("version":"0.2.23-rc.1")"), Expect::none},
        {"one v", release(R"("version":"v0.2.24")"), Expect::update, "0.2.24"},
        {"two v", release(R"("version":"vv0.2.24")"), Expect::update, "0.2.24"},
        {"name alias", release(R"("name":"0.2.24")"), Expect::update, "0.2.24"},
        {"version and name", release(R"("version":"0.2.24","name":"0.2.24")"), Expect::error},
        {"key given twice", release(R"("version":"0.2.24","version":"0.2.25")"), Expect::error},
        {"build metadata is newer than none", release(R"("version":"0.2.23+build.7")"), Expect::update, "0.2.23+build.7"},
        {"not semantic", release(R"("version":"0.2")"), Expect::error},
        {"version not a string", release(R"("version":24)"), Expect::error},
        {"no version", "{" + platforms + "}", Expect::error},
        {"RFC 3339 date", release(R"("version":"0.2.24","pub_date":"2025-06-01T12:00:00Z")"), Expect::update, "0.2.24"},
        {"null date and notes", release(R"("version":"0.2.24","pub_date":null,"notes":null)"), Expect::update, "0.2.24"},
        {"date without a time", release(R"("version":"0.2.24","pub_date":"2025-06-01")"), Expect::error,
         "invalid value for `pub_date`: "},
        {"notes not a string", release(R"("version":"0.2.24","notes":5)"), Expect::error},
        {"installer key comes first",
         R"({"version":"0.2.24","platforms":{"windows-x86_64":{"url":"https://pkg.example/plain.exe","signature":"a"},)"
         R"("windows-x86_64-nsis":{"url":"https://pkg.example/nsis.exe","signature":"b"}}})",
         Expect::update, "0.2.24", "https://pkg.example/nsis.exe"},
        {"missing platform",
         R"({"version":"0.2.24","platforms":{"linux-x86_64":{"url":"https://pkg.example/x","signature":"a"}}})", Expect::error,
         "", "", UpdateErrorKind::no_platform},
        {"missing platform, not newer either",
         R"({"version":"0.2.22","platforms":{"darwin-aarch64":{"url":"https://pkg.example/x","signature":"a"}}})", Expect::error,
         "", "", UpdateErrorKind::no_platform},
        {"platform entry without a signature",
         R"({"version":"0.2.24","platforms":{"windows-x86_64":{"url":"https://pkg.example/x"}}})", Expect::error},
        {"relative package URL", R"({"version":"0.2.24","platforms":{"windows-x86_64":{"url":"/x.exe","signature":"a"}}})",
         Expect::error},
        {"top-level package", R"({"version":"0.2.24","url":"https://pkg.example/top.exe","signature":"s"})", Expect::update,
         "0.2.24", "https://pkg.example/top.exe"},
        {"no platforms and no url", R"({"version":"0.2.24","signature":"s"})", Expect::error},
        {"a bad top-level url beside platforms", release(R"("version":"0.2.24","url":"nowhere")"), Expect::error},
        {"not an object", R"(["0.2.24"])", Expect::error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedNetwork network;
        network.answers[endpoint_a] = ok(c.body);
        // Each case runs against a single endpoint answering 200 with the case's body.
        const auto outcome = check_for_update(client_for({endpoint_a}), network.get());
        switch (c.expect) {
        case Expect::update:
            // The outcome holds an error or an optional release; an update needs both the success
            // and a present release.
            ASSERT_TRUE(outcome.has_value()) << outcome.error().detail;
            ASSERT_TRUE(outcome->has_value());
            EXPECT_EQ(version_text((*outcome)->version), c.version_or_kind);
            if (*c.url) {
                EXPECT_EQ((*outcome)->url, c.url);
            }
            break;
        case Expect::none:
            ASSERT_TRUE(outcome.has_value()) << outcome.error().detail;
            EXPECT_FALSE(outcome->has_value());
            break;
        // The nsis entry wins over the plain one. A record with no entry for the platform fails
        // with no_platform even when its version is not newer.
        case Expect::error:
            ASSERT_FALSE(outcome.has_value());
            EXPECT_EQ(outcome.error().kind, c.kind) << outcome.error().detail;
            // Only the start of the detail is pinned, so the date case can name the field without
            // fixing the parser's message.
            EXPECT_TRUE(outcome.error().detail.starts_with(c.version_or_kind)) << outcome.error().detail;
            break;
        }
    }
}

TEST(UpdateCheckEndpoints, TheLoopGoesOnStopsOrFailsAsTheAnswersSay) {
    const std::string good = R"({"version":"0.2.24","url":"https://pkg.example/p.exe","signature":"s"})";
    enum class Expect { update, none, error };
    struct Case {
        const char* name;
        // monostate leaves the URL out of the script, so the getter fails it as a transport error.
        std::variant<HttpAnswer, HttpFailure, std::monostate> first;  // monostate: no connection
        std::variant<HttpAnswer, HttpFailure, std::monostate> second;
        Expect expect;
        std::size_t asked;
        UpdateErrorKind kind = UpdateErrorKind::transport;
    };
    // Transport errors and 404 move on to the next endpoint, and a later 204 clears an earlier
    // error. 204 ends the loop at once with nothing to offer. Non-JSON, an unreadable body and a
    // client that cannot be made stop the loop with an error. An invalid record lets the next
    // endpoint try, and its error outlives a later 500.
    const Case cases[] = {
        {"transport error, then a good release", std::monostate{}, ok(good), Expect::update, 2},
        {"404, then 204", HttpAnswer{404, std::nullopt}, HttpAnswer{204, std::nullopt}, Expect::none, 2},
        {"transport error, then 204 drops the error", std::monostate{}, HttpAnswer{204, std::nullopt}, Expect::none, 2},
        {"204 stops at once", HttpAnswer{204, std::nullopt}, ok(good), Expect::none, 1},
        {"not JSON stops the loop", ok("<html>"), ok(good), Expect::error, 1, UpdateErrorKind::not_json},
        {"a body that cannot be read stops the loop", HttpAnswer{200, std::nullopt}, ok(good), Expect::error, 1,
         UpdateErrorKind::body},
        {"an invalid record, then a good one", ok(R"({"version":"x"})"), ok(good), Expect::update, 2},
        {"an invalid record, then 500 keeps the record's error", ok(R"({"version":"x"})"), HttpAnswer{500, std::nullopt},
         Expect::error, 2, UpdateErrorKind::invalid_release},
        {"404 twice: no release", HttpAnswer{404, std::nullopt}, HttpAnswer{404, std::nullopt}, Expect::error, 2,
         UpdateErrorKind::no_release},
        {"no connection anywhere", std::monostate{}, std::monostate{}, Expect::error, 2, UpdateErrorKind::transport},
        {"a client that cannot be made stops the loop", HttpFailure{HttpFailure::Kind::client, "no client"}, ok(good),
         Expect::error, 1, UpdateErrorKind::http_client},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedNetwork network;
        // Each endpoint gets its scripted reply or failure; monostate matches neither branch and
        // stays absent.
        for (const auto& [url, answer] : {std::pair{endpoint_a, c.first}, std::pair{endpoint_b, c.second}}) {
            if (auto* a = std::get_if<HttpAnswer>(&answer)) network.answers[url] = *a;
            if (auto* f = std::get_if<HttpFailure>(&answer)) network.answers[url] = *f;
        }
        const auto outcome = check_for_update(client_for({endpoint_a, endpoint_b}), network.get());
        // The number of requests shows where the loop stopped.
        EXPECT_EQ(network.asked.size(), c.asked);
        if (c.expect == Expect::error) {
            ASSERT_FALSE(outcome.has_value());
            EXPECT_EQ(outcome.error().kind, c.kind) << outcome.error().detail;
        } else {
            ASSERT_TRUE(outcome.has_value()) << outcome.error().detail;
            EXPECT_EQ(outcome->has_value(), c.expect == Expect::update);
        }
    }
}

TEST(UpdateCheckEndpoints, PlaceholdersAreFilledAndJsonIsAskedFor) {
    ScriptedNetwork network;
    auto client =
        client_for({"https://u.example/%7B%7Btarget%7D%7D/{{arch}}/{{bundle_type}}/"
                    "{{current_version}}/latest.json"});
    client.current_version = version("1.0.0-rc.1+build.5");
    // The + of the version's build metadata reaches the path as %2B.
    network.answers["https://u.example/windows/x86_64/nsis/1.0.0-rc.1%2Bbuild.5/latest.json"] = HttpAnswer{204, {}};
    ASSERT_TRUE(check_for_update(client, network.get()).has_value());
    ASSERT_EQ(network.asked.size(), 1u);
    // A client with no headers of its own asks for JSON.
    EXPECT_EQ(network.headers[0], (Headers{{"Accept", "application/json"}}));

    // A header the client already has is kept, and no second Accept is added.
    client.headers = {{"accept", "text/plain"}};
    // The header name is matched without regard to case.
    EXPECT_EQ(check_headers(client), (Headers{{"accept", "text/plain"}}));

    // An endpoint that no longer parses stops the check before later endpoints are tried.
    auto broken = client_for({"https://{{target}}x example/", endpoint_b});
    // With target empty, the first endpoint fills to a host containing a space.
    broken.platform.target = "";
    network.asked.clear();
    const auto outcome = check_for_update(broken, network.get());
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error().kind, UpdateErrorKind::endpoint_url);
    // The failure comes before any request, so endpoint_b is never asked.
    EXPECT_TRUE(network.asked.empty());
}

// Numeric identifiers compare as numbers, so beta.2 sorts below beta.11 and 0.2.24 below 0.10.0. A
// release ranks above its prereleases. Build metadata is ordered too, above none, with +01 after
// +1 and before +2.
TEST(UpdateVersionOrder, SemanticVersionOrderWithBuildMetadata) {
    // Each is lower than the next.
    const char* ascending[] = {
        "0.2.22",         "0.2.23-alpha", "0.2.23-alpha.1", "0.2.23-alpha.beta", "0.2.23-beta", "0.2.23-beta.2",
        "0.2.23-beta.11", "0.2.23-rc.1",  "0.2.23",         "0.2.23+1",          "0.2.23+01",   "0.2.23+2",
        "0.2.23+10",      "0.2.23+a",     "0.2.23+a.1",     "0.2.23+b",          "0.2.24",      "0.10.0",
        "1.0.0",
    };
    for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
        SCOPED_TRACE(std::string(ascending[i]) + " < " + ascending[i + 1]);
        // Both directions are checked for each neighbouring pair.
        EXPECT_TRUE(compare_versions(version(ascending[i]), version(ascending[i + 1])) < 0);
        EXPECT_TRUE(compare_versions(version(ascending[i + 1]), version(ascending[i])) > 0);
    }
    // Identical versions compare equal, build metadata included.
    EXPECT_TRUE(compare_versions(version("0.2.23+a.1"), version("0.2.23+a.1")) == 0);
}

TEST(UpdateManifestDates, Rfc3339) {
    struct Case {
        const char* text;
        bool valid;
        // utc is in whole seconds since the Unix epoch.
        std::int64_t utc = 0;
    };
    // The +02:00 offset is subtracted, so 14:00 at +02:00 is the same instant as 12:00Z, and the
    // fraction leaves the seconds unchanged. A lower-case t and z pass. A missing time or offset,
    // 29 February in a common year, hour 24, a dot without digits, a space for T and an offset
    // without its colon are refused.
    const Case cases[] = {
        {"2025-06-01T12:00:00Z", true, 1748779200},
        {"2025-06-01t12:00:00z", true, 1748779200},
        {"2025-06-01T14:00:00+02:00", true, 1748779200},
        {"2025-06-01T12:00:00.123456789Z", true, 1748779200},
        {"2024-02-29T00:00:00Z", true, 1709164800},
        {"2025-06-01", false},
        {"2025-06-01T12:00:00", false},
        {"2025-02-29T00:00:00Z", false},
        {"2025-06-01T24:00:00Z", false},
        {"2025-06-01T12:00:00.Z", false},
        {"2025-06-01 12:00:00Z", false},
        {"2025-06-01T12:00:00+0200", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto time = parse_rfc3339(c.text);
        // ASSERT stops the case here, so a wrongly failed parse never reads an absent time.
        ASSERT_EQ(time.has_value(), c.valid);
        if (c.valid) {
            EXPECT_EQ(time->utc.time_since_epoch().count(), c.utc);
        }
    }
}

}  // namespace
}  // namespace quillmere::update
