// Feeds an arbitrary Authorization value (and request target) to the parameter parser and the
// whole Authenticate step. Checks what holds for every input: a missing parameter is empty, a
// refusal is a complete 401 with one of its three reasons and clean header lines, and a client
// that answers with the right digest over the fuzzed values is accepted.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/ascii.h"
#include "server/auth/digest_auth.h"

namespace {

constexpr uint32_t kClient = 0x7F000001;
constexpr int64_t kNow = 1700000000;
constexpr std::string_view kRealm = "fuzz realm";

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void CheckParameters(std::string_view authorization) {
    for (std::string_view name : {"username", "realm", "nonce", "uri", "response", "algorithm",
                                  "cnonce", "opaque", "qop", " nc", ",nc"}) {
        std::string value = "x";
        int length = lf::GetAuthParam(name, authorization, value, false);
        Require(length >= -1 && length <= static_cast<int>(authorization.size()));
        Require(length == -1 ? value.empty() : value.size() <= static_cast<size_t>(length));
        std::string quoted;
        int quotedLength = lf::GetAuthParam(name, authorization, quoted, true);
        Require(quotedLength == length && quoted.size() <= value.size() + 2);
    }
}

void CheckRefusal(const lf::AuthCheck& check, bool isHead) {
    std::string_view text = check.refusal.text;
    Require(text.starts_with("HTTP/1.1 401 Unauthorized\r\n"));
    size_t end = text.find("\r\n\r\n");
    Require(end != std::string_view::npos);
    Require(!isHead || end + 4 == text.size());
    for (size_t i = 0; i < end; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        bool lineBreak = text.substr(i, 2) == "\r\n" || (i > 0 && text.substr(i - 1, 2) == "\r\n");
        Require(lineBreak || (c >= 0x20 && c != 0x7F));
    }
    const std::string& code = check.refusal.responseCode;
    Require(code == "401 Unauthorized (Original)" || code == "401 Unauthorized (Bad Checksum)" ||
            code == "401 Unauthorized (Stale Nonce)");
}

// Characters that stand inside a quoted parameter value without ending or escaping it.
bool QuotableValue(std::string_view text) {
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\' || c == ',') {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const lf::DigestAuthenticator authenticator(4711, [] { return kNow; });
    std::string_view input(reinterpret_cast<const char*>(data), size);
    // The target comes first, up to the first line break; the rest is the Authorization value.
    size_t split = input.find('\n');
    std::string_view target = split == std::string_view::npos ? "/" : input.substr(0, split);
    std::string_view authorization =
        split == std::string_view::npos ? input : input.substr(split + 1);
    CheckParameters(authorization);

    lf::ServingOptions options;
    options.serverName = std::string(kRealm);
    options.passwordDigest = lf::MakePasswordDigest(kRealm, "secret");
    lf::Request request;
    request.method = size % 2 == 0 ? lf::Request::Method::Get : lf::Request::Method::Head;
    request.target = std::string(target);
    request.authorization = std::string(authorization);
    request.clientAddress = kClient;

    lf::AuthCheck check = authenticator.Authenticate(request, options);
    if (!check.accepted) {
        CheckRefusal(check, request.IsHead());
    }

    // The right answer over the fuzzed target and client nonce must get in.
    lf::DigestParams received = lf::ExtractDigestParams(authorization);
    if (!QuotableValue(target) || !QuotableValue(received.cnonce)) {
        return 0;
    }
    std::string ha1 = lf::LowerCase(options.passwordDigest);
    std::string nonce = authenticator.MakeNonce(kClient);
    std::string method = request.IsHead() ? "HEAD" : "GET";
    std::string response =
        lf::DigestResponse(ha1, method, target, nonce, "00000001", received.cnonce, "auth");
    request.authorization = "Digest username=\"\", realm=\"" + std::string(kRealm) +
                            "\", nonce=\"" + nonce + "\", uri=\"" + std::string(target) +
                            "\", response=\"" + response + "\", qop=auth, nc=00000001, cnonce=\"" +
                            received.cnonce + "\"";
    Require(authenticator.Authenticate(request, options).accepted);
    return 0;
}
