// The table of all parameters: its tree node, every catalogue row once, the
// filter, the origin marks after a read, an edit and a load, and editing a
// row outside every group through the edit dialog.
#include "views/AllParametersPanel.h"

#include "FrameFixture.h"
#include "PanelTestEnvironment.h"
#include "ViewFixture.h"
#include "model/CommissioningReport.h"
#include "model/ParameterFile.h"
#include "platform/ScriptedPrompts.h"
#include "sim/SimulatedRelay.h"
#include "views/CControlTreeView.h"
#include "views/CZELTConfigurationView.h"
#include "views/ParameterEditDialog.h"
#include "views/ProgressDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>
#include <fstream>
#include <memory>
#include <optional>

namespace {
// This is a table row, not the number sent on the line: row 75 is parameter 0x50, and the relay
// tests address it by that number. Passing one where the other is expected reaches a different
// parameter.
constexpr int kApvEnableRow = 75; // П50, outside every group

// Returns the path of a parameter file encoded from `values`. The stream is a temporary that
// closes at the end of its statement, so the file is complete before any caller opens it. It lasts
// only as long as `folder`, which deletes its contents when it is destroyed.
std::string writeFile(const QTemporaryDir& folder, const char* name, const ParameterValues& values) {
    const auto bytes = encodeParameterFile(values);
    const std::string path = folder.filePath(name).toStdString();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
}

// A tool's standard output, or nothing when it did not run to a zero exit.
std::optional<QByteArray> runTool(const QString& program, const QStringList& args) {
    // A program that cannot start, runs past 60 seconds, crashes or exits with a code other than 0
    // gives nullopt, so the caller needs one check before using the output.
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

// Pixels of `image` that are not white.
int inkedPixels(const QImage& image) {
    // The mask drops the alpha byte, so opaque white 0xFFFFFFFF becomes 0xFFFFFF and is not
    // counted. Anything even slightly darker counts, including the soft edges of smoothed text.
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
    return inked;
}

// Every row at its default: in range everywhere.
ParameterValues defaults() {
    // Takes the reserved rows' defaults from the catalogue too. Tests give this set to both sides
    // of a comparison and then change single rows, so the expected differences are exactly the
    // rows they touched.
    ParameterValues values{};
    for (int row = 0; row < kParameterCount; ++row)
        values[static_cast<std::size_t>(row)] = catalogueRow(row).defaultValue;
    return values;
}
} // namespace

// Each test gets a new application from init() and starts a relay only if it needs one. Most steps
// drive the panel with real mouse events and then check the cell texts, the device record and,
// when connected, the values held by the relay itself.
class AllParametersPanelTest : public QObject {
    Q_OBJECT

    PanelTestEnvironment environment_;
    // Stays empty in tests that run without a connection. connectToRelay() fills it, and it has to
    // live until the application has gone.
    std::unique_ptr<SimulatedRelay> relay_;
    std::unique_ptr<FrameFixture> app_;

