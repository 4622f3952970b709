#pragma once
// The 16 bytes that open every binary file of the program: the settings file and the filter
// profiles. Kept at the bottom layer so that both can check it without depending on each other.

#include <array>
#include <cstdint>

namespace lf {

inline constexpr std::array<uint8_t, 16> kProgramFileSignature = {
    0x7C, 0x55, 0xD3, 0x92, 0x6E, 0x94, 0x45, 0x48, 0xA5, 0x51, 0xF5, 0xF1, 0xD0, 0xAF, 0xE4, 0x40};

}  // namespace lf
