/*
 * Helpers shared by the UI tests: test settings on a free loopback port, a sandboxed program copy
 * with its own settings file, a recorder that answers message boxes in place of a user, a helper
 * process run to its end, a tone written as a WAV file, and a session opened with its window
 * shown. Sandbox points the XDG config and data folders into its temporary folder. BoxRecorder
 * installs its answerer when built and removes it when destroyed, so it receives every box raised
 * while it exists.
 */
#include "ui_test_support.h"

#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <filesystem>

#include "app/settings_file.h"
#include "platform/paths.h"
#include "platform/socket.h"
#include "ui/common/connect_sound.h"

namespace lf::test {

uint16_t FreeLoopbackPort() {
    // Port 0 is refused at Start: the system names a free port, which is let go for the test.
    platform::ListeningSocket probe = platform::OpenListeningSocket(0x7F000001, 0, 1);
    return probe.port;
}

// The copy keeps the port TestSettings chose, and adjust runs last, so it can override any field
// set here before the record is saved beside the copy.
ProgramCopy PrepareProgramCopy(const InstallSandbox& sandbox,
                               const std::function<void(SettingsRecord&)>& adjust) {
    ProgramCopy copy;
    copy.program = sandbox.Path("lanternfield");
    std::filesystem::copy_file(LF_DESKTOP_PROGRAM, copy.program);
    copy.settingsPath = platform::SettingsFileFor(copy.program);
    copy.logPath = sandbox.Path("connections.log");
    SettingsRecord settings = TestSettings();
    copy.port = settings.port;
    settings.agreementAccepted = 1;
    settings.autoStart = 1;
    settings.automaticLogging = 1;
    settings.logInterval = 3600;
    settings.logFilePath = copy.logPath;
    settings.servedFolder = sandbox.root.MakeFolder("served");
    if (adjust) {
        adjust(settings);
    }
    SaveSettings(settings, copy.settingsPath);
    return copy;
}

// Waits in a local event loop until the program finishes, fails to start or 30 seconds pass.
// Output is trimmed and split into lines, so no output yields an empty list rather than one empty
// line.
QStringList RunAnswering(const QString& program, const QStringList& arguments) {
    QProcess helper;
    QEventLoop loop;
    QObject::connect(&helper, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&helper, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    helper.start(program, arguments);
    loop.exec();
    const QString output = QString::fromUtf8(helper.readAllStandardOutput()).trimmed();
    return output.isEmpty() ? QStringList{} : output.split(QLatin1Char('\n'));
}

SettingsRecord TestSettings(UiLanguage language) {
    SettingsRecord record;
    record.interfaceLanguage = language;
    record.serverName = "Test Web Server";
    record.localInterface = "127.0.0.1";
    record.port = FreeLoopbackPort();
    // An empty folder would be the whole machine, which Start asks about first.
    record.servedFolder = QDir::tempPath().toStdString();
    record.soundFile = "";
    record.connectSound = 0;
    record.firstRunDone = 1;  // the important notice has its own test
    record.columnWidths[9] = language == UiLanguage::German ? 100 : 80;
    return record;
}

// Every box is recorded and answered with the given button if the box offers it, otherwise the
// first of Ok, Yes, No, Cancel that it offers, otherwise NoButton. For example, a Yes/No box with
// answer Cancel gets Yes.
BoxRecorder::BoxRecorder(QMessageBox::StandardButton answer) {
    ui::SetBoxAnswerer([this, answer](const ui::BoxRequest& request) {
        boxes_.push_back(request);
        waitCursorSeen_ = waitCursorSeen_ || QApplication::overrideCursor() != nullptr;
        if (request.buttons & answer) {
            return answer;
        }
        for (auto button :
             {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}) {
            if (request.buttons & button) {
                return button;
            }
        }
        return QMessageBox::NoButton;
    });
}

// The answerer captures this, so it must be cleared before the recorder's storage goes away.
BoxRecorder::~BoxRecorder() {
    ui::SetBoxAnswerer({});
}

bool BoxRecorder::Saw(const QString& title) const {
    for (const auto& box : boxes_) {
        if (box.title == title) {
            return true;
        }
    }
    return false;
}

Sandbox::Sandbox() {
    qputenv("XDG_CONFIG_HOME", (folder_.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (folder_.path() + "/data").toUtf8());
}

bool WriteToneWave(const QString& path, quint32 sampleRate, quint16 channels, int repeats) {
    const QByteArray mono = ui::ConnectSound::ToneSamples(int(sampleRate)).repeated(repeats);
    QByteArray samples;
    // mono holds 16-bit samples of two bytes each, and each sample is copied once per channel to
    // interleave them: with two channels, samples A B become A A B B. A trailing odd byte is
    // dropped.
    for (qsizetype i = 0; i + 1 < mono.size(); i += 2) {
        for (quint16 channel = 0; channel < channels; ++channel) {
            samples.append(mono.mid(i, 2));
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // 36 covers "WAVE", the 24-byte fmt chunk and the 8-byte data header.
    out << quint32(36 + samples.size());
    out.writeRawData("WAVEfmt ", 8);
    // PCM format 1 at 16 bits. Byte rate is rate × 2 × channels, so 44100 Hz stereo gives 176400,
    // and block align is 2 × channels.
    out << quint32(16) << quint16(1) << channels << sampleRate << quint32(sampleRate * 2 * channels)
        << quint16(2 * channels) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples.size());
    out.writeRawData(samples.constData(), samples.size());
    return out.status() == QDataStream::Ok;
}

std::unique_ptr<ui::DesktopSession> OpenSession(SettingsRecord& settings,
                                                ui::SessionOptions options) {
    auto session = std::make_unique<ui::DesktopSession>(settings, std::move(options));
    session->Window().show();
    return session;
}

// The first action with that object name, or nullptr if none matches.
QAction* Action(QMenu& menu, const QString& name) {
    for (QAction* action : menu.actions()) {
        if (action->objectName() == name) {
            return action;
        }
    }
    return nullptr;
}

}  // namespace lf::test