    // Looked up on each call because init() replaces the application for every test, so a stored
    // pointer would go stale. A panel of another type throws std::bad_cast here instead of being
    // misused.
    AllParametersPanel& panel() const {
        return dynamic_cast<AllParametersPanel&>(*app_->view().panel(PanelKind::AllParameters));
    }
    // The groups take the indexes 0 to kGroupCount - 1, so kGroupCount itself selects the node
    // after the last group, which is the table of all parameters.
    void selectTable(int device) { app_->selectGroup(device, kGroupCount); }
    // visualItemRect gives viewport coordinates, so the events go to the viewport. Sent to the
    // table itself, they would be off by the size of the headers.
    void doubleClickRow(int row) {
        QTableWidget* table = panel().table();
        const QRect cell = table->visualItemRect(table->item(row, AllParametersPanel::Name));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Accepts the edit dialog's last legal value once it shows.
    void acceptLastValueWhenAsked(bool& asked) {
        // Arm this before the double click, because the modal dialog holds that click until it is
        // answered. `asked` is captured by reference and must outlive the watcher. The cast is
        // unchecked, so the next modal dialog has to be the parameter edit dialog.
        whenModalDialogShows([&asked](QDialog& dialog) {
            asked = true;
            auto& edit = static_cast<ParameterEditDialog&>(dialog);
            edit.valueCombo()->setCurrentIndex(edit.valueCombo()->count() - 1);
            edit.accept();
        });
    }

private slots:
    void init() { app_ = std::make_unique<FrameFixture>(); }
    void cleanup() {
        // The application goes first, so the relay's end of the line still exists while the
        // application shuts down.
        app_.reset();
        relay_.reset();
    }

    void lastNodeUnderEveryParameterSet() {
        for (int device = 0; device < kDeviceCount; ++device) {
            // The third child of a device node holds the parameter sets and the fourth is the
            // oscilloscope. A node inserted before them would shift both indexes.
            QTreeWidgetItem* sets = app_->tree().deviceItem(device)->child(2);
            QCOMPARE(sets->childCount(), kGroupCount + 1);
            for (int group = 0; group < kGroupCount; ++group)
                QCOMPARE(sets->child(group)->text(0), QString::fromUtf8(parameterGroups()[group].title));
            QCOMPARE(sets->child(kGroupCount)->text(0), QStringLiteral("Все параметры"));
            QCOMPARE(app_->tree().deviceItem(device)->child(3)->text(0), QStringLiteral("Осциллограф"));
        }
        // Every row holds its own index, so neighbouring rows differ and a cell that shows another
        // row's value fails below. The values are set before the table is selected for the first
        // time.
        for (int row = 0; row < kParameterCount; ++row)
            app_->record(3).setParameterValue(row, static_cast<std::uint8_t>(row));
        selectTable(3);
        QCOMPARE(int(app_->view().currentPanel()), panelIndex(PanelKind::AllParameters));
        QCOMPARE(app_->document.currentDevice, 3);
        QVERIFY(panel().table()->isVisible());
        QCOMPARE(panel().table()->rowCount(), kParameterCount);
        QCOMPARE(panel().shownRowCount(), kParameterCount);
        for (int row = 0; row < kParameterCount; ++row) {
            // The expected texts come from parameterTableRow for the same record, so this loop
            // checks that each row reaches its own cells, not how the texts are formed. The
            // literal texts after the loop pin a few of those.
            const ParameterTableRow texts = parameterTableRow(app_->record(3).values(), row);
            QCOMPARE(panel().cellText(row, AllParametersPanel::Identifier), QString::fromStdString(texts.identifier));
            QCOMPARE(panel().cellText(row, AllParametersPanel::Value), QString::fromStdString(texts.valueText));
            QCOMPARE(panel().cellText(row, AllParametersPanel::Raw), QString::fromStdString(texts.rawText));
        }
        // Row 92 shows identifier 0E, so the table follows the catalogue's order and not the
        // numeric order of the parameters.
        QCOMPARE(panel().cellText(92, AllParametersPanel::Identifier), QStringLiteral("П0E"));
        QCOMPARE(panel().cellText(8, AllParametersPanel::Range), QStringLiteral("резерв"));
        // Selecting another node must hide the filter box along with the table, or it would stay
        // on top of the next panel.
        app_->selectNode(3, 1);
        QVERIFY(!panel().table()->isVisible());
        QVERIFY(!panel().filterEdit()->isVisible());
    }

    // Each data row gives the typed text and the complete list of rows that must remain, in
    // ascending order.
    void filterKeepsMatchingRows_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("number") << "1A" << QList<int>{24};
        // Typed in lower case while the cell reads П0E, so matching has to ignore case in Cyrillic
        // as well as in Latin letters.
        QTest::newRow("identifier") << "п0e" << QList<int>{92};
        QTest::newRow("name part") << "апв" << QList<int>{75, 76, 77, 78, 79, 80, 81};
        // A filter without a match leaves an empty table; it does not fall back to showing
        // everything.
        QTest::newRow("nothing") << "нет такого" << QList<int>{};
    }
    void filterKeepsMatchingRows() {
        QFETCH(QString, filter);
        QFETCH(QList<int>, rows);
        selectTable(0);
        panel().filterEdit()->insert(filter); // as typed (keyClicks takes Latin-1 only)
        // Collecting every visible row and comparing whole lists catches a row shown by mistake as
        // well as one that is missing.
        QList<int> shown;
        for (int row = 0; row < kParameterCount; ++row)
            if (panel().rowShown(row))
                shown.append(row);
        QCOMPARE(shown, rows);
        panel().filterEdit()->clear();
        QCOMPARE(panel().shownRowCount(), kParameterCount);
    }

