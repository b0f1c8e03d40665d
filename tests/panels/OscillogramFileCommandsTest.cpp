// The oscillogram-file commands of the main window: their file dialogs, the
// round trip of a device's four traces, each device's own last file, the
// reports of files that cannot be used, what a showing oscilloscope panel
// shows after a load, and the commands' rest while the device records.
#include "FrameFixture.h"
#include "platform/ScriptedPrompts.h"
#include "scope/OscillogramCodec.h"
#include "scope/OscilloscopePanel.h"
#include "views/CZELTConfigurationView.h"

#include "PanelTestEnvironment.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include <sys/stat.h>

namespace {

// Four traces unlike the defaults in every field; trace 2 is disabled and empty.
ScopeTraces sampleTraces(int variant) {
    // Calls with different variants give traces that sameTraces() tells apart, so a test can see
    // which set a record holds.
    ScopeTraces traces;
    const char* units[kScopeTraceCount] = {"A", "%", "мА", "кВт"};
    for (int k = 0; k < kScopeTraceCount; ++k) {
        ScopeTrace& trace = traces[static_cast<std::size_t>(k)];
        trace.enabled = k != 2;
        trace.active = k == 1;
        // The remainder keeps the source within 0 to 8: variant 7 gives 7, 8, 0 and 1.
        trace.source = (k + variant) % 9;
        // Offsets of both signs occur: variant 1 gives -4, -1, 2 and 5.
        trace.offset = k * 3 - 5 + variant;
        trace.fullScale = 1000 * (k + 1) + variant;
        trace.decimals = k % 4;
        trace.units = units[k];
        trace.colour = 0x00102030u * static_cast<std::uint32_t>(k + 1) + static_cast<std::uint32_t>(variant);
        trace.startTime = 1700000000 + k * 60 + variant;
        // The number of samples grows with the trace, so mixed-up traces are noticed. The values
        // stay within 16 bits: with variant 7, trace 3 ends at i = 126 and 126 * 137 - 3000 + 7 =
        // 14269.
        for (int i = 0; i < 40 * k + variant; ++i)
            trace.push(static_cast<std::int16_t>(i * 137 - 3000 + variant));
    }
    return traces;
}

// The offset is kept as its 16-bit position, as the panel reads it.
bool sameTraces(const ScopeTraces& a, const ScopeTraces& b) {
    for (std::size_t k = 0; k < a.size(); ++k) {
        const ScopeTrace& x = a[k];
        const ScopeTrace& y = b[k];
        // scaleKnown is not compared, so traces that differ in that flag alone count as the same.
        if (x.enabled != y.enabled || x.active != y.active || x.source != y.source ||
            x.offsetPosition() != y.offsetPosition() || x.fullScale != y.fullScale || x.decimals != y.decimals ||
            x.units != y.units || x.colour != y.colour || x.startTime != y.startTime ||
            x.buffer.size() != y.buffer.size())
            return false;
        // The sizes are already known to be equal here, so both buffers can be read with one
        // index.
        for (std::int32_t i = 0; i < x.buffer.size(); ++i)
            if (x.buffer.at(i) != y.buffer.at(i))
                return false;
    }
    return true;
}

// The expected bytes come from the codec itself, so comparing a saved file with them checks that
// the command writes the codec's whole output, not that the format is right. The QByteArray copies
// the bytes and does not depend on the local vector.
QByteArray fileBytes(const ScopeTraces& traces) {
    const std::vector<std::uint8_t> bytes = encodeOscillogram(traces);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

} // namespace

// Each test gets a new window, but environment_ serves all of them, so the tests keep to different
// file names. Answers to the file dialogs are queued in the scripted prompts before a command
// runs; the requests and messages collected there are checked afterwards.
class OscillogramFileCommandsTest : public QObject {
    Q_OBJECT

    PanelTestEnvironment environment_;
    std::unique_ptr<FrameFixture> app_;

    std::string filePath(const QString& name) const { return environment_.path(name).toStdString(); }
    // A failed QVERIFY marks the test as failed but returns only from this helper. The file is
    // closed when the function ends, so a command run afterwards finds all the bytes.
    static void writeBytes(const std::string& path, const QByteArray& bytes) {
        QFile file(QString::fromStdString(path));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Runs the command directly, not through its menu action, so it also reaches commands whose
    // action is disabled.
    void run(int command) { app_->frame.commands().run(command); }

private slots:
    void init() { app_ = std::make_unique<FrameFixture>(); }
    void cleanup() { app_.reset(); }

    void saveThenLoadRestoresEveryTrace() {
        ScopedScriptedPrompts prompts;
        const std::string path = filePath("device0.osc");
        // No tree node has been selected, and the commands act on device 0.
        app_->record(0).scope.traces = sampleTraces(1);
        prompts.queueSaveFile(path);
        run(CommandId::SaveOscillogramFile);

        QFile file(QString::fromStdString(path));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), fileBytes(sampleTraces(1)));
        QCOMPARE(app_->record(0).oscillogramFileName, path);

