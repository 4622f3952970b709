/*
 * Performs HTTP Digest authentication for each request. Authenticate parses the client's
 * Authorization value and recomputes the expected response from the stored password digest. It
 * then checks that the uri names the requested target and that the nonce is still fresh. Every
 * failure goes through Refuse, which builds a 401 challenge carrying a new nonce. Success yields
 * an Authentication-Info line with the next nonce. The secret and clock are fixed at construction
 * and shared by nonce making and the staleness check, so any thread may call in.
 */
#include "server/digest_auth.h"

#include <algorithm>
#include <cctype>

#include "platform/clock.h"
#include "server/digest_response.h"
#include "server/nonce.h"
#include "server/responses.h"

namespace lf {
namespace {

// Sent unchanged as the opaque value in every challenge.
constexpr std::string_view kOpaque = "Wxpu_mu_Ctihpo!!!";

constexpr std::string_view kUnauthorizedPage =
    "<HTML><HEAD><TITLE>401 Unauthorized</TITLE></HEAD><BODY BGCOLOR=\"#BB0000\"><H1>401 "
    "Unauthorized</H1>This server could not verify that you are authorized to access. Either you "
    "supplied the wrong credentials (e.g., bad password), or your browser knows not how to "
    "supply the credentials required.</BODY></HTML>";

// Bytes below 0x20 other than tab, and DEL, count as control characters; bytes from 0x80 up are
// kept, so UTF-8 text passes through.
bool IsControl(char c) {
    auto byte = static_cast<unsigned char>(c);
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
    // Escaping comes after the control characters are removed; for example, the realm a"b is sent
    // as a\"b.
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
            // Falls through to the final return, which also answers any value outside the
            // enumeration.
            break;
    }
    return "401 Unauthorized (Stale Nonce)";
}

std::string LowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

}  // namespace

Response UnauthorizedResponse(Challenge challenge, std::string_view realm, std::string_view nonce,
                              bool isHead) {
    Response response;
    response.text.append("HTTP/1.1 401 Unauthorized\r\nDate: ").append(HttpDateNow());
    response.text.append("\r\nWWW-Authenticate: Digest realm=\"")
        .append(QuotedStringContent(realm));
    response.text.append("\", nonce=\"").append(nonce);
    response.text.append("\", opaque=\"").append(kOpaque);
    response.text.append("\", algorithm=\"MD5\", qop=\"auth\"");
    // stale tells the client its credentials were right and that it may retry with the new nonce
    // without asking the user again.
    if (challenge == Challenge::StaleNonce) {
        response.text.append(", stale=\"true\"");
    }
    response.text.append("\r\nServer: ").append(kServerHeaderValue);
    response.text.append(
        "\r\nAccept-Ranges: none\r\nConnection: close\r\nContent-Type: text/html; "
        "charset=utf-8\r\n\r\n");
    // For HEAD the headers stay the same and only the page is left out.
    if (!isHead) {
        response.text.append(kUnauthorizedPage);
    }
    response.responseCode = ResponseCodeOf(challenge);
    return response;
}

std::string AuthenticationInfoLine(std::string_view nextNonce, std::string_view ha1,
                                   const DigestParams& received) {
    // rspauth uses the same computation with an empty method, so HA2 is the MD5 of ":" followed by
    // uri; the client can check it to see that the server also knows the password digest.
    std::string rspauth = DigestResponse(ha1, "", received.uri, received.nonce, received.nc,
                                         received.cnonce, received.qop);
    std::string line = "Authentication-Info: nextnonce=\"";
    // Client-supplied values are stripped of control characters, so a line break in qop, cnonce or
    // nc cannot start a new header line. qop and nc go out unquoted as received, e.g. nc=00000001.
    line.append(nextNonce).append("\", qop=").append(HeaderSafe(received.qop));
    line.append(", rspauth=\"").append(rspauth);
    line.append("\", cnonce=\"").append(HeaderSafe(received.cnonce));
    line.append("\", nc=").append(HeaderSafe(received.nc));
    return line;
}

bool UriNamesTarget(std::string_view uri, std::string_view rawTarget) {
    // Example: with the target /a?b=1, the uri /a?b=1 matches and so does /a, while /a?b does not.
    // A target without '?' matches only itself.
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
    // The lf:: qualifier selects the free function; unqualified, the name would resolve to this
    // member.
    return lf::MakeNonce(clientAddress, noncePrivateValue_, clock_());
}

AuthCheck DigestAuthenticator::Refuse(Challenge challenge, const Request& request,
                                      const ServingOptions& options) const {
    AuthCheck check;
    // The server name is the realm, the same one MakePasswordDigest hashes the stored digest with,
    // and each refusal carries a fresh nonce made for the requesting address.
    check.refusal = UnauthorizedResponse(challenge, options.serverName,
                                         MakeNonce(request.clientAddress), request.IsHead());
    return check;
}

AuthCheck DigestAuthenticator::Authenticate(const Request& request, std::string_view,
                                            const ServingOptions& options) const {
    // The stored digest is upper-case hex, but the client hashes HA1 as lower-case hex, so it is
    // lowered here to enter DigestResponse as the same text.
    std::string ha1 = LowerCase(options.passwordDigest);
    if (IsBlank(request.authorization)) {
        return Refuse(Challenge::Original, request, options);
    }
    DigestParams received = ExtractDigestParams(request.authorization);
    // HEAD is hashed as HEAD and any other method as GET.
    std::string_view method = request.IsHead() ? "HEAD" : "GET";
    std::string expected = DigestResponse(ha1, method, received.uri, received.nonce, received.nc,
                                          received.cnonce, received.qop);
    // A digest made for another resource is refused too, so that a captured answer cannot be
    // replayed for a different target.
    if (!ConstantTimeEquals(received.response, expected) ||
        !UriNamesTarget(received.uri, request.target)) {
        return Refuse(Challenge::BadChecksum, request, options);
    }
    // Staleness is checked only after the digest matched, so only a client that knows the password
    // is told to retry; a wrong password with an old nonce gets BadChecksum.
    if (IsNonceStale(received.nonce, request.clientAddress, noncePrivateValue_, clock_())) {
        return Refuse(Challenge::StaleNonce, request, options);
    }
    AuthCheck check;
    check.accepted = true;
    check.authenticationInfo =
        AuthenticationInfoLine(MakeNonce(request.clientAddress), ha1, received);
    return check;
}

}  // namespace lf
