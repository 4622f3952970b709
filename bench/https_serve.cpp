// Serves a folder on 127.0.0.1 with the engine, over HTTPS with a certificate and key read from
// PEM files, or plain with "-" for both, until SIGINT or SIGTERM: what bench/https_bench.py
// measures beside nginx with the same certificate. Prints "listening PORT" once it serves.

#include <signal.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "connlog/connection_list.h"
#include "server/intake/server.h"
#include "tls/tls_identity.h"

namespace {

class PrintingNotifier : public lf::UserNotifier {
public:
    void Show(const lf::Notice& notice) override {
        std::fprintf(stderr, "%s %s\n", notice.text.c_str(), notice.reason.c_str());
    }
    void FocusPortField() override {}
};

std::string ReadFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s FOLDER PORT CERT.pem|- KEY.pem|-\n", argv[0]);
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGINT);
    sigaddset(&stopping, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);  // before any thread, which inherits it

    lf::ServingOptions options;
    options.servedFolder = argv[1];
    options.localInterface = "127.0.0.1";
    options.port = static_cast<uint16_t>(std::stoi(argv[2]));
    options.connectSound = false;
    options.noReverseResolve = true;
    options.autoClearFinished = true;
    options.byteRanges = true;
    if (std::string(argv[3]) != "-") {
        auto identity = std::make_shared<lf::tls::TlsIdentity>();
        identity->certificateChainPem = ReadFile(argv[3]);
        identity->privateKeyPem = ReadFile(argv[4]);
        if (!lf::tls::ReadFingerprints(identity->certificateChainPem, identity->certificateSha256,
                                       identity->publicKeySha256, identity->notAfterUnix)) {
            std::fprintf(stderr, "no certificate in %s\n", argv[3]);
            return 1;
        }
        options.https = std::move(identity);
    }
    lf::ConnectionList list(false);
    lf::ServingControls controls;
    controls.Publish(std::move(options));
    PrintingNotifier notifier;
    lf::Server server({.list = list, .controls = controls, .notifier = notifier});
    server.Start();
    std::optional<uint16_t> port = server.WaitUntilListening(std::chrono::seconds(10));
    if (!port) {
        return 1;
    }
    std::printf("listening %u\n", static_cast<unsigned>(*port));
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stopping, &signal);
    return 0;
}
