#pragma once
// QR codes of short texts (the address a phone opens), as a module matrix for drawing and as
// terminal text. Any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lf {

struct QrCode {
    int size = 0;               // modules per side; 0 when the text could not be encoded
    std::vector<uint8_t> dark;  // size * size, row by row: 1 for a dark module

    bool Dark(int x, int y) const { return dark[static_cast<size_t>(y * size + x)] != 0; }
};

// The address a code shows: the first that is not a loopback address, else the first; empty
// when there is none.
std::string AddressForCode(const std::vector<std::string>& urls);

// The code at error correction level M, 8-bit text as it is.
QrCode EncodeQr(std::string_view text);

// The code as lines of UTF-8 half blocks, two module rows per line, inside a quiet zone of
// `quietModules`. Light modules are the drawn ones, so the code reads right on a terminal with a
// dark background, where most terminals start.
std::vector<std::string> QrTerminalLines(const QrCode& code, int quietModules = 2);

}  // namespace lf
