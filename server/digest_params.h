#pragma once
// Reading the parameters of a Digest Authorization value. Any thread.

#include <string>
#include <string_view>

namespace lf {

// Finds the parameter called name (any case) in an Authorization value and puts its value,
// without its double quotes, into value; with keepQuotes a quoted value keeps one quote at
// each end. Returns the length of the value as it stood (quotes included), or -1 when the
// parameter is missing. Only whole parameter names count, never text inside another
// parameter's name or quoted value.
int GetAuthParam(std::string_view name, std::string_view authorization, std::string& value,
                 bool keepQuotes);

// The ten Digest parameters; a missing one is empty.
struct DigestParams {
    std::string username, realm, nonce, uri, response, algorithm, cnonce, opaque, qop, nc;
};

DigestParams ExtractDigestParams(std::string_view authorization);

}  // namespace lf
