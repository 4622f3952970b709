/*
 * Picks the address to encode, encodes it with libqrencode into a matrix of dark flags, and
 * renders that matrix as terminal lines of half-block characters inside a light quiet zone.
 */
#include "app/qr_code.h"

#include <qrencode.h>

#include <memory>

namespace lf {

std::string AddressForCode(const std::vector<std::string>& urls) {
    for (const std::string& url : urls) {
        // Loopback is told by prefix only: http or https followed by a 127. address.
        if (!url.starts_with("http://127.") && !url.starts_with("https://127.")) {
            return url;
        }
    }
    return urls.empty() ? std::string() : urls.front();
}

QrCode EncodeQr(std::string_view text) {
    QrCode code;
    const std::string terminated(text);
    // QRcode_encodeString takes a C string, so text with an inner zero would be cut short. Such
    // text, and empty text, yield size 0.
    if (text.empty() || terminated.find('\0') != std::string::npos) {
        return code;
    }
    std::unique_ptr<QRcode, decltype(&QRcode_free)> encoded(
        QRcode_encodeString(terminated.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!encoded) {
        return code;
    }
    code.size = encoded->width;
    code.dark.resize(static_cast<size_t>(code.size) * static_cast<size_t>(code.size));
    for (size_t at = 0; at < code.dark.size(); ++at) {
        // libqrencode keeps one byte per module, whose lowest bit is the dark flag; the other bits
        // are dropped here.
        code.dark[at] = encoded->data[at] & 1;
    }
    return code;
}

std::vector<std::string> QrTerminalLines(const QrCode& code, int quietModules) {
    if (code.size == 0) {
        return {};
    }
    // A 21-module code with quiet zone 2 gives side 25. Rows are taken in pairs, so that makes 13
    // lines, and the last line's lower half lies outside and counts as dark.
    const int side = code.size + 2 * quietModules;
    auto light = [&](int x, int y) {
        x -= quietModules;
        y -= quietModules;
        bool inside = x >= 0 && y >= 0 && x < code.size && y < code.size;
        return !inside || !code.Dark(x, y);
    };
    std::vector<std::string> lines;
    for (int y = 0; y < side; y += 2) {
        std::string line;
        for (int x = 0; x < side; ++x) {
            const bool top = light(x, y);
            const bool bottom = y + 1 < side && light(x, y + 1);
            // A full block when both modules are light, the upper half when only the top is, the
            // lower half when only the bottom is, and a blank when both are dark.
            line += top && bottom ? "\u2588" : top ? "\u2580" : bottom ? "\u2584" : " ";
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace lf
