/*
 * Table-driven tests for the semantic-version parser, the package details built from it, and the
 * absolute-URL parser. Each case runs under SCOPED_TRACE so a failure names the input text.
 * Accepted inputs are compared field by field; refused inputs check only that parsing fails, or,
 * for URLs, the exact error message.
 */
#include "config/package_details.hpp"
#include "config/url.hpp"

#include <gtest/gtest.h>

namespace quillmere {
namespace {

// Prerelease and build parts keep the text after '-' and '+' as written, including the leading
// zeros of "build.007".
TEST(SemanticVersion, ParsesNumbersAndBothParts) {
    struct Case {
        std::string_view text;
        SemanticVersion expected;
    };
    const Case cases[] = {
        {"0.2.23", {0, 2, 23, "", ""}},
        {"1.0.0-beta.2", {1, 0, 0, "beta.2", ""}},
        {"1.0.0+build.007", {1, 0, 0, "", "build.007"}},
        {"10.20.30-rc.1+sha.5114f85", {10, 20, 30, "rc.1", "sha.5114f85"}},
        {"1.0.0-x-y-z.--", {1, 0, 0, "x-y-z.--", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parse_semantic_version(c.text);
        ASSERT_TRUE(parsed.has_value()) << parsed.error();
        EXPECT_EQ(*parsed, c.expected);
    }
}

TEST(SemanticVersion, RefusesMalformedTexts) {
    // Covers missing or extra number parts, leading zeros in numbers and numeric prerelease
    // identifiers, empty identifiers after '-', '+' or between dots, characters outside the
    // allowed set, surrounding text, and a major number too large for a 64-bit integer.
    const std::string_view cases[] = {
        "",       "0.2",      "0.2.23.1",   "01.2.3",    "1.02.3", "1.2.03", "a.b.c",  "1.2.3-",
        "1.2.3+", "1.2.3-01", "1.2.3-a..b", "1.2.3-a_b", "-1.2.3", "1.2.3 ", "v1.2.3", "99999999999999999999.0.0",
    };
    for (std::string_view text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parse_semantic_version(text).has_value());
    }
}

TEST(PackageDetails, VersionNameAndFixedTexts) {
    const auto details = build_package_details();
    ASSERT_TRUE(details.has_value());
    EXPECT_EQ(details->name, "Quillmere");
    // The version is compared in parsed form, so the text is checked by the parser too.
    EXPECT_EQ(details->version, (SemanticVersion{0, 2, 23, "", ""}));
    EXPECT_EQ(details->description, "A modern open virtual tabletop for card games");
    EXPECT_EQ(details->packageName, "quillmere");
    EXPECT_FALSE(details->authors.empty());
}

TEST(Url, ParsesAbsoluteUrls) {
    struct Case {
        std::string_view text;
        std::string_view scheme, host;
        std::optional<std::uint16_t> port;
        std::string_view path;
        std::string_view written;
    };
    const Case cases[] = {
        {"http://127.0.0.1:1420/", "http", "127.0.0.1", 1420, "/", "http://127.0.0.1:1420/"},
        {"HTTPS://Updates.Example.ORG/updates/latest.json", "https", "updates.example.org", std::nullopt, "/updates/latest.json",
         "https://updates.example.org/updates/latest.json"},
        {"http://localhost", "http", "localhost", std::nullopt, "/", "http://localhost/"},
        {"quillmere://localhost/index.html?x=1#top", "quillmere", "localhost", std::nullopt, "/index.html",
         "quillmere://localhost/index.html?x=1#top"},
        {"http://[::1]:8080/a", "http", "[::1]", 8080, "/a", "http://[::1]:8080/a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto url = parse_url(c.text);
        ASSERT_TRUE(url.has_value()) << url.error();
        EXPECT_EQ(url->scheme, c.scheme);
        EXPECT_EQ(url->host, c.host);
        EXPECT_EQ(url->port, c.port);
        EXPECT_EQ(url->path, c.path);
        EXPECT_EQ(url->text(), c.written);
    }
}

TEST(Url, RefusesWhatIsNotAnAbsoluteUrl) {
    struct Case {
        std::string_view text;
        std::string_view error;
    };
    const Case cases[] = {
        {"index.html", "relative URL without a base"},  {"127.0.0.1:1420/", "relative URL without a base"},
        {"mailto:someone", "URL without an authority"}, {"http:///path", "empty host"},
        {"http://host:99999/", "invalid port number"},  {"http://host:12a/", "invalid port number"},
        {"http://ho st/", "invalid domain character"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto url = parse_url(c.text);
        // ASSERT rather than EXPECT, because error() on a value-holding result would be invalid.
        ASSERT_FALSE(url.has_value());
        EXPECT_EQ(url.error(), c.error);
    }
}

}  // namespace
}  // namespace quillmere