    void originAfterEditAndLoad() {
        // Replaces the message boxes for the whole test. The check at the end that none was
        // recorded covers both the edit and the load.
        ScopedScriptedPrompts prompts;
        selectTable(0);
        QCOMPARE(panel().cellText(kApvEnableRow, AllParametersPanel::Origin), QStringLiteral("не считан"));
        bool asked = false;
        acceptLastValueWhenAsked(asked);
        doubleClickRow(kApvEnableRow); // a row no group lists
        QVERIFY(asked);
        // The last entry of the value list is 3, which the table shows as " 3" and, in the bits
        // column, as 11. The device is not connected, so the origin has to say that the value is
        // unwritten.
        QCOMPARE(int(app_->record(0).parameterValue(kApvEnableRow)), 3);
        QCOMPARE(panel().cellText(kApvEnableRow, AllParametersPanel::Value), QStringLiteral(" 3"));
        QCOMPARE(panel().cellText(kApvEnableRow, AllParametersPanel::Bits), QStringLiteral("11"));
        QCOMPARE(panel().cellText(kApvEnableRow, AllParametersPanel::Origin), QStringLiteral("не записан"));

        QTemporaryDir folder;
        // Zero-filled apart from row 40, so the 7 seen there can only come from this file.
        ParameterValues file{};
        file[40] = 7;
        const auto bytes = encodeParameterFile(file);
        const std::string path = folder.filePath("set.prm").toStdString();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        QVERIFY(app_->record(0).loadParameterFile(path).ok());
        // The load goes to the record and not through the panel, so the table gets up to a second
        // to follow.
        QTRY_COMPARE_WITH_TIMEOUT(panel().cellText(40, AllParametersPanel::Value), QStringLiteral(" 7"), 1000);
        QCOMPARE(panel().cellText(40, AllParametersPanel::Origin), QStringLiteral("загружен, не записан"));
        QVERIFY(prompts.messages().empty());
    }

    // The cells are painted from their own texts: a value at its cell's
    // right edge, a name at its left, a marked row on the difference colour,
    // and a name too long for its column cut before the next column.
    void cellsPaintTheirTextsWhereTheyBelong() {
        QTemporaryDir folder;
        ParameterValues file = defaults();
        // The record holds the defaults and the reference file differs in row 40 alone, so that
        // row is marked and row 0 is painted plainly.
        app_->record(0).setParameterValues(file);
        file[40] = 9;
        selectTable(0);
        QVERIFY(panel().compareWithFile(writeFile(folder, "reference.prm", file)));
        QTableWidget* table = panel().table();
        // The width changes before the grab and before the rectangles are taken, because it moves
        // every later column. Image and rectangles then describe the same layout.
        table->setColumnWidth(AllParametersPanel::Name, 60);
        table->scrollToTop();
        const QImage image = table->viewport()->grab().toImage();
        // Counts only pixels with a grey level below 128, so text counts and light backgrounds do
        // not. The mark colour (255, 224, 160) has a grey level of 224 and is not taken for ink.
        const auto inkIn = [&image](QRect area) {
            area = area.adjusted(1, 1, -1, -1); // not the grid lines
            int ink = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    ink += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
            return ink;
        };
        // For a cell 80 pixels wide, the right half moves the left edge in by 40 and the left half
        // moves the right edge in by 40.
        const auto half = [](QRect cell, bool right) {
            return right ? cell.adjusted(cell.width() / 2, 0, 0, 0) : cell.adjusted(0, 0, -cell.width() / 2, 0);
        };
        const QRect value = table->visualItemRect(table->item(0, AllParametersPanel::Value)); // "15"
        const QRect name = table->visualItemRect(table->item(0, AllParametersPanel::Name));   // cut to 60 pixels
        const QRect raw = table->visualItemRect(table->item(0, AllParametersPanel::Raw));     // "0x0F"
        // Ink in the right half and none in the left shows right alignment. This needs a text
        // shorter than half the column, such as the two digits here.
        QVERIFY(inkIn(half(value, true)) > 0);
        QCOMPARE(inkIn(half(value, false)), 0);
        QVERIFY(inkIn(half(name, false)) > 0);
        QVERIFY(inkIn(raw) > 0);
        QCOMPARE(inkIn(QRect(name.right() - 1, name.top(), 2, name.height())), 0); // cut with room to spare
        // Row 40 may lie below the first picture, so the table scrolls and is grabbed again. The
        // rectangle is taken after the scroll, since it is relative to what the viewport shows.
        table->scrollToItem(table->item(40, 0));
        const QImage marked = table->viewport()->grab().toImage();
        const QRect cell = table->visualItemRect(table->item(40, AllParametersPanel::Range));
        // Two pixels in from the corner lies past the grid line and clear of the text, so the
        // sample is the plain background.
        QCOMPARE(QColor(marked.pixel(cell.left() + 2, cell.top() + 2)), QColor(255, 224, 160));
    }

