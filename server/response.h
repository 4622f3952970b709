#pragma once
// A prepared response: generated text, or a file's header followed by its streamed body.

#include <cstdint>
#include <string>

namespace lf {

// An open file that the worker streams after the header; the worker closes it.
struct FileBody {
    int fd = -1;
    uint64_t size = 0;
};

struct Response {
    std::string text;          // status line, headers and, unless the body is omitted, the page
    std::string responseCode;  // text of the Response code column
    int64_t listingHeaderLength = 0;  // a listing counts only its page as transferred
    FileBody file;                    // fd >= 0: stream this file after text
    bool allocationFailed = false;    // a listing ran out of memory: the row keeps that status
};

}  // namespace lf