        // Variant 7 differs from variant 1 in source, offset, scale, colour, start time and
        // samples, so these can only come back from the file.
        app_->record(0).scope.traces = sampleTraces(7);
        prompts.queueOpenFile(path);
        run(CommandId::LoadOscillogramFile);
        QVERIFY(sameTraces(app_->record(0).scope.traces, sampleTraces(1)));
        QCOMPARE(app_->record(0).oscillogramFileName, path);

        // Requests are kept in the order they were made: the save first, then the load.
        const auto requests = prompts.fileRequests();
        QCOMPARE(requests.size(), std::size_t{2});
        QCOMPARE(QString::fromStdString(requests[0].filter), QStringLiteral("Oscillograph Files (*.osc)|*.osc"));
        QCOMPARE(QString::fromStdString(requests[1].filter), QStringLiteral("Parameter Files (*.osc)|*.osc"));
        for (const FileDialogRequest& request : requests) {
            QCOMPARE(QString::fromStdString(request.defaultSuffix), QStringLiteral("osc"));
            QVERIFY(request.promptOverwrite);
        }
        // The first save has no earlier file to offer; the load then starts at the name the save
        // has stored.
        QCOMPARE(requests[0].initialName, std::string());
        QCOMPARE(requests[1].initialName, path);
        QVERIFY(prompts.messages().empty());
    }

    // A current recorded before the relay gave its full scale is saved with a
    // scale of 0, and the user is told so; a scaled one is saved silently.
    void savingACurrentWithoutItsScaleWarns() {
        ScopedScriptedPrompts prompts;
        ScopeTraces traces = sampleTraces(1);
        traces[2].scaleKnown = false; // disabled: not in question
        app_->record(0).scope.traces = traces;
        prompts.queueSaveFile(filePath("scaled.osc"));
        run(CommandId::SaveOscillogramFile);
        QVERIFY(prompts.messages().empty());

        // Trace 0 is enabled, so unlike trace 2 its missing scale matters.
        traces[0].scaleKnown = false;
        traces[0].fullScale = 0;
        app_->record(0).scope.traces = traces;
        prompts.queueSaveFile(filePath("unscaled.osc"));
        run(CommandId::SaveOscillogramFile);
        // Messages are counted over both saves, so exactly one means that the first save stayed
        // silent.
        QCOMPARE(prompts.messages().size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(prompts.messages()[0].text),
                 QStringLiteral("Осциллограмма сохранена без предела измерения тока: параметры П30 и П31 не считаны"));
        QFile file(QString::fromStdString(filePath("unscaled.osc")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), fileBytes(traces)); // the file itself is as ever

        // A loaded file's scale counts as given.
        prompts.queueOpenFile(filePath("unscaled.osc"));
        run(CommandId::LoadOscillogramFile);
        QVERIFY(app_->record(0).scope.traces[0].scaleKnown);
    }

    void eachDeviceStartsAtItsOwnFile() {
        ScopedScriptedPrompts prompts;
        // The traces are left at their defaults, since this test is only about names.
        prompts.queueSaveFile(filePath("zero.osc"));
        run(CommandId::SaveOscillogramFile);
        // Selecting a node of device 3 makes it the current device, and the next commands use its
        // record.
        app_->selectNode(3, 3);
        QCOMPARE(app_->document.currentDevice, 3);
        prompts.queueSaveFile(filePath("three.osc"));
        run(CommandId::SaveOscillogramFile);
        // A cancelled dialog is still recorded as a request, so the name it started with can be
        // checked without loading anything.
        prompts.queueOpenFile(std::nullopt); // cancelled
        run(CommandId::LoadOscillogramFile);
        app_->selectNode(0, 3);
        prompts.queueOpenFile(std::nullopt);
        run(CommandId::LoadOscillogramFile);

        const auto requests = prompts.fileRequests();
        QCOMPARE(requests.size(), std::size_t{4});
        // Empty although device 0 already has a file: device 3 does not take over another device's
        // name.
        QCOMPARE(requests[1].initialName, std::string());
        QCOMPARE(requests[2].initialName, filePath("three.osc"));
        QCOMPARE(requests[3].initialName, filePath("zero.osc"));
        // The cancelled load has left the name from the save in place.
        QCOMPARE(app_->record(3).oscillogramFileName, filePath("three.osc"));
        QVERIFY(prompts.messages().empty());
    }

