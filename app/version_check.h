#pragma once
// The newer-version check: one HTTP/1.1 request for the version file of the running version.
// The maker's host answers 200 while that file exists and 404 once a newer version replaced it.

#include <chrono>
#include <string>
#include <string_view>

namespace lf {

inline constexpr std::string_view kVersionFileName = "LanternfieldWebServerV1.0.chk";
inline constexpr size_t kVersionAnswerLimit = 10000;

// "GET /<version file> HTTP/1.1", the User-Agent with name and version, the Host header.
std::string VersionCheckRequest(std::string_view hostName);

enum class VersionVerdict {
    ConnectionError,  // resolving, connecting, sending or receiving failed
    Latest,           // 200
    NewerExists,      // 404
    Nothing,          // any other status, or an answer too short to hold one
};

struct VersionAnswer {
    bool failed = false;
    std::string bytes;
};

// Judges the status code at positions 9 to 11 of the answer's status line.
VersionVerdict JudgeVersionAnswer(const VersionAnswer& answer);

// Asks the version host (VersionCheckHost(), VersionCheckPort()) and judges its answer. Blocks
// for at most `timeout`: call it on a worker thread.
VersionVerdict CheckForNewerVersion(std::chrono::milliseconds timeout);

}  // namespace lf
