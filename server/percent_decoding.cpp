#include "server/percent_decoding.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace lf {
namespace {

constexpr int kNoNode = -1;
constexpr int kSentinel = 0;

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The bytes from a "%" on, at most three: the sequence that one decoding step replaces.
struct Window {
    int length = 0;  // 1 to 3; shorter than 3 only at the end of the text
    unsigned char second = 0, third = 0;

    uint32_t Key() const { return (uint32_t(length) << 16) | (uint32_t(second) << 8) | third; }
    bool Decodable() const { return length >= 2 && HexValue(char(second)) >= 0; }
    unsigned char Byte() const {
        int high = HexValue(char(second));
        int low = length == 3 ? HexValue(char(third)) : -1;
        return static_cast<unsigned char>(low < 0 ? high : high * 16 + low);
    }
};

// The target as a list of bytes with an index of every "%" window by its content, so that one
// decoding step costs only the occurrences it replaces, not the length of the text. Bytes are
// only ever removed, never inserted, so node numbers keep text order.
class DecodingText {
public:
    explicit DecodingText(std::string_view text)
        : value_(text.size() + 1),
          next_(text.size() + 1),
          prev_(text.size() + 1),
          alive_(text.size() + 1, true),
          literal_(text.size() + 1, false),
          indexedKey_(text.size() + 1, kUnindexed) {
        int count = static_cast<int>(text.size());
        for (int node = 0; node <= count; ++node) {
            value_[node] = node == kSentinel ? '\0' : text[node - 1];
            next_[node] = node < count ? node + 1 : kNoNode;
            prev_[node] = node - 1;
        }
        for (int node = 1; node <= count; ++node) {
            Reindex(node);
        }
    }

    // The first "%" after a final node (all bytes before the first "%" are final).
    int FirstPercentAfter(int finalNode) const {
        int node = next_[finalNode];
        while (node != kNoNode && (value_[node] != '%' || literal_[node])) {
            node = next_[node];
        }
        return node;
    }

    int Prev(int node) const { return prev_[node]; }

    Window WindowAt(int node) const {
        Window window{1};
        int second = next_[node];
        if (second != kNoNode) {
            window.length = 2;
            window.second = static_cast<unsigned char>(value_[second]);
            if (int third = next_[second]; third != kNoNode) {
                window.length = 3;
                window.third = static_cast<unsigned char>(value_[third]);
            }
        }
        return window;
    }

    // The "%" stays as it is for good: it starts no sequence any more.
    void MarkLiteral(int node) {
        literal_[node] = true;
        Unindex(node);
    }

    // Replaces every occurrence of the window, left to right without overlaps in the text as
    // it stands, by the byte (or removes it for byte 0).
    void ReplaceEverywhere(const Window& window) {
        std::vector<int> starts = NonOverlappingStarts(window);
        unsigned char byte = window.Byte();
        for (int start : starts) {
            int covered = start;
            for (int i = 1; i < window.length; ++i) {
                covered = next_[covered];
            }
            int after = next_[covered];
            for (int node = next_[start]; node != after;) {
                int following = next_[node];
                Remove(node);
                node = following;
            }
            if (byte == 0) {
                Remove(start);
            } else {
                value_[start] = static_cast<char>(byte);
            }
        }
        // Windows that reach into a replaced sequence start at it or at most two bytes before.
        for (int start : starts) {
            int node = alive_[start] ? start : prev_[start];
            for (int i = 0; i < 3 && node != kSentinel; ++i, node = prev_[node]) {
                Reindex(node);
            }
        }
    }

    std::string ToString() const {
        std::string text;
        for (int node = next_[kSentinel]; node != kNoNode; node = next_[node]) {
            text.push_back(value_[node]);
        }
        return text;
    }

private:
    static constexpr int32_t kUnindexed = -1;

    std::vector<int> NonOverlappingStarts(const Window& window) const {
        std::vector<int> starts;
        auto found = windows_.find(window.Key());
        if (found == windows_.end()) {
            return starts;
        }
        int lastCovered1 = kNoNode, lastCovered2 = kNoNode;
        for (int start : found->second) {
            if (start == lastCovered1 || start == lastCovered2) {
                continue;
            }
            starts.push_back(start);
            lastCovered1 = next_[start];
            lastCovered2 = lastCovered1 == kNoNode ? kNoNode : next_[lastCovered1];
        }
        return starts;
    }

    void Remove(int node) {
        alive_[node] = false;
        next_[prev_[node]] = next_[node];
        if (next_[node] != kNoNode) {
            prev_[next_[node]] = prev_[node];
        }
        Unindex(node);
    }

    void Unindex(int node) {
        if (indexedKey_[node] == kUnindexed) {
            return;
        }
        auto found = windows_.find(static_cast<uint32_t>(indexedKey_[node]));
        found->second.erase(node);
        if (found->second.empty()) {
            windows_.erase(found);
        }
        indexedKey_[node] = kUnindexed;
    }

    void Reindex(int node) {
        Unindex(node);
        if (node == kSentinel || !alive_[node] || literal_[node] || value_[node] != '%') {
            return;
        }
        uint32_t key = WindowAt(node).Key();
        windows_[key].insert(node);
        indexedKey_[node] = static_cast<int32_t>(key);
    }

    std::vector<char> value_;
    std::vector<int> next_, prev_;
    std::vector<bool> alive_, literal_;
    std::vector<int32_t> indexedKey_;
    std::map<uint32_t, std::set<int>> windows_;  // window content -> "%" nodes, in text order
};

}  // namespace

std::string PercentDecode(std::string_view target) {
    if (target.find('%') == std::string_view::npos) {
        return std::string(target);
    }
    DecodingText text(target);
    for (int node = text.FirstPercentAfter(kSentinel); node != kNoNode;) {
        Window window = text.WindowAt(node);
        int finalNode = text.Prev(node);
        if (window.Decodable()) {
            text.ReplaceEverywhere(window);
        } else {
            text.MarkLiteral(node);
            finalNode = node;
        }
        node = text.FirstPercentAfter(finalNode);
    }
    return text.ToString();
}

}  // namespace lf
