/*
 * Implements the server side of HTTP Digest authentication. Authenticate reads the client's
 * Authorization value with GetAuthParam through ExtractDigestParams, then recomputes the expected
 * answer with DigestResponse from the stored HA1. If the answer is wrong, the uri names another
 * target or the nonce is stale, Refuse builds a 401 challenge carrying a fresh nonce. Otherwise it
 * builds an Authentication-Info line with the next nonce. The authenticator holds only its nonce
 * secret and clock and never changes them, so one instance serves all threads.
 */
#include "server/auth/digest_auth.h"

#include <string.h>

#include <algorithm>

#include "platform/ascii.h"
#include "platform/clock.h"
#include "server/auth/md5.h"
#include "server/auth/nonce.h"
#include "server/http/generated_pages.h"

namespace lf {
namespace {

// Sent as the opaque value in every challenge.
constexpr std::string_view kOpaque = "Wxpu_mu_Ctihpo!!!";

size_t SkipBlanks(std::string_view text, size_t pos) {
    while (pos < text.size() && IsBlankChar(text[pos])) {
        ++pos;
    }
    return pos;
}
// Length of the value starting at pos: a quoted value runs to its closing quote (included);
// an unquoted one ends before a blank or comma, or takes a double quote and ends there.
size_t ScanValue(std::string_view text, size_t pos) {
    // Callers pass pos < text.size(), so text[pos] is always readable.
    size_t end = pos;
    if (text[pos] == '"') {
        // The closing quote is the one that ends the parameter, so a quote escaped inside
        // (realm="a\"b") does not cut the value short.
        for (end = text.find('"', pos + 1); end != std::string_view::npos;
             end = text.find('"', end + 1)) {
            size_t after = SkipBlanks(text, end + 1);
            if (after == text.size() || text[after] == ',') {
                return end + 1 - pos;
            }
        }
        // An opening quote with no closing quote followed by the end or a comma takes the rest of
        // the text.
        return text.size() - pos;
    }
    while (end < text.size()) {
        char c = text[end];
        if (IsBlankChar(c) || c == ',') {
            break;
        }
        ++end;
        // A quote inside an unquoted value is kept and ends it, so in x"y the value is x".
        if (c == '"') {
            break;
        }
    }
    return end - pos;
}

std::string Unquoted(std::string_view scanned, bool keepQuotes) {
    // Strips every leading and trailing quote, not just one at each end. With keepQuotes, exactly
    // one pair is put back, and only when the value began with a quote: "ab" becomes ab, or "ab"
    // again.
    bool quoted = !scanned.empty() && scanned.front() == '"';
    size_t first = scanned.find_first_not_of('"');
    if (first == std::string_view::npos) {
        return keepQuotes && quoted ? "\"\"" : "";
    }
    size_t last = scanned.find_last_not_of('"');
    std::string value(scanned.substr(first, last + 1 - first));
    return keepQuotes && quoted ? '"' + value + '"' : value;
}

bool EndsName(char c) {
    return IsBlankChar(c) || c == '=' || c == ',' || c == '"';
}

bool IsControl(char c) {
    auto byte = static_cast<unsigned char>(c);
    // Tab is allowed because header lines may contain it. Every other byte below 0x20 and DEL is
    // removed.
    return (byte < 0x20 && c != '\t') || byte == 0x7f;
}

// Text that may stand in a header line: control characters (line breaks above all) removed.
std::string HeaderSafe(std::string_view text) {
    std::string safe;
    safe.reserve(text.size());
    std::copy_if(text.begin(), text.end(), std::back_inserter(safe),
                 [](char c) { return !IsControl(c); });
    return safe;
}

// The inside of a quoted-string: quotes and backslashes escaped, so clients read the realm
// exactly as the password digest was made with it.
std::string QuotedStringContent(std::string_view text) {
    std::string quoted;
    for (char c : HeaderSafe(text)) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted;
}

std::string_view ResponseCodeOf(Challenge challenge) {
    // The same texts in both interface languages.
    switch (challenge) {
        case Challenge::Original:
            return "401 Unauthorized (Original)";
        case Challenge::BadChecksum:
            return "401 Unauthorized (Bad Checksum)";
        case Challenge::StaleNonce:
            break;
    }
    // Any value outside the three cases also gets the stale-nonce text.
    return "401 Unauthorized (Stale Nonce)";
}

}  // namespace

// Trace for realm in Digest username="", realm="x": "Digest" is followed by a blank, not '=', so
// scanning moves on. The value of username, "", scans as 2 characters and is skipped. Then realm
// matches with value x and the function returns 3.
int GetAuthParam(std::string_view name, std::string_view authorization, std::string& value,
                 bool keepQuotes) {
    value.clear();
    std::string_view text = authorization;
    size_t pos = 0;
    while (pos < text.size()) {
        // One item: a bare word (the scheme) or name = value, separated by blanks and commas.
        while (pos < text.size() && (IsBlankChar(text[pos]) || text[pos] == ',')) {
            ++pos;
        }
        size_t nameStart = pos;
        while (pos < text.size() && !EndsName(text[pos])) {
            ++pos;
        }
        std::string_view itemName = text.substr(nameStart, pos - nameStart);
        pos = SkipBlanks(text, pos);
        // A name with nothing after it (a trailing bare word) ends the search with -1, even if
        // another parameter was parsed before it.
        if (pos >= text.size()) {
            return -1;
        }
        if (text[pos] != '=') {
            pos += text[pos] == '"' ? 1 : 0;  // a stray quote belongs to no item
            continue;
        }
        pos = SkipBlanks(text, pos + 1);
        if (pos >= text.size()) {
            return -1;
        }
        size_t length = ScanValue(text, pos);
        // An item with an empty name, as in =x, is skipped without matching.
        if (!itemName.empty() && EqualsIgnoringCase(itemName, name)) {
            value = Unquoted(text.substr(pos, length), keepQuotes);
            return static_cast<int>(length);
        }
        pos += length;
    }
    return -1;
}

DigestParams ExtractDigestParams(std::string_view authorization) {
    DigestParams params;
    // Each call scans the value from the start. value is cleared first, so a missing parameter
    // leaves its field empty.
    GetAuthParam("username", authorization, params.username, false);
    GetAuthParam("realm", authorization, params.realm, false);
    GetAuthParam("nonce", authorization, params.nonce, false);
    GetAuthParam("uri", authorization, params.uri, false);
    GetAuthParam("response", authorization, params.response, false);
    GetAuthParam("algorithm", authorization, params.algorithm, false);
    GetAuthParam("cnonce", authorization, params.cnonce, false);
    GetAuthParam("opaque", authorization, params.opaque, false);
    GetAuthParam("qop", authorization, params.qop, false);
    GetAuthParam("nc", authorization, params.nc, false);
    return params;
}

std::string DigestResponse(std::string_view ha1, std::string_view method, std::string_view uri,
                           std::string_view nonce, std::string_view nc, std::string_view cnonce,
                           std::string_view qop) {
    std::string a2;
    a2.append(method).append(":").append(uri);
    // HA1 enters as text, so it must be lower-case hex for the result to match a client's.
    // Authenticate lowers the stored digest for that reason.
    std::string ha2 = Md5Hex(a2);
    std::string text;
    text.append(ha1).append(":").append(nonce).append(":").append(nc);
    text.append(":").append(cnonce).append(":").append(qop).append(":").append(ha2);
    return Md5Hex(text);
}

std::string MakePasswordDigest(std::string_view serverName, std::string_view password) {
    if (password.empty()) {
        return {};
    }
    std::string composed;
    composed.reserve(serverName.size() + password.size() + 2);
    // The user name is empty, so the text begins with ":" (":server:password"). Reserving the
    // exact length means the appends never reallocate, so no unwiped copy of the password is left
    // behind by growth.
    composed.append(":").append(serverName).append(":").append(password);
    std::string digest = Md5Hex(composed);
    // explicit_bzero is not removed as a dead store, unlike a plain memset before release.
    explicit_bzero(composed.data(), composed.size());
    return UpperCase(digest);
}

Response UnauthorizedResponse(Challenge challenge, std::string_view realm, std::string_view nonce,
                              bool isHead) {
    Response response;
    std::string challengeLine = "WWW-Authenticate: Digest realm=\"";
    challengeLine.append(QuotedStringContent(realm));
    challengeLine.append("\", nonce=\"").append(nonce);
    challengeLine.append("\", opaque=\"").append(kOpaque);
    challengeLine.append("\", algorithm=\"MD5\", qop=\"auth\"");
    if (challenge == Challenge::StaleNonce) {
        challengeLine.append(", stale=\"true\"");
    }
    // The status line is always "401 Unauthorized"; only responseCode tells the three challenge
    // kinds apart.
    response.text = ResponseHead("401 Unauthorized", {.afterDate = challengeLine});
    if (!isHead) {
        response.text.append(generated_pages::kUnauthorizedPage);
    }
    response.responseCode = ResponseCodeOf(challenge);
    return response;
}

std::string AuthenticationInfoLine(std::string_view nextNonce, std::string_view ha1,
                                   const DigestParams& received) {
    // The empty method makes A2 ":uri", the form RFC 2617 uses for rspauth, so the client can
    // check that the server knows HA1.
    std::string rspauth = DigestResponse(ha1, "", received.uri, received.nonce, received.nc,
                                         received.cnonce, received.qop);
    std::string line = "Authentication-Info: nextnonce=\"";
    // Values echoed from the client pass through HeaderSafe so they cannot put a line break into
    // the header.
    line.append(nextNonce).append("\", qop=").append(HeaderSafe(received.qop));
    line.append(", rspauth=\"").append(rspauth);
    line.append("\", cnonce=\"").append(HeaderSafe(received.cnonce));
    line.append("\", nc=").append(HeaderSafe(received.nc));
    return line;
}

// With target "/a?b=1", both "/a?b=1" and "/a" match. "/a?" does not, since only the exact path
// before '?' counts.
bool UriNamesTarget(std::string_view uri, std::string_view rawTarget) {
    if (uri == rawTarget) {
        return true;
    }
    size_t query = rawTarget.find('?');
    return query != std::string_view::npos && uri == rawTarget.substr(0, query);
}

DigestAuthenticator::DigestAuthenticator()
    : DigestAuthenticator(NewNoncePrivateValue(), &platform::SecondsSince1970) {}

DigestAuthenticator::DigestAuthenticator(int64_t noncePrivateValue, SecondsClock clock)
    : noncePrivateValue_(noncePrivateValue), clock_(std::move(clock)) {}

std::string DigestAuthenticator::MakeNonce(uint32_t clientAddress) const {
    // Qualified with lf:: to reach the free function in nonce.h; unqualified, the name would find
    // this member and recurse.
    return lf::MakeNonce(clientAddress, noncePrivateValue_, clock_());
}

AuthCheck DigestAuthenticator::Refuse(Challenge challenge, const Request& request,
                                      const ServingOptions& options) const {
    AuthCheck check;
    // Every refusal issues a fresh nonce for the client's address.
    check.refusal = UnauthorizedResponse(challenge, options.serverName,
                                         MakeNonce(request.clientAddress), request.IsHead());
    return check;
}

AuthCheck DigestAuthenticator::Authenticate(const Request& request,
                                            const ServingOptions& options) const {
    // Lowered because MakePasswordDigest stores upper case, while DigestResponse must hash
    // lower-case hex.
    std::string ha1 = LowerCase(options.passwordDigest);
    // A blank Authorization value gets the first challenge without being parsed.
    if (IsBlank(request.authorization)) {
        return Refuse(Challenge::Original, request, options);
    }
    DigestParams received = ExtractDigestParams(request.authorization);
    std::string_view method = MethodName(request.method);
    std::string expected = DigestResponse(ha1, method, received.uri, received.nonce, received.nc,
                                          received.cnonce, received.qop);
    // A digest made for another resource is refused too, so that a captured answer cannot be
    // replayed for a different target.
    if (!ConstantTimeEquals(received.response, expected) ||
        !UriNamesTarget(received.uri, request.target)) {
        return Refuse(Challenge::BadChecksum, request, options);
    }
    // Staleness is checked only after the digest matches, so a client that knew the password is
    // told it may retry with the new nonce. A wrong answer with an old nonce gets BadChecksum
    // instead.
    if (IsNonceStale(received.nonce, request.clientAddress, noncePrivateValue_, clock_())) {
        return Refuse(Challenge::StaleNonce, request, options);
    }
    AuthCheck check;
    check.accepted = true;
    // The next nonce comes from the current clock, so the client's following request starts fresh.
    check.authenticationInfo =
        AuthenticationInfoLine(MakeNonce(request.clientAddress), ha1, received);
    return check;
}

}  // namespace lf
