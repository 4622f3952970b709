#pragma once
// Helpers for comparing prepared responses byte for byte.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "server/http/http_response.h"

namespace lf::test {

// The text with the value of its Date header replaced by "<date>"; a value that is not an
// HTTP date fails the calling test.
inline std::string WithDateNormalised(std::string text) {
    static const std::regex httpDate(
        R"([A-Z][a-z]{2}, \d\d [A-Z][a-z]{2} \d{4} \d\d:\d\d:\d\d GMT)");
    const std::string key = "\r\nDate: ";
    size_t start = text.find(key);
    if (start == std::string::npos) {
        return text;
    }
    start += key.size();
    size_t end = text.find("\r\n", start);
    std::string value = text.substr(start, end - start);
    EXPECT_TRUE(std::regex_match(value, httpDate)) << value;
    return text.replace(start, end - start, "<date>");
}

// The expected head of a response, its Date value written "<date>" as WithDateNormalised
// leaves it. The lines that vary are given whole, without their line ends.
struct GoldenLines {
    std::string afterDate{};    // Authentication-Info or WWW-Authenticate
    std::string afterServer{};  // Last-Modified or Location
    bool acceptRanges = true;
    std::string contentLength{};  // empty: no Content-Length line
    std::string contentType = "text/html; charset=utf-8";
};

inline std::string GoldenHead(const std::string& status, const GoldenLines& lines = {}) {
    std::string head = "HTTP/1.1 " + status + "\r\nDate: <date>\r\n";
    if (!lines.afterDate.empty()) {
        head += lines.afterDate + "\r\n";
    }
    head += "Server: Lanternfield-Web-Server/1.0\r\n";
    if (!lines.afterServer.empty()) {
        head += lines.afterServer + "\r\n";
    }
    if (lines.acceptRanges) {
        head += "Accept-Ranges: none\r\n";
    }
    head += "Connection: close\r\n";
    if (!lines.contentLength.empty()) {
        head += "Content-Length: " + lines.contentLength + "\r\n";
    }
    return head + "Content-Type: " + lines.contentType + "\r\n\r\n";
}

// Closes the file a response carries, if any.
inline void CloseFile(Response& response) {
    response.body.file.Close();
}

}  // namespace lf::test
