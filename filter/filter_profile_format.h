#pragma once
// The layout of a filter profile file, shared by its reader and writer (not for other folders).
// Integers are little-endian; addresses are 4 bytes, first dotted number first.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/file_signature.h"

namespace lf::profile_format {

inline constexpr const std::array<uint8_t, 16>& kSignature = kProgramFileSignature;
inline constexpr std::string_view kFormatName = "Lanternfield Filter Profile";
inline constexpr uint32_t kVersionMajor = 1;
inline constexpr uint32_t kVersionMinor = 0;
inline constexpr size_t kReservedSize = 16;
// A format name longer than this is not believed.
inline constexpr uint32_t kMaxFormatNameLength = 65535;

enum Section : uint32_t {
    kSourceMustRanges = 0,  // 0 to 4: the address lists, 8 bytes per range
    kEitherMustRanges = 4,
    kSourcePortMust = 5,  // 5 to 9: the port boxes, 2 bytes per port
    kEitherPortMust = 9,
    kDataMustContain = 10,
    kDataMustNotContain = 11,
    kMinimumPacketSize = 12,
    kMaximumPacketSize = 13,
    kTcp = 14,
    kUdp = 15,
    kIcmp = 16,
    kOther = 17,
    kArp = 18,
    kMinimumFileSize = 19,
    kMaximumFileSize = 20,
    kExtensionMustBe = 21,
    kExtensionMustNotBe = 22,
    kSectionCount = 23,
};

}  // namespace lf::profile_format
