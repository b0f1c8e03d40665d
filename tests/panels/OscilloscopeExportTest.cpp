// The oscilloscope's exports from the "Файл" menu: the CSV of a loaded file is
// byte for byte what `zeltctl osc csv` writes for that file and holds the
// samples in their units; the picture is the plot as shown, and twice its
// size; both rest while the device records.
#include "FrameFixture.h"
#include "PanelTestEnvironment.h"
#include "ProgramRun.h"
#include "platform/Clock.h"
#include "platform/ScriptedPrompts.h"
#include "scope/OscillogramFile.h"
#include "scope/OscilloscopePanel.h"
#include "shell/DeviceCommands.h"
#include "shell/OscilloscopeExportCommands.h"
#include "views/CZELTConfigurationView.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {

// Fills four traces of different lengths: 50, 60, 70 and 80 samples for k = 0 to 3. The tests call
// it again to get the expected values, so its result has to be the same on each call.
ScopeTraces recordedTraces() {
    ScopeTraces traces;
    const char* units[kScopeTraceCount] = {"A", "%", "", "кВт"};
    for (int k = 0; k < kScopeTraceCount; ++k) {
        ScopeTrace& trace = traces[static_cast<std::size_t>(k)];
        // The trace with k = 2 gets samples too but is disabled, so the CSV header expected below
        // has no column for "Луч 3". Its 70 samples are fewer than the 80 of the last trace and do
        // not set the row count.
        trace.enabled = k != 2;
        trace.active = k == 0;
        trace.source = k == 1 ? 4 : 0;
        // A sample of 10000 stands for the full scale, counted in steps of the last decimal: 400 A
        // for k = 0, and 10000 steps of 0.01, that is 100.00 %, for k = 1.
        trace.fullScale = k == 1 ? 10000 : 400;
        trace.decimals = k == 1 ? 2 : 0;
        trace.units = units[k];
        trace.startTime = 1700000000;
        // The remainder is 0 to 20000, so the samples stay within -10000 to 10000 and fit 16 bits.
        // For example, i = 1 gives 397 - 10000 = -9603, and i = 51 wraps from 20247 to 246, giving
        // -9754.
        for (int i = 0; i < 50 + 10 * k; ++i)
            trace.push(static_cast<std::int16_t>(i * 397 % 20001 - 10000));
    }
    return traces;
}