    void unusableFilesChangeNothing_data() {
        // The damaged files are made from valid bytes, so each one differs from a usable file in
        // one respect only.
        const QByteArray valid = fileBytes(sampleTraces(2));
        QByteArray swapped = valid;
        // Four bytes replace four, so the length and everything after the signature stay as they
        // were.
        swapped.replace(0, 4, QByteArray::fromHex("12346666"));
        QTest::addColumn<bool>("load");
        QTest::addColumn<QString>("name");        // empty: the dialog is cancelled
        QTest::addColumn<QByteArray>("contents"); // null: no file is made; "dir": a folder; "fifo": a FIFO
        QTest::addColumn<QString>("message");     // %1 stands for the path; empty: passed over silently
        QTest::newRow("load cancelled") << true << QString() << QByteArray() << QString();
        QTest::newRow("save cancelled") << false << QString() << QByteArray() << QString();
        QTest::newRow("signature reversed") << true << "swapped.osc" << swapped << QString();
        // Three bytes are too few even for the four-byte signature, and the file is passed over
        // like one with a wrong signature.
        QTest::newRow("three bytes") << true << "short.osc" << QByteArray::fromHex("666634") << QString();
        QTest::newRow("missing file") << true << "absent.osc" << QByteArray() << QString();
        QTest::newRow("a folder") << true << "folder.osc" << QByteArray("dir")
                                  << "Файл %1 не является обычным файлом и не был прочитан.";
        // No writer ever comes: loading must refuse it rather than wait.
        QTest::newRow("a FIFO") << true << "pipe.osc" << QByteArray("fifo")
                                << "Файл %1 не является обычным файлом и не был прочитан.";
        // All but the last byte is intact, so the error comes only at the very end, and what was
        // read before it must not reach the record.
        QTest::newRow("last sample cut off")
            << true << "cut.osc" << valid.left(valid.size() - 1) << "Ошибка при чтении файла %1.";
        // Keeps 48 bytes: the four of the signature and one block of 44.
        QTest::newRow("only the first block")
            << true << "first.osc" << valid.left(4 + 44) << "Ошибка при чтении файла %1.";
        // Nothing creates the folder "missing", so the file cannot be created in it.
        QTest::newRow("save into a missing folder")
            << false << "missing/out.osc" << QByteArray() << "Не удалось создать файл %1.";
        QTest::newRow("save over a folder")
            << false << "taken.osc" << QByteArray("dir") << "Файл %1 не является обычным файлом и не был заменён.";
        QTest::newRow("save over a FIFO")
            << false << "pipe-out.osc" << QByteArray("fifo") << "Файл %1 не является обычным файлом и не был заменён.";
    }
    void unusableFilesChangeNothing() {
        QFETCH(bool, load);
        QFETCH(QString, name);
        QFETCH(QByteArray, contents);
        QFETCH(QString, message);
        ScopedScriptedPrompts prompts;
        const std::string path = name.isEmpty() ? std::string() : filePath(name);
        // Null contents create nothing at the path, and that is how the missing file and the
        // missing folder come about.
        if (contents == "dir")
            QVERIFY(QDir().mkpath(QString::fromStdString(path)));
        else if (contents == "fifo")
            QCOMPARE(::mkfifo(path.c_str(), 0666), 0);
        else if (!contents.isNull())
            writeBytes(path, contents);
        // The usable bytes come from variant 2 and the record holds variant 5, so even a partly
        // applied load would show at the end.
        app_->record(0).scope.traces = sampleTraces(5);
        // A name from before, which neither a cancelled dialog nor a failed command may replace.
        app_->record(0).oscillogramFileName = "earlier.osc";
        const auto answer = name.isEmpty() ? std::nullopt : std::optional<std::string>(path);

        if (load) {
            prompts.queueOpenFile(answer);
            run(CommandId::LoadOscillogramFile);
        } else {
            prompts.queueSaveFile(answer);
            run(CommandId::SaveOscillogramFile);
            // A cancelled save has no path to look at.
            if (!path.empty()) {
                const QFileInfo info(QString::fromStdString(path));
                QCOMPARE(info.isDir(), contents == "dir");
                // Holds for every save row: the folder and the FIFO are still what they were, and
                // no regular file has appeared in the missing folder.
                QCOMPARE(info.isFile(), false);
                // No temporary file is left beside the target.
                const QStringList names =
                    info.dir().entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
                // QDir::System is needed for the FIFO to be listed at all, and QDir::Hidden for
                // names with a leading dot. filter() keeps each name that contains the target's,
                // so a temporary file named after it would show as a second entry.
                QCOMPARE(names.filter(info.fileName()),
                         contents.isNull() ? QStringList() : QStringList{info.fileName()});
            }
        }

        // The dialog is asked for exactly once in every row, cancelled or not.
        QCOMPARE(prompts.fileRequests().size(), std::size_t{1});
        const auto messages = prompts.messages();
        if (message.isEmpty()) {
            QVERIFY(messages.empty());
        } else {
            QCOMPARE(messages.size(), std::size_t{1});
            QCOMPARE(QString::fromStdString(messages[0].text), message.arg(QString::fromStdString(path)));
            QCOMPARE(messages[0].icon, MessageIcon::Warning);
            // Besides the sentence with the path, each warning must carry some detail.
            QVERIFY(!messages[0].detail.empty());
        }
        QVERIFY(sameTraces(app_->record(0).scope.traces, sampleTraces(5)));
        QCOMPARE(app_->record(0).oscillogramFileName, std::string("earlier.osc"));
    }

