#pragma once
// The one answer a server that speaks HTTPS gives a request sent in clear: the same target at
// its https address, so that an old bookmark or a typed address still arrives.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "server/http/http_response.h"
#include "server/http/request.h"

namespace lf {

// The target of the request line as a path: an origin-form target as sent, the path of an
// absolute-form one, "/" for anything else (none, "*", an authority).
std::string RequestLinePath(std::string_view requestText);

// "https://HOST" plus the request line's path: HOST is the request's Host, or, without one,
// `fallbackHost` (the address the connection came in on). Bytes a header must not carry are
// percent-encoded.
std::string HttpsLocation(const Request& request, std::string_view fallbackHost);

// 301 for GET and HEAD; 308 for any other method, whose body a 301 would turn into a GET.
Response HttpsRedirectResponse(const Request& request, std::string_view fallbackHost);

// "a.b.c.d" with ":port" unless the port is 443, https's own.
std::string HttpsHostText(uint32_t address, uint16_t port);

}  // namespace lf