// A file that cannot be opened gives an empty array, which looks like an empty file. The line
// count checks below catch both, because splitting an empty array gives one part instead of 82.
QByteArray fileBytes(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each test gets a new frame from init(), while the temporary directory is shared by all tests of
// the run. Files therefore need names that do not clash between tests.
class OscilloscopeExportTest : public QObject {
    Q_OBJECT

    PanelTestEnvironment environment_;
    // Built in init() and not with the object, so HOME and XDG_CONFIG_HOME already point into the
    // temporary directory when the frame is made.
    std::unique_ptr<FrameFixture> app_;

    std::string filePath(const QString& name) const { return environment_.path(name).toStdString(); }
    // Finds a command's action by the id stored in its data, searching all descendants of the
    // frame. An action without data reads as 0, so an id of 0 would match it. The result is null
    // when no action carries the id.
    QAction* action(int id) const {
        for (QAction* candidate : app_->frame.findChildren<QAction*>())
            if (candidate->data().toInt() == id)
                return candidate;
        return nullptr;
    }
    // Takes the first menu of the menu bar, so it depends on "Файл" staying in front.
    QMenu* fileMenu() const { return app_->frame.menuBar()->actions().front()->menu(); }

private slots:
    void init() { app_ = std::make_unique<FrameFixture>(); }
    void cleanup() { app_.reset(); }

    void menuItemsFollowTheOscillogramCommands() {
        const QList<QAction*> items = fileMenu()->actions();
        int save = -1;
        for (int i = 0; i < items.size(); ++i)
            if (items[i]->data().toInt() == CommandId::SaveOscillogramFile)
                save = i;
        // Guards the two lookups below: save stays -1 if the command is not in the menu, and two
        // more items have to follow it. A separator is an item as well, so none may stand between
        // the three commands.
        QVERIFY(save >= 0 && save + 2 < items.size());
        QCOMPARE(items[save + 1]->text(), QStringLiteral("Экспорт осциллограммы в CSV..."));
        QCOMPARE(items[save + 2]->text(), QStringLiteral("Экспорт изображения осциллографа..."));
    }

    // Takes one recording through both programs and compares the bytes, then checks the table
    // against the samples themselves. The second step is needed because equal bytes would also
    // result from an error common to both.
    void csvOfALoadedFileIsWhatTheCommandLineWrites() {
        ScopedScriptedPrompts prompts;
        const std::string osc = filePath("day.osc");
        QVERIFY(saveOscillogramFile(osc, recordedTraces()).ok());
        // The answer is queued before the command runs, because the command asks for the file
        // while it is running.
        prompts.queueOpenFile(osc);
        app_->frame.commands().run(CommandId::LoadOscillogramFile);
        // Has to agree with the "--rate 2" given to zeltctl below, and yields the one-second steps
        // that the row check expects.
        app_->record(0).scope.scanRateIndex = 2; // "1 Гц"

        const std::string csv = filePath("day.csv");
        prompts.queueSaveFile(csv);
        action(CommandId::ExportOscillogramCsv)->trigger();
        QCOMPARE(prompts.fileRequests().back().initialName, csv); // beside the oscillogram
        QCOMPARE(QString::fromStdString(prompts.fileRequests().back().filter),
                 QStringLiteral("CSV Files (*.csv)|*.csv"));
        const QByteArray written = fileBytes(csv);

        const ProgramResult cli = runProgram(ZELTCTL_PATH, {"osc", "csv", osc, "--rate", "2"});
        QCOMPARE(cli.exitCode, 0);
        QCOMPARE(written, QByteArray::fromStdString(cli.out));

        // The values are the samples in their units; a row per sample of
        // the longest trace, one second apart.
        const QList<QByteArray> lines = written.split('\n');
        // The 80 rows come from the longest trace, k = 3, with 50 + 10 * 3 samples.
        QCOMPARE(lines.size(), 1 + 80 + 1); // header, rows, the empty rest after the last newline
        QCOMPARE(lines[0], QByteArray("time,Луч 1: Ток фазы A [A],Луч 2: Аналог. выход [%],Луч 4: Ток фазы A [кВт]"));
        const ScopeTraces traces = recordedTraces();
        for (int i = 0; i < 80; ++i) {
            const QList<QByteArray> fields = lines[1 + i].split(',');
            QCOMPARE(fields.size(), 4);
            // The expected text is made in local time, so the check does not depend on the
            // machine's time zone. Only the start of the field is compared, which leaves digits
            // after the first decimal open.
            QVERIFY(fields[0].startsWith(
                QByteArray::fromStdString(formatLocalTime(1700000000 + i, "%Y-%m-%dT%H:%M:%S") + ".0")));
            // Pairs of CSV column and trace index. They part after the second column because the
            // disabled trace 2 takes no column, so column 3 holds trace 3.
            for (const auto& [column, k] : {std::pair{1, 0}, std::pair{2, 1}, std::pair{3, 3}}) {
                const ScopeTrace& trace = traces[static_cast<std::size_t>(k)];
                // A trace that has run out leaves its cells empty while longer ones go on: trace 0
                // from row 50, trace 1 from row 60.
                if (i >= trace.buffer.size()) {
                    QVERIFY(fields[column].isEmpty());
                    continue;
                }
                // For i = 1 the sample -9603 gives -9603 * 400 / 10000 = -384.12 A in trace 0, and
                // -96.03 % in trace 1 after the division by 100 for its two decimals.
                const double expected = double(trace.buffer.at(i)) * trace.fullScale / 10000 / (k == 1 ? 100 : 1);
                // The tolerance is about one step of the last printed digit: 0.01 with two
                // decimals and 1 with none.
                QVERIFY2(std::abs(fields[column].toDouble() - expected) < (k == 1 ? 0.011 : 1.0),
                         fields[column].constData());
            }
        }
        QVERIFY(prompts.messages().empty());
    }

    // A current recorded before the relay gave its full scale has no values
    // in amperes: its column says so and its cells stay empty.
    void csvLeavesACurrentWithoutItsScaleEmpty() {
        ScopedScriptedPrompts prompts;
        ScopeTraces traces = recordedTraces();
        traces[0].scaleKnown = false;
        traces[0].fullScale = 0;
        // The traces go straight into the record here, without an oscillogram file.
        app_->record(0).scope.traces = traces;
        const std::string csv = filePath("unscaled.csv");
        prompts.queueSaveFile(csv);
        action(CommandId::ExportOscillogramCsv)->trigger();
        const QList<QByteArray> lines = fileBytes(csv).split('\n');
        QCOMPARE(lines.size(), 1 + 80 + 1);
        QCOMPARE(lines[0], QByteArray("time,Луч 1: Ток фазы A [предел не считан],Луч 2: Аналог. выход [%],"
                                      "Луч 4: Ток фазы A [кВт]"));
        for (int i = 0; i < 80; ++i) {
            const QList<QByteArray> fields = lines[1 + i].split(',');
            QCOMPARE(fields.size(), 4);
            QVERIFY(fields[1].isEmpty());
            // The second trace has 60 samples, so its cells are filled up to row 59. This shows
            // that the missing scale empties its own column and not the others.
            QCOMPARE(fields[2].isEmpty(), i >= 60);
        }
    }

    void pictureIsThePlotAsShownAndTwiceItsSize() {
        ScopedScriptedPrompts prompts;
        app_->record(1).scope.traces = recordedTraces();
        app_->selectNode(1, 3); // the oscilloscope
        auto& panel = dynamic_cast<OscilloscopePanel&>(*app_->view().panel(PanelKind::Oscilloscope));
        // The export is compared with the surface copied below, so a pending redraw has to finish
        // first.
        QTRY_VERIFY_WITH_TIMEOUT(!panel.redrawPending(), 5000);
        const std::string png = filePath("plot.png");
        prompts.queueSaveFile(png);
        action(CommandId::ExportOscilloscopeImage)->trigger();

        const int w = app_->view().width();
        // The exported part of the plot leaves out 4 pixels at the left and right and the top 24
        // rows, and ends at y = 400 (24 + 376).
        const QImage shown = panel.plot().surface().copy(QRect(4, 24, w - 8, 376));
        const QImage single(QString::fromStdString(png));
        // One answer to the file prompt yields two files: the second takes the chosen name with
        // "@2x" before the extension.
        const QImage twice(QString::fromStdString(filePath("plot@2x.png")));
        QCOMPARE(single.size(), QSize(w - 8, 376));
        QCOMPARE(twice.size(), QSize(2 * (w - 8), 2 * 376));
        // QImage compares the format as well as the pixels, and a loaded PNG need not have the
        // surface's format, so both are brought to RGB32.
        QCOMPARE(single.convertToFormat(QImage::Format_RGB32), shown.convertToFormat(QImage::Format_RGB32));
        // The traces at twice the size: the first trace's pen where it is shown.
        const QColor red = shown.pixelColor(100 - 4, 200 - 24);
        // Point (100, 200) of the surface is (96, 176) in the cropped picture and (192, 352) in
        // the doubled one.
        QCOMPARE(twice.pixelColor(2 * (100 - 4), 2 * (200 - 24)), red);
        QVERIFY(prompts.messages().empty());
    }

    void exportsRestWhileRecording() {
        ScopedScriptedPrompts prompts;
        app_->record(0).scope.recording = true;
        // The enabled state is brought up to date when the menu is about to show. The test does
        // not open the menu, so it emits the signal itself, here and again after recording ends.
        emit fileMenu()->aboutToShow();
        QVERIFY(!action(CommandId::ExportOscillogramCsv)->isEnabled());
        QVERIFY(!action(CommandId::ExportOscilloscopeImage)->isEnabled());
        // Qt ignores trigger() on a disabled action. The image export is therefore also called
        // directly on the next line, past its action, to show that it declines by itself before
        // asking for a file.
        action(CommandId::ExportOscillogramCsv)->trigger();
        runExportOscilloscopeImage(app_->frame);
        QVERIFY(prompts.fileRequests().empty());
        app_->record(0).scope.recording = false;
        emit fileMenu()->aboutToShow();
        QVERIFY(action(CommandId::ExportOscillogramCsv)->isEnabled());
    }

    void aFailedWriteIsReportedAndLeavesNothing() {
        ScopedScriptedPrompts prompts;
        // The folder is not created, so opening the file for writing has to fail.
        const std::string csv = filePath("missing-folder/day.csv");
        prompts.queueSaveFile(csv);
        action(CommandId::ExportOscillogramCsv)->trigger();
        QCOMPARE(prompts.messages().size(), std::size_t{1});
        QVERIFY(
            QString::fromStdString(prompts.messages()[0].text).startsWith(QStringLiteral("Не удалось создать файл")));
        QVERIFY(!QFile::exists(QString::fromStdString(csv)));
    }
};

QTEST_MAIN(OscilloscopeExportTest)
#include "OscilloscopeExportTest.moc"
