/*
 * Checks the QR encoder by decoding its output with an external reader, and checks the terminal
 * rendering by reading the modules back out of the block characters. Decoded draws a code as a
 * plain-text bitmap and runs the reader on it. FromTerminal rebuilds a QrCode from the lines, so a
 * round trip must give back the encoder's own modules. The last test checks which served address
 * is chosen for the code.
 */
#include "app/qr_code.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support/test_support.h"

namespace lf {
namespace {

// What zbarimg reads from the code drawn as a plain bitmap, four pixels per module, inside a
// quiet zone of four modules.
std::string Decoded(const QrCode& code, const std::string& folder) {
    constexpr int kScale = 4, kQuiet = 4;
    // The code plus four quiet modules on each side, at four pixels per module: a 21-module code
    // gives (21+8)*4 = 116 pixels per side.
    const int side = (code.size + 2 * kQuiet) * kScale;
    const std::string path = folder + "/code.pbm";
    {
        std::ofstream image(path);
        // P1 is the plain bitmap form in which 1 is black, so dark modules write 1 and the quiet
        // zone writes 0.
        image << "P1\n" << side << ' ' << side << '\n';
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const int mx = x / kScale - kQuiet, my = y / kScale - kQuiet;
                const bool inside = mx >= 0 && my >= 0 && mx < code.size && my < code.size;
                image << (inside && code.Dark(mx, my) ? "1 " : "0 ");
            }
            image << '\n';
        }
    }
    std::string output;
    // If the reader can't be started, the output stays empty and the comparison fails.
    if (FILE* zbar = ::popen(("zbarimg --quiet --raw '" + path + "' 2>/dev/null").c_str(), "r")) {
        char block[512];
        for (size_t got; (got = std::fread(block, 1, sizeof block, zbar)) > 0;) {
            output.append(block, got);
        }
        ::pclose(zbar);
    }
    // A trailing newline from the reader is dropped, so the text compares equal to the URL.
    if (!output.empty() && output.back() == '\n') {
        output.pop_back();
    }
    return output;
}

// The modules read back from the terminal lines: a drawn half is a light module.
QrCode FromTerminal(const std::vector<std::string>& lines, int size, int quiet) {
    // Starts with every module light; each character then sets the two module rows it covers.
    QrCode code{size, std::vector<uint8_t>(static_cast<size_t>(size * size), 0)};
    const std::string full = "\u2588", upper = "\u2580", lower = "\u2584";
    for (size_t row = 0; row < lines.size(); ++row) {
        size_t x = 0;
        for (size_t at = 0; at < lines[row].size(); ++x) {
            const std::string_view rest = std::string_view(lines[row]).substr(at);
            bool top = false, bottom = false;
            if (rest.starts_with(full)) {
                top = bottom = true;
            } else {
                top = rest.starts_with(upper);
                bottom = rest.starts_with(lower);
            }
            // The three block characters are each three bytes in UTF-8, so one shared size steps
            // past any of them; anything else is taken as a single byte and counts as a cell dark
            // in both halves.
            at += top || bottom ? full.size() : 1;
            for (int half = 0; half < 2; ++half) {
                const int mx = static_cast<int>(x) - quiet;
                // Line row covers module rows 2*row and 2*row+1, less the quiet offset; halves
                // that fall in the quiet zone or past the last row are skipped.
                const int my = static_cast<int>(row) * 2 + half - quiet;
                if (mx >= 0 && my >= 0 && mx < size && my < size) {
                    code.dark[static_cast<size_t>(my * size + mx)] =
                        (half == 0 ? top : bottom) ? 0 : 1;
                }
            }
        }
        EXPECT_EQ(x, static_cast<size_t>(size + 2 * quiet)) << "line " << row;
    }
    return code;
}

TEST(QrCodeTest, DecodesToTheEncodedAddress) {
    test::TempFolder folder;
    for (const std::string url :
         {"http://192.168.1.20:8080/", "http://10.0.0.7/", "http://172.16.254.254:65535/"}) {
        QrCode code = EncodeQr(url);
        ASSERT_GE(code.size, 21) << url;
        EXPECT_EQ(Decoded(code, folder.path()), url);
    }
    EXPECT_EQ(EncodeQr("").size, 0);
    EXPECT_EQ(EncodeQr(std::string("a\0b", 3)).size, 0);
}

TEST(QrCodeTest, TerminalLinesHoldEveryModuleInsideTheQuietZone) {
    const QrCode code = EncodeQr("http://192.168.1.20:8080/");
    for (int quiet : {1, 2}) {
        const std::vector<std::string> lines = QrTerminalLines(code, quiet);
        // Each line holds two module rows, rounded up: size 21 with quiet 1 gives 23 rows and
        // (23+1)/2 = 12 lines, the last with its lower half outside the code.
        ASSERT_EQ(lines.size(), static_cast<size_t>((code.size + 2 * quiet + 1) / 2));
        EXPECT_EQ(FromTerminal(lines, code.size, quiet).dark, code.dark) << quiet;
    }
    // With two modules of quiet zone the first line is wholly light.
    std::string light;
    for (int x = 0; x < code.size + 4; ++x) {
        light += "\u2588";
    }
    EXPECT_EQ(QrTerminalLines(code, 2).front(), light);
    EXPECT_TRUE(QrTerminalLines(QrCode{}).empty());
}

TEST(QrCodeTest, TheCodeShowsTheFirstAddressAnotherMachineCanOpen) {
    struct Case {
        std::vector<std::string> urls;
        std::string coded;
    };
    const Case cases[] = {
        {{"http://127.0.0.1:8080/", "http://192.168.1.20:8080/"}, "http://192.168.1.20:8080/"},
        {{"https://127.0.0.1/", "https://10.0.0.5/"}, "https://10.0.0.5/"},
        {{"https://127.0.0.1/"}, "https://127.0.0.1/"},
        {{}, ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.coded);
        EXPECT_EQ(AddressForCode(row.urls), row.coded);
    }
}

}  // namespace
}  // namespace lf
