#pragma once
// The connection log's columns and the Status texts a row shows, below every file that renders
// or compares a row.

#include <string_view>

namespace lf {

enum Column : int {
    kColumnAddress = 0,
    kColumnReverseResolved = 1,
    kColumnStatus = 2,
    kColumnResponseCode = 3,
    kColumnFileRequested = 4,
    kColumnUserAgent = 5,
    kColumnReferrer = 6,
    kColumnDateTime = 7,
    kColumnElapsed = 8,
    kColumnTransferred = 9,
};

inline constexpr int kColumnCount = 10;

inline constexpr std::string_view kStatusConnected = "Connected";
inline constexpr std::string_view kStatusDone = "Done";
inline constexpr std::string_view kStatusTerminated = "Terminated";
inline constexpr std::string_view kStatusTimedOut = "Timed out";

}  // namespace lf