    void reservedRowOpensNoDialog() {
        selectTable(0);
        bool asked = false;
        // Armed once for both double clicks. The reserved row must leave it waiting, and row 24
        // then sets it off, which proves that the first silence was not due to a dead watcher.
        acceptLastValueWhenAsked(asked);
        doubleClickRow(8); // a dialog would be answered before the click returns
        QVERIFY(!asked);
        // The status is checked too, because a value change without a dialog would also be wrong.
        QCOMPARE(int(app_->record(0).parameterState(8).status), int(ParameterStatus::NotRead));
        doubleClickRow(24); // a writable row answers the armed watcher
        QVERIFY(asked);
        QCOMPARE(int(app_->record(0).parameterValue(24)), 250);
    }

    // Starts a relay on a pseudo-terminal, links it as COM1 and connects device 0, giving the link
    // 3 seconds to come up. The link must exist before connecting, since the port is opened
    // through it. The options go to the relay's constructor, so set them before the call.
    bool connectToRelay(SimOptions options = {}) {
        relay_ = std::make_unique<SimulatedRelay>(options);
        if (!relay_->startPty())
            return false;
        PanelTestEnvironment::linkPort(1, QString::fromStdString(relay_->ptyPath()));
        app_->connectDevice(0, 1);
        return QTest::qWaitFor([this] { return app_->record(0).linkState() == 1; }, 3000);
    }

