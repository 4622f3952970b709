#include "connlog/client_text.h"

namespace lf {
namespace {

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

bool IsControlByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

}  // namespace

std::string ClientCellText(std::string_view sent) {
    if (sent.size() > kMaxClientCellBytes) {
        size_t cut = kMaxClientCellBytes;
        while (cut > 0 && IsContinuationByte(sent[cut])) {
            --cut;
        }
        sent = sent.substr(0, cut);
    }
    std::string text(sent);
    for (char& c : text) {
        if (IsControlByte(c)) {
            c = '?';
        }
    }
    return text;
}

}  // namespace lf
