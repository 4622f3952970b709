#include "app/headless_run.h"

#include <unistd.h>
#include <algorithm>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/app_texts.h"
#include "app/headless_checks.h"
#include "app/headless_line.h"
#include "app/headless_printer.h"
#include "app/https_identity.h"
#include "app/https_texts.h"
#include "app/identity_renewal.h"
#include "app/machine_file_types.h"
#include "app/own_options.h"
#include "app/qr_code.h"
#include "app/serving_engine.h"
#include "app/serving_options.h"
#include "app/settings_file.h"
#include "app/settings_record.h"
#include "app/stored_identity.h"
#include "filter/filter_profile.h"
#include "platform/clock.h"
#include "platform/serving_urls.h"
#include "platform/socket.h"
#include "platform/text_template.h"
#include "server/auth/digest_auth.h"
#include "server/http/server_texts.h"
#include "server/receive/inbox.h"

namespace lf {
namespace {

// Each line break of a box becomes a space.
std::string OneLine(const std::string& boxText) {
    std::string text;
    for (size_t at = 0; at < boxText.size(); ++at) {
        bool lineBreak = boxText.compare(at, 2, "\r\n") == 0;
        text.push_back(lineBreak ? ' ' : boxText[at]);
        at += lineBreak ? 1 : 0;
    }
    return text;
}

// Messages go to standard error, one line each; nobody is there to answer a box.
class StderrNotifier : public UserNotifier {
public:
    void Show(const Notice& notice) override {
        // The cause first: the box's text may guess at another one.
        if (!notice.reason.empty()) {
            std::fprintf(stderr, "lanternfield-headless: %s\n", OneLine(notice.reason).c_str());
        }
        const std::string text = OneLine(notice.text);
        if (notice.title.empty()) {
            std::fprintf(stderr, "lanternfield-headless: %s\n", text.c_str());
        } else {
            std::fprintf(stderr, "lanternfield-headless: %s: %s\n", notice.title.c_str(),
                         text.c_str());
        }
    }
    void StartFailureDetail(const std::string& detail) override {
        std::fprintf(stderr, "lanternfield-headless: %s\n", detail.c_str());
    }
};

// A folder named on the command line, absolute and without a trailing "/".
std::string AbsoluteFolder(const std::string& named) {
    std::error_code ignored;
    std::string folder = std::filesystem::absolute(named, ignored).lexically_normal().string();
    if (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder.empty() ? named : folder;
}

void ApplyFlags(const HeadlessOptions& options, SettingsRecord& record) {
    if (options.language) {
        record.interfaceLanguage = *options.language;
    }
    if (options.folder) {
        record.servedFolder = AbsoluteFolder(*options.folder);
    }
    if (options.port) {
        record.port = *options.port;
    }
    if (options.interfaceAddress) {
        record.localInterface = *options.interfaceAddress;
    }
    if (options.serverName) {
        record.serverName = *options.serverName;
    }
    if (options.noFolderContents) {
        record.noFolderContents = 1;
    }
    if (options.allowPathHacking) {
        record.noPathHacking = 0;
    }
    if (options.filter) {
        record.restrictByFiltering = 1;
    }
    if (options.logFile) {
        record.automaticLogging = 1;
        record.logFilePath = *options.logFile;
    }
}

// Loads the settings, applies the flags and checks the result; returns what is wrong, or empty.
std::string PrepareSettings(const HeadlessOptions& options, SettingsRecord& record) {
    FixedSettingsPrompts prompts(
        options.language.value_or(UiLanguage::English), false, [](const std::string& message) {
            std::fprintf(stderr, "lanternfield-headless: %s\n", message.c_str());
        });
    LoadSettings(record, DefaultSettingsPath(), prompts);
    ApplyFlags(options, record);
    std::string problem = ServingSettingsProblem(record);
    if (problem.empty() && options.passwordFile) {
        std::string password;
        problem = ReadPasswordFile(*options.passwordFile, password);
        if (problem.empty()) {
            record.accessPasswordBox = MakePasswordDigest(record.serverName, password);
        }
        std::fill(password.begin(), password.end(), '\0');
    }
    return problem;
}

OwnOptions WithFlags(OwnOptions own, const HeadlessOptions& options) {
    own.byteRanges = own.byteRanges || options.byteRanges;
    own.phonePages = own.phonePages || options.phonePages;
    own.folderArchives = own.folderArchives || options.folderArchives;
    own.systemFileTypes = own.systemFileTypes || options.systemFileTypes;
    if (options.receiveFolder) {
        own.receiveFolder = AbsoluteFolder(*options.receiveFolder);
    }
    own.useHttps = own.useHttps || options.https || options.certificateFile.has_value();
    if (options.certificateFile && options.keyFile) {
        own.certificateFile = AbsoluteFolder(*options.certificateFile);
        own.keyFile = AbsoluteFolder(*options.keyFile);
    } else if (options.https) {
        // --https alone means our own certificate, whatever files the options name.
        own.certificateFile.clear();
        own.keyFile.clear();
    }
    return own;
}

// Why the files clients send cannot be received; empty when they can or receiving is off.
std::string ReceiveFolderProblem(const OwnOptions& own, UiLanguage language) {
    if (own.receiveFolder.empty()) {
        return {};
    }
    std::optional<std::string> problem = InboxFolderProblem(own.receiveFolder, language);
    return problem ? *problem + " (name an existing, writable folder with --receive)"
                   : std::string();
}

std::string MissingProfileProblem() {
    return "--filter needs a filter profile: set one up in the desktop program (Set "
           "filters), which keeps it in " +
           CurrentFilterProfilePath().value_or("the settings folder");
}

// The two fingerprints a person or a pinning client compares; never the key.
std::string FingerprintLines(const tls::TlsIdentity& identity, UiLanguage language) {
    return std::string(https_texts::kCertificateSha256.In(language)) + " " +
           identity.certificateSha256 + "\n" +
           std::string(https_texts::kPublicKeySha256.In(language)) + " " +
           identity.publicKeySha256 + "\n";
}

// What was served and every address a client can open it at; with qrCode the addresses stand
// beside a code of the first one another machine can use.
void AnnounceServing(const ServingOptions& serving, uint16_t port, bool qrCode,
                     UiLanguage language) {
    const std::string what = serving.servedFolder.empty()
                                 ? std::string(app_texts::kHeadlessWholeMachine.In(language))
                                 : serving.servedFolder;
    std::fprintf(
        stderr, "%s\n",
        FillTemplate(app_texts::kHeadlessServing.In(language), {what, std::to_string(port)})
            .c_str());
    const std::vector<std::string> urls = platform::ServingUrls(
        serving.localInterface, port,
        serving.https ? platform::UrlScheme::Https : platform::UrlScheme::Http);
    // On a terminal the code gets its own colours and the standard quiet zone, so it reads the
    // same on a light background as on a dark one; piped, it stays plain text.
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    const std::vector<std::string> code =
        qrCode ? QrTerminalLines(EncodeQr(AddressForCode(urls)), terminal ? 4 : 2)
               : std::vector<std::string>();
    // Below the code the addresses keep their column: one character per module.
    const size_t codeWidth = code.empty() ? 0 : code.front().size() / std::strlen("\u2588");
    std::string text;
    for (size_t row = 0; row < std::max(code.size(), urls.size()); ++row) {
        if (row < code.size()) {
            text += terminal ? "\x1b[97;40m" + code[row] + "\x1b[0m" : code[row];
        } else {
            text += std::string(codeWidth, ' ');
        }
        if (row < urls.size()) {
            text += "  " + urls[row];
        }
        text += '\n';
    }
    if (serving.https) {
        text += FingerprintLines(*serving.https, language);
    }
    std::fputs(text.c_str(), stderr);
}

}  // namespace

namespace {

// Serves until waitForStop returns; the exit status. Throws std::system_error when a thread the
// engine needs from the start cannot be had.
int Serve(const HeadlessOptions& options, const SettingsRecord& record, StderrNotifier& notifier,
          const std::function<void()>& waitForStop) {
    const OwnOptions own = WithFlags(LoadOwnOptions(OwnOptionsPath()), options);
    if (std::string problem = ReceiveFolderProblem(own, record.interfaceLanguage);
        !problem.empty()) {
        std::fprintf(stderr, "lanternfield-headless: %s\n", problem.c_str());
        return 1;
    }
    HttpsIdentity https =
        HttpsIdentityFor(own, record.interfaceLanguage, platform::SecondsSince1970());
    if (!https.problem.empty()) {
        std::fprintf(stderr, "lanternfield-headless: %s\n", https.problem.c_str());
        return 1;
    }
    ServingEngineSetup setup{.options = ServingOptionsFrom(record, own),
                             .logIntervalSeconds = record.logInterval,
                             .keepJournal = false,
                             .filterProfilePath = CurrentFilterProfilePath()};
    // Nobody looks at finished rows here: they go at once, so memory stays flat.
    setup.options.autoClearFinished = true;
    setup.options.https = https.identity;
    const ServingOptions serving = setup.options;

    LinePrinter printer(STDOUT_FILENO);  // outlives the engine, which prints through it
    ServingEngine engine(std::move(setup),
                         {notifier, [&](const FinishedConnection& finished) {
                              printer.Print(FormatHeadlessLine(serving.logLineFormat, finished));
                          }});
    if (!engine.FilterProfileLoaded() && record.restrictByFiltering) {
        std::fprintf(stderr, "lanternfield-headless: %s\n", MissingProfileProblem().c_str());
        return 1;
    }
    Server& server = engine.Engine();
    server.Start();
    std::optional<uint16_t> port = server.WaitUntilListening(std::chrono::seconds(10));
    if (!port) {
        return 1;
    }
    if (serving.systemFileTypes && !serving.systemFileTypeList) {
        std::fprintf(stderr, "lanternfield-headless: %s\n",
                     NoMachineFileTypesNote(record.interfaceLanguage).c_str());
    }
    AnnounceServing(serving, *port, options.showQrCode, record.interfaceLanguage);
    std::optional<IdentityRenewal> renewal;
    if (https.ownCertificate) {
        renewal.emplace(
            https.identity,
            [] {
                return KeepStoredIdentity(StoredIdentityPaths(), MachineCertificateNames(),
                                          platform::SecondsSince1970());
            },
            [&engine, serving,
             language = record.interfaceLanguage](std::shared_ptr<const tls::TlsIdentity> renewed) {
                ServingOptions next = serving;
                next.https = renewed;
                engine.Controls().Publish(std::move(next));
                std::fprintf(stderr, "%s", FingerprintLines(*renewed, language).c_str());
            });
    }
    waitForStop();
    renewal.reset();
    server.Stop();
    return 0;  // the engine ends the server, then its log writer writes what is left
}

}  // namespace

int RunHeadless(const HeadlessOptions& options, const std::function<void()>& waitForStop) {
    SettingsRecord record;
    if (std::string problem = PrepareSettings(options, record); !problem.empty()) {
        std::fprintf(stderr, "lanternfield-headless: %s\n", problem.c_str());
        return 1;
    }
    StderrNotifier notifier;
    try {
        return Serve(options, record, notifier, waitForStop);
    } catch (const std::system_error&) {
        notifier.Show(NoticeIn(record.interfaceLanguage, server_texts::kThreadsTitle,
                               server_texts::kThreads));
        return 1;
    }
}

}  // namespace lf