    void loadingShowsInTheOscilloscopePanel() {
        ScopedScriptedPrompts prompts;
        const std::string path = filePath("shown.osc");
        writeBytes(path, fileBytes(sampleTraces(1)));
        // The panel is on screen before the load, so the load itself has to update controls that
        // already show the earlier traces.
        app_->selectNode(0, 3);
        auto& panel = dynamic_cast<OscilloscopePanel&>(*app_->view().panel(PanelKind::Oscilloscope));
        QVERIFY(panel.row(0).enableBox->isVisible());
        prompts.queueOpenFile(path);
        run(CommandId::LoadOscillogramFile);

        const ScopeTraces loaded = sampleTraces(1);
        for (int k = 0; k < kScopeTraceCount; ++k) {
            const ScopeTrace& trace = loaded[static_cast<std::size_t>(k)];
            QCOMPARE(panel.row(k).enableBox->isChecked(), trace.enabled);
            QCOMPARE(panel.row(k).activeButton->isChecked(), trace.active);
            QCOMPARE(panel.row(k).sourceList->currentIndex(), trace.source);
        }
        // Trace 3 is the longest, with 3 * 40 + 1 = 121 samples pushed, and the scroll bar runs to
        // its length.
        QCOMPARE(panel.scrollBar()->maximum(), loaded[3].buffer.size());
        // The panel's periodic refresh must not store its earlier controls over the loaded traces.
        QTest::qWait(350);
        QVERIFY(sameTraces(app_->record(0).scope.traces, loaded));
    }

    void restWhileTheDeviceRecords() {
        ScopedScriptedPrompts prompts;
        const std::string path = filePath("recorded.osc");
        writeBytes(path, fileBytes(sampleTraces(3)));
        // The file holds variant 3 and the record variant 4, so a load carried out by mistake
        // would be seen.
        app_->record(0).scope.traces = sampleTraces(4);
        // The flag is set directly in the record, so the command states are updated by hand below.
        app_->record(0).scope.recording = true;
        app_->frame.updateCommandStates();
        for (int command : {CommandId::LoadOscillogramFile, CommandId::SaveOscillogramFile}) {
            QVERIFY(!app_->frame.commandAction(command)->isEnabled());
            // The command is run although its action is disabled: it must refuse by itself, and
            // before it opens a file dialog.
            run(command);
        }
        QVERIFY(prompts.fileRequests().empty());
        QVERIFY(sameTraces(app_->record(0).scope.traces, sampleTraces(4)));
        QCOMPARE(app_->record(0).oscillogramFileName, std::string());

        // Another device, not recording, keeps its commands.
        app_->selectNode(1, 3);
        app_->frame.updateCommandStates();
        // Device 0 is still marked as recording, so the commands rest for the selected device and
        // not for the whole window.
        QVERIFY(app_->frame.commandAction(CommandId::LoadOscillogramFile)->isEnabled());
        prompts.queueOpenFile(path);
        run(CommandId::LoadOscillogramFile);
        QVERIFY(sameTraces(app_->record(1).scope.traces, sampleTraces(3)));
    }
};

// The include below brings in the code moc generates, needed here because the Q_OBJECT class is
// defined in a source file and not in a header.
QTEST_MAIN(OscillogramFileCommandsTest)
#include "OscillogramFileCommandsTest.moc"
