#pragma once
// Keeps our own HTTPS certificate current while a program serves for months: a thread of its
// own looks at it now and then and hands on a renewed identity. Created and destroyed on the
// program's main (UI) thread.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "tls/tls_identity.h"

namespace lf {

class IdentityRenewal {
public:
    using Identity = std::shared_ptr<const tls::TlsIdentity>;

    // Every `interval`, calls `keep` (which renews as needed); when the certificate it gives
    // differs from the one served, calls `renewed` with it. Both run on the renewal thread.
    IdentityRenewal(Identity serving, std::function<Identity()> keep,
                    std::function<void(Identity)> renewed,
                    std::chrono::milliseconds interval = std::chrono::hours(6));
    // Waits for a renewal under way to end.
    ~IdentityRenewal();
    IdentityRenewal(const IdentityRenewal&) = delete;
    IdentityRenewal& operator=(const IdentityRenewal&) = delete;

private:
    void Run(Identity serving);

    std::function<Identity()> keep_;
    std::function<void(Identity)> renewed_;
    std::chrono::milliseconds interval_;
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace lf