    void comparisonMarksDifferencesAndFollowsValues() {
        ScopedScriptedPrompts prompts;
        QTemporaryDir folder;
        ParameterValues file = defaults();
        app_->record(0).setParameterValues(file);
        // Three rows now differ from the record, but row 8 is reserved, so the expected count is
        // 2.
        file[40] = 9;
        file[kApvEnableRow] = 2;
        file[8] = 0x55; // reserved: never compared
        const std::string path = writeFile(folder, "reference.prm", file);
        selectTable(0);
        QVERIFY(panel().table()->isColumnHidden(AllParametersPanel::FileValue));
        // The answer is queued before the click, because the click asks for the file name before
        // it returns.
        prompts.queueOpenFile(path);
        QTest::mouseClick(panel().compareButton(), Qt::LeftButton, {}, QPoint(5, 5));

        QVERIFY(!panel().table()->isColumnHidden(AllParametersPanel::FileValue));
        QCOMPARE(panel().cellText(40, AllParametersPanel::FileValue), QStringLiteral(" 9"));
        QCOMPARE(panel().cellText(8, AllParametersPanel::FileValue), QString());
        // Checks every row, so a mark on an equal or reserved row fails as surely as a missing
        // one.
        for (int row = 0; row < kParameterCount; ++row)
            QCOMPARE(panel().rowMarked(row), row == 40 || row == kApvEnableRow);
        QCOMPARE(panel().summaryText(), QStringLiteral("Отличий от файла reference.prm: 2"));
        QVERIFY(!panel().writeButton()->isEnabled()); // not connected

        app_->record(0).setParameterValue(40, 9); // a load or a read brings the file's value
        QTRY_VERIFY_WITH_TIMEOUT(!panel().rowMarked(40), 1000);
        QCOMPARE(panel().summaryText(), QStringLiteral("Отличий от файла reference.prm: 1"));

        // Another device has no comparison; this one keeps its own.
        selectTable(1);
        QVERIFY(panel().table()->isColumnHidden(AllParametersPanel::FileValue));
        QCOMPARE(panel().summaryText(), QString());
        selectTable(0);
        QVERIFY(panel().rowMarked(kApvEnableRow));

        // A file that is no parameter file is reported; the comparison stays.
        const std::string bad = folder.filePath("bad.prm").toStdString();
        std::ofstream(bad) << "not parameters";
        QVERIFY(!panel().compareWithFile(bad));
        // The count covers the whole test, so a message raised by one of the earlier steps would
        // fail here as well.
        QCOMPARE(prompts.messages().size(), std::size_t{1});
        QCOMPARE(prompts.messages()[0].text, "Файл " + bad + " не является файлом параметров.");
        QVERIFY(panel().rowMarked(kApvEnableRow));
    }

    void writeDifferencesLeavesTheDeviceEqualToTheFile() {
        ScopedScriptedPrompts prompts;
        SimOptions options;
        // The relay does not answer for this parameter, which gives the write one row that can
        // never be confirmed.
        options.mutedParameters = {0x51};
        QVERIFY(connectToRelay(options));
        // The loop runs over parameter numbers, and numberToRow finds the catalogue row of each.
        // With the relay at its defaults, only the rows changed in the file below can differ.
        for (int number = 0; number < kParameterCount; ++number)
            relay_->setParameter(number, catalogueRow(numberToRow[number]).defaultValue);
        ParameterValues file = defaults();
        const std::vector<int> changed = {1, 17, 40, kApvEnableRow, 76, 82, 104}; // 76 is П51, muted
        for (int row : changed)
            file[static_cast<std::size_t>(row)] = catalogueRow(row).maximum;
        // One byte holds the signed value: 0x9C is 156, and 156 - 256 = -100. The byte must reach
        // the relay unchanged.
        file[17] = 0x9C; // -100, signed
        file[76] = 30;
        file[66] = 200; // П47 is 1..60: out of range, never written
        QTemporaryDir folder;
        const std::string path = writeFile(folder, "reference.prm", file);
        selectTable(0);
        // The read comes before the comparison, so the differences are against what the relay
        // holds. It returns true even though one parameter stays unanswered.
        QVERIFY(app_->record(0).readAllParameters(nullptr));
        prompts.clear(); // the read reported П51 unanswered
        QVERIFY(panel().compareWithFile(path));
        // Seven rows in `changed` plus the out-of-range row 66 make 8. A value that cannot be
        // written still counts as a difference.
        QCOMPARE(panel().differences().size(), changed.size() + 1);
        QTRY_VERIFY_WITH_TIMEOUT(panel().writeButton()->isEnabled(), 1000);

        // The click below returns only when the writing is over, so a timer looks for the progress
        // dialog meanwhile. If no dialog ever appears, the value stays -1 and the check fails.
        int progressSteps = -1;
        auto* watch = new QTimer(&app_->frame);
        QObject::connect(watch, &QTimer::timeout, [&progressSteps] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* progress = qobject_cast<ProgressDialog*>(widget))
                    progressSteps = progress->bar()->maximum();
        });
        watch->start(5);
        QTest::mouseClick(panel().writeButton(), Qt::LeftButton, {}, QPoint(5, 5));
        // Deleted before the checks, because its callback holds a reference to the local
        // `progressSteps`.
        delete watch;

