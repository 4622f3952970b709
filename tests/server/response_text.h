#pragma once
// Helpers for comparing prepared responses byte for byte.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "server/http_response.h"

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

// Closes the file a response carries, if any.
inline void CloseFile(Response& response) {
    response.body.file.Close();
}

}  // namespace lf::test
