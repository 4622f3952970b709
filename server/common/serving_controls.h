#pragma once
// The serving options the engine reads afresh for every client and every request.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "connlog/value_format.h"
#include "platform/program_identity.h"
#include "platform/ui_language.h"
#include "server/common/file_type_list.h"
#include "tls/tls_identity.h"

namespace lf {

// What the main window's serving controls and the settings the engine reads hold right now.
struct ServingOptions {
    // Main window controls.
    std::string servedFolder;    // native absolute path as typed; empty serves the virtual root
    std::string serverName;      // the Digest realm
    std::string passwordDigest;  // the access password box: blank means no authentication
    bool noFolderContents = false;
    bool noPathHacking = true;
    bool restrictByFiltering = false;
    bool connectSound = true;
    std::string localInterface;  // dotted IPv4 text; empty binds every interface
    uint16_t port = 80;          // 0: any free port the system picks

    // Settings record values.
    UiLanguage language = UiLanguage::English;
    std::string dateTimeFormat{kDefaultDateTimeFormat};
    bool noReverseResolve = false;
    bool autoClearFinished = false;
    bool noClientSorting = false;
    bool automaticLogging = false;  // queue a log entry for every finished connection
    std::string logLineFormat;
    std::string logFilePath;  // a native path; the log writer's thread reads it

    // Our own options file.
    bool byteRanges = false;  // file responses honour one Range (off: "Accept-Ranges: none")
    std::string
        receiveFolder;        // where clients may send files (PUT, the listing's form); empty: off
    bool phonePages = false;  // generated pages declare a viewport and fit a phone's screen
    bool folderArchives = false;  // each listing links its folder as one .zip download
    // File types come from this computer's list first, then the built-in table, and a UTF-8
    // text/plain file says its charset (off: the built-in table alone).
    bool systemFileTypes = false;
    // The computer's list, read once; empty while the option is off or the computer has none.
    std::shared_ptr<const FileTypeList> systemFileTypeList;
    // Set: every connection speaks TLS with this identity (a plain request gets a redirect).
    std::shared_ptr<const tls::TlsIdentity> https;

    // Read once when the program starts.
    std::string productPageUrl = std::string(kProductPageUrl);  // linked from every listing
};

// The published copy of the serving options. The UI thread (or the headless program) calls
// Publish after every change; engine threads call Current and never wait for the UI thread.
class ServingControls {
public:
    ServingControls() : current_(std::make_shared<const ServingOptions>()) {}
    explicit ServingControls(ServingOptions options)
        : current_(std::make_shared<const ServingOptions>(std::move(options))) {}

    // Any thread. The snapshot stays valid and unchanged for as long as the caller keeps it.
    // Every connection reads it several times: a thread keeps the last snapshot it took and
    // takes the lock only after a Publish.
    std::shared_ptr<const ServingOptions> Current() const {
        struct Cached {
            const ServingControls* owner = nullptr;
            uint64_t version = 0;
            std::shared_ptr<const ServingOptions> options;
        };
        thread_local Cached cached;
        uint64_t version = version_.load(std::memory_order_acquire);
        if (cached.owner != this || cached.version != version) {
            std::lock_guard lock(mutex_);
            cached = Cached{this, version_.load(std::memory_order_relaxed), current_};
        }
        return cached.options;
    }

    // Any thread; takes effect for the next client or request.
    void Publish(ServingOptions options) {
        auto next = std::make_shared<const ServingOptions>(std::move(options));
        std::lock_guard lock(mutex_);
        current_ = std::move(next);
        version_.store(nextVersion_.fetch_add(1) + 1, std::memory_order_release);
    }

private:
    // Versions are unique across every ServingControls of the process, so a thread's cache
    // never mistakes a new object at a reused address for the one it remembers.
    static inline std::atomic<uint64_t> nextVersion_{1};

    mutable std::mutex mutex_;
    std::shared_ptr<const ServingOptions> current_;
    std::atomic<uint64_t> version_{nextVersion_.fetch_add(1) + 1};
};

}  // namespace lf