        QCOMPARE(prompts.messages().size(), std::size_t{1});
        QCOMPARE(prompts.messages()[0].text, std::string("Остались отличия от файла: П47, П51."));
        // That is 7: the muted row 76 has its step because a write is tried, while row 66 is left
        // out beforehand.
        QCOMPARE(progressSteps, int(changed.size())); // one step per row written
        for (int row = 0; row < kParameterCount; ++row) {
            const ParameterDescriptor& descriptor = catalogueRow(row);
            // Skips the rows with no range and the two that are expected to remain different. All
            // others are compared, so a write that disturbed an unrelated parameter would show up
            // too.
            if (descriptor.maximum == 0 || row == 76 || row == 66)
                continue;
            QCOMPARE(int(relay_->parameter(descriptor.number)), int(file[static_cast<std::size_t>(row)]));
        }
        QVERIFY(int(relay_->parameter(0x51)) != int(file[76]));
        QCOMPARE(int(relay_->parameter(0x47)), int(catalogueRow(66).defaultValue));
        QCOMPARE(panel().cellText(76, AllParametersPanel::Origin), QStringLiteral("не записан: нет ответа"));
        QCOMPARE(panel().summaryText(), QStringLiteral("Отличий от файла reference.prm: 2"));
    }

    void originAfterReadAndConfirmedWrite() {
        QVERIFY(connectToRelay());
        // The value 2 is neither the last choice nor equal to it, so the edit to 3 further down is
        // a real change. It shows as 10 in the bits column.
        relay_->setParameter(0x50, 2);
        selectTable(0);
        QVERIFY(app_->record(0).readParameter(0x50));
        QTRY_COMPARE_WITH_TIMEOUT(panel().cellText(kApvEnableRow, AllParametersPanel::Origin), QStringLiteral("считан"),
                                  1000);
        QCOMPARE(panel().cellText(kApvEnableRow, AllParametersPanel::Bits), QStringLiteral("10"));

        bool asked = false;
        acceptLastValueWhenAsked(asked);
        doubleClickRow(kApvEnableRow);
        QVERIFY(asked);
        // Unlike the edit without a connection, this one must end as written. The relay's own
        // value is read afterwards, so the origin text is not the only evidence.
        QTRY_COMPARE_WITH_TIMEOUT(panel().cellText(kApvEnableRow, AllParametersPanel::Origin),
                                  QStringLiteral("записан"), 3000);
        QCOMPARE(int(relay_->parameter(0x50)), 3);
    }

    // The report of a connected device with a comparison and a recording: an
    // A4 PDF whose first page has ink and whose text names the device, its
    // values and the difference; the HTML page is well-formed and holds the
    // picture; an unwritable target is reported and leaves nothing.
    void commissioningReportAsPdfAndHtml() {
        const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        // Missing tools fail the test instead of skipping it, so the PDF checks cannot drop out
        // unnoticed.
        QVERIFY2(!pdftoppm.isEmpty() && !pdftotext.isEmpty(), "poppler-utils missing (scripts/install-deps)");
        ScopedScriptedPrompts prompts;
        QVERIFY(connectToRelay());
        for (int number = 0; number < kParameterCount; ++number)
            relay_->setParameter(number, catalogueRow(numberToRow[number]).defaultValue);
        // The only departure from the defaults. Compared with a file of defaults, it gives the
        // single difference the report text must mention.
        relay_->setParameter(0x50, 3);
        selectTable(0);
        QVERIFY(app_->record(0).readAllParameters(nullptr));
        // The report also shows device state, so it waits for at least one state reply. Otherwise
        // the later check that no value reads as unread could fail by timing.
        QVERIFY(QTest::qWaitFor([this] { return app_->record(0).values().stateReplies > 0; }, 3000));
        QTemporaryDir folder;
        QVERIFY(panel().compareWithFile(writeFile(folder, "reference.prm", defaults())));
        ScopeTrace& trace = app_->record(0).scope.traces[0];
        trace.enabled = true;
        trace.fullScale = 400;
        // Samples run from -10000 to 10000 and so fit 16 bits: i = 0 gives -10000, i = 50 gives
        // 9850, and i = 51 wraps round to -9754. The saw-tooth gives the recording something
        // visible to draw.
        for (int i = 0; i < 200; ++i)
            trace.push(static_cast<std::int16_t>(i * 397 % 20001 - 10000));

        const QString pdf = folder.filePath(QStringLiteral("report.pdf"));
        prompts.queueSaveFile(pdf.toStdString());
        QTest::mouseClick(panel().reportButton(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY2(prompts.messages().empty(), prompts.messages().empty() ? "" : prompts.messages()[0].text.c_str());
        QCOMPARE(prompts.fileRequests().back().filter,
                 std::string("PDF Files (*.pdf)|*.pdf|HTML Files (*.html)|*.html"));
        // The suggested name comes from the compared file: reference.prm becomes reference.pdf.
        QCOMPARE(prompts.fileRequests().back().initialName, std::string("reference.pdf"));

        const QString pagePrefix = folder.filePath(QStringLiteral("page"));
        QVERIFY(runTool(pdftoppm, {"-r", "40", "-f", "1", "-l", "1", "-png", pdf, pagePrefix}));
        // pdftoppm adds the page number to the prefix, with a digit count that depends on the
        // document, so the picture is found by pattern.
        const QStringList pages = QDir(folder.path()).entryList({QStringLiteral("page*.png")});
        QCOMPARE(pages.size(), 1);
        const QImage page(folder.filePath(pages[0]));
        QCOMPARE(page.width(), 331); // A4 at 40 dpi: 8.27 in
        // One pixel in fifty must be marked, which is about 3100 on a page of 331 by 468.
        QVERIFY2(inkedPixels(page) > page.width() * page.height() / 50, "the first page is nearly blank");

        // The dash sends the text to standard output, which is what runTool returns.
        const auto textBytes = runTool(pdftotext, {"-layout", pdf, "-"});
        QVERIFY(textBytes);
        const QString text = QString::fromUtf8(*textBytes);
        const std::string speed = std::to_string(SerialPort::baudForIndex(app_->record(0).speedChoice)) + " бит/с";
        for (const std::string& expected :
             {std::string("Отчёт о наладке: устройство 0"), speed, std::string("Отличий: 1"), std::string("П50"),
              std::string("Разрешение работы функций АПВ"), std::string("Подключен"), std::string("Осциллограмма")})
            QVERIFY2(text.contains(QString::fromStdString(expected)), expected.c_str());
        // All parameters were read from the relay, so the placeholder for an unread value must not
        // appear anywhere.
        QVERIFY(!text.contains(QString::fromUtf8(kValueNotReadText)));

        const std::string html = folder.filePath(QStringLiteral("report.html")).toStdString();
        QVERIFY(panel().writeReport(html));
        QFile htmlFile(QString::fromStdString(html));
        QVERIFY(htmlFile.open(QIODevice::ReadOnly));
        // Parsing as XML is stricter than a browser: an unclosed tag is an error. An error also
        // ends the loop, so hasError is checked before the picture.
        QXmlStreamReader reader(htmlFile.readAll());
        bool picture = false;
        while (!reader.atEnd())
            if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QStringLiteral("img"))
                picture = reader.attributes()
                              .value(QStringLiteral("src"))
                              .startsWith(QStringLiteral("data:image/png;base64,"));
        QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
        QVERIFY(picture);

        // The folder "no" does not exist, so the file cannot be created. The report must fail with
        // one message and must not create the folder.
        const std::string unwritable = folder.filePath(QStringLiteral("no/report.pdf")).toStdString();
        QVERIFY(!panel().writeReport(unwritable));
        QCOMPARE(prompts.messages().size(), std::size_t{1});
        QCOMPARE(prompts.messages()[0].text, "Ошибка при записи файла " + unwritable + ".");
        QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("no"))));
    }
};

QTEST_MAIN(AllParametersPanelTest)
#include "AllParametersPanelTest.moc"
