#include "platform/socket_transport.h"

#include <array>
#include <atomic>

namespace lf::platform {
namespace {

// Descriptor-indexed, in blocks made the first time a descriptor of theirs gets a transport,
// and kept until the program ends: a reader never meets a block going away.
constexpr size_t kBlockBits = 10;
constexpr size_t kBlockSize = size_t{1} << kBlockBits;
constexpr size_t kBlocks = 4096;  // 4 Mi descriptors, beyond any limit a process is given

using Block = std::array<std::atomic<SocketTransport*>, kBlockSize>;
std::array<std::atomic<Block*>, kBlocks> gBlocks{};

std::atomic<SocketTransport*>* SlotOf(SocketHandle socket, bool make) {
    if (socket < 0) {
        return nullptr;
    }
    const auto index = static_cast<size_t>(socket);
    if ((index >> kBlockBits) >= kBlocks) {
        return nullptr;
    }
    std::atomic<Block*>& entry = gBlocks[index >> kBlockBits];
    Block* block = entry.load(std::memory_order_acquire);
    if (block == nullptr) {
        if (!make) {
            return nullptr;
        }
        auto* made = new Block{};
        if (entry.compare_exchange_strong(block, made, std::memory_order_acq_rel)) {
            block = made;
        } else {
            delete made;  // another thread's block came first; `block` holds it
        }
    }
    return &(*block)[index & (kBlockSize - 1)];
}

}  // namespace

bool AttachTransport(SocketHandle socket, std::unique_ptr<SocketTransport> transport) {
    std::atomic<SocketTransport*>* slot = SlotOf(socket, true);
    if (slot == nullptr) {
        return false;
    }
    delete slot->exchange(transport.release(), std::memory_order_acq_rel);
    return true;
}

SocketTransport* TransportOf(SocketHandle socket) {
    std::atomic<SocketTransport*>* slot = SlotOf(socket, false);
    return slot == nullptr ? nullptr : slot->load(std::memory_order_acquire);
}

void DetachTransport(SocketHandle socket) {
    if (std::atomic<SocketTransport*>* slot = SlotOf(socket, false)) {
        delete slot->exchange(nullptr, std::memory_order_acq_rel);
    }
}

bool WaitsForRoom(SocketHandle socket) {
    SocketTransport* transport = TransportOf(socket);
    return transport != nullptr && transport->WaitsForRoom();
}

bool HoldsInput(SocketHandle socket) {
    SocketTransport* transport = TransportOf(socket);
    return transport != nullptr && transport->HoldsInput();
}

}  // namespace lf::platform
