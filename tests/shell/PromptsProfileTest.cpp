// The Qt prompts (message box, file and colour dialogs) and the QSettings
// profile, each driven through the real dialog or file.
#include "model/CZELTConfigurationDoc.h"

#include "ShellFixture.h"
#include "ShellTestMain.h"

#include "shell/QtPrompts.h"
#include "shell/SettingsProfile.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

#include <thread>

namespace {

// Runs `answer` on the next modal dialog of type T once it is showing.
template <typename T, typename F>
void whenModal(F answer) {
    // The timer fires only once an event loop runs, which is inside the prompt's own blocking
    // call, so this must be called before the prompt is opened. The answer is copied into the
    // timer, but the references it captures point to the test's locals and stay valid because the
    // prompt blocks in the same function.
    QTimer::singleShot(0, [answer] {
        // A failed QVERIFY returns from this lambda alone: the test is marked failed, but the
        // answer never runs and nothing here closes the dialog.
        QVERIFY(runEventLoopUntil([] { return qobject_cast<T*>(QApplication::activeModalWidget()) != nullptr; }));
        answer(qobject_cast<T*>(QApplication::activeModalWidget()));
    });
}

} // namespace

// QtTest runs each private slot as a test; a slot ending in _data fills the table of rows that the
// slot of the same name is then run with, once per row.
class PromptsProfileTest : public QObject {
    Q_OBJECT

private slots:
    void profileLivesInUserConfiguration();
    void filterConversion_data();
    void filterConversion();
    void messageBox_data();
    void messageBox();
    void messageFromWorkerThreadDoesNotWait();
    void saveFileDialog();
    void openFileDialogCancelled();
    void colourDialog();
};

void PromptsProfileTest::profileLivesInUserConfiguration() {
    const QString expectedFile = QDir(qEnvironmentVariable("XDG_CONFIG_HOME"))
                                     .filePath(QStringLiteral("ZELT Configurator/ZELTConfiguration.conf"));
    {
        // The block ends the profile's life before the file is read, so the values have to be on
        // disk by then.
        SettingsProfile profile;
        QCOMPARE(profile.fileName(), expectedFile);
        // Nothing is stored under this key yet, so the default 7 comes back.
        QCOMPARE(profile.getInt(kProfileSection, "Device3_COMPort", 7), 7);
        profile.writeInt(kProfileSection, "Device3_COMPort", 3);
        profile.writeInt(kProfileSection, "Device3_COMSpeed", 1);
        profile.writeInt(kProfileSection, "Back color", 0xFFFFE6);
    }
    QFile file(expectedFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // QSettings percent-encodes the space of the section name in an INI file.
    QVERIFY(text.contains("[ZELT%20Configurator]"));
    QVERIFY(text.contains("Device3_COMPort=3"));

    SettingsProfile reopened;
    QCOMPARE(reopened.getInt(kProfileSection, "Back color", 0), 0xFFFFE6);
    // The same key under another section is a different value, so the default is expected.
    QCOMPARE(reopened.getInt("Other section", "Device3_COMPort", -1), -1);
    // The document takes its device settings from the profile while it is constructed; Device3 in
    // the key is index 3 in the array.
    CZELTConfigurationDoc document(reopened);
    QCOMPARE(document.devices[3].comPortChoice, 3);
    QCOMPARE(document.devices[3].speedChoice, 1);

    // A value that is no integer reads as the default.
    QSettings raw(expectedFile, QSettings::IniFormat);
    // The slash separates section from key, and sync() writes the text out before the next profile
    // is built.
    raw.setValue(QStringLiteral("ZELT Configurator/Device4_Address"), QStringLiteral("five"));
    raw.sync();
    SettingsProfile third;
    QCOMPARE(third.getInt(kProfileSection, "Device4_Address", 0), 0);
}

void PromptsProfileTest::filterConversion_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one") << "Parameter Files (*.prm)|*.prm"
                         << "Parameter Files (*.prm)";
    // The closing double bar must not yield an empty second filter.
    QTest::newRow("terminated") << "Parameter Files (*.prm)|*.prm||"
                                << "Parameter Files (*.prm)";
    QTest::newRow("two") << "Oscillograms (*.osc)|*.osc|All Files (*.*)|*.*||"
                         << "Oscillograms (*.osc);;All Files (*.*)";
    // Qt takes the patterns from the parentheses in the name, so a name without them gets the
    // pattern part appended.
    QTest::newRow("name without patterns") << "Parameter Files|*.prm"
                                           << "Parameter Files (*.prm)";
    // The pattern part replaces what the name shows in parentheses, and semicolons become the
    // spaces Qt expects between patterns.
    QTest::newRow("patterns win over the name") << "Parameters (*.txt)|*.prm;*.bak"
                                                << "Parameters (*.prm *.bak)";
}

void PromptsProfileTest::filterConversion() {
    QFETCH(QString, filter);
    QFETCH(QString, expected);
    QCOMPARE(QtPrompts::qtFilter(filter.toStdString()), expected);
}

void PromptsProfileTest::messageBox_data() {
    // The enums travel as int, which QtTest can store without a metatype declaration; messageBox()
    // casts them back.
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("click");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("expectedIcon");
    QTest::newRow("warning ok") << int(MessageIcon::Warning) << int(MessageButtons::Ok) << int(QMessageBox::Ok)
                                << int(MessageAnswer::Ok) << int(QMessageBox::Warning);
    QTest::newRow("error ok") << int(MessageIcon::Error) << int(MessageButtons::Ok) << int(QMessageBox::Ok)
                              << int(MessageAnswer::Ok) << int(QMessageBox::Critical);
    QTest::newRow("question no") << int(MessageIcon::Question) << int(MessageButtons::YesNo) << int(QMessageBox::No)
                                 << int(MessageAnswer::No) << int(QMessageBox::Question);
    QTest::newRow("cancel") << int(MessageIcon::Information) << int(MessageButtons::YesNoCancel)
                            << int(QMessageBox::Cancel) << int(MessageAnswer::Cancel) << int(QMessageBox::Information);
}

void PromptsProfileTest::messageBox() {
    QFETCH(int, icon);
    QFETCH(int, buttons);
    QFETCH(int, click);
    QFETCH(int, answer);
    QFETCH(int, expectedIcon);
    QtPrompts prompts;
    PromptMessage message{"Ошибка открытия порта COM4", "", static_cast<MessageIcon>(icon),
                          static_cast<MessageButtons>(buttons), "/dev/ttyS3: Permission denied"};
    QString text, detail, caption;
    // No icon has the value -1, so the check below also fails if the box was never answered.
    int shownIcon = -1;
    whenModal<QMessageBox>([&](QMessageBox* box) {
        text = box->text();
        detail = box->informativeText();
        caption = box->windowTitle();
        shownIcon = box->icon();
        // The click ends the box, so its texts are read first. button() returns null for a button
        // the box lacks, so each row must click one that its button set contains.
        box->button(static_cast<QMessageBox::StandardButton>(click))->click();
    });
    QCOMPARE(int(prompts.showMessage(message)), answer);
    QCOMPARE(text, QStringLiteral("Ошибка открытия порта COM4"));
    QCOMPARE(detail, QStringLiteral("/dev/ttyS3: Permission denied"));
    QCOMPARE(caption, QStringLiteral("ZELTConfiguration")); // the application title by default
    QCOMPARE(shownIcon, expectedIcon);
}

void PromptsProfileTest::messageFromWorkerThreadDoesNotWait() {
    QtPrompts prompts;
    // Starting from Cancel makes the Ok below proof that the worker stored the returned value.
    MessageAnswer answer = MessageAnswer::Cancel;
    std::thread worker([&] { answer = prompts.showMessage({"Задержка ответа порта", "Порт", MessageIcon::Warning}); });
    // The join blocks the GUI thread, so no box can be answered meanwhile; a prompt that waited
    // for the user here would deadlock. It also orders the worker's write to the answer before the
    // read below.
    worker.join(); // returns without the user
    QCOMPARE(answer, MessageAnswer::Ok);
    // The box can appear only after the GUI thread processes events again. It is looked up by its
    // text among all top-level windows, since no call is waiting on it.
    QVERIFY(runEventLoopUntil([] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box && box->isVisible() && box->text() == QStringLiteral("Задержка ответа порта"))
                return true;
        }
        return false;
    }));
    // A box left open would still be there when the next test waits for its own dialog.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget))
            box->close();
    }
}

void PromptsProfileTest::saveFileDialog() {
    QtPrompts prompts;
    const QString folder = QDir(qEnvironmentVariable("HOME")).filePath(QStringLiteral("sets"));
    QDir().mkpath(folder);
    QStringList filters;
    QString suffix;
    bool confirmsOverwrite = false;
    whenModal<QFileDialog>([&](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        suffix = dialog->defaultSuffix();
        // The option is a negative one, so it is inverted here.
        confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        // The name is given without an extension; the default suffix turns pump-3 into pump-3.prm
        // in the result.
        dialog->selectFile(QDir(folder).filePath(QStringLiteral("pump-3")));
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept(); // as the dialog's own "Save" does
    });
    const auto chosen = prompts.chooseSaveFile({"Parameter Files (*.prm)|*.prm", "prm", "pump.prm", true});
    QCOMPARE(filters, QStringList{QStringLiteral("Parameter Files (*.prm)")});
    QCOMPARE(suffix, QStringLiteral("prm"));
    QVERIFY(confirmsOverwrite);
    QVERIFY(chosen);
    QCOMPARE(QString::fromStdString(*chosen), QDir(folder).filePath(QStringLiteral("pump-3.prm")));
}

void PromptsProfileTest::openFileDialogCancelled() {
    QtPrompts prompts;
    QStringList preselected;
    whenModal<QFileDialog>([&](QFileDialog* dialog) {
        preselected = dialog->selectedFiles();
        dialog->reject();
    });
    const QString initial = QDir(qEnvironmentVariable("HOME")).filePath(QStringLiteral("last.prm"));
    // Creates an empty file to preselect; the temporary QFile closes it at the end of the
    // statement.
    QFile(initial).open(QIODevice::WriteOnly);
    QVERIFY(!prompts.chooseOpenFile({"Parameter Files (*.prm)|*.prm", "prm", initial.toStdString(), false}));
    QCOMPARE(preselected, QStringList{initial});
}

void PromptsProfileTest::colourDialog() {
    QtPrompts prompts;
    QColor initial;
    whenModal<QColorDialog>([&](QColorDialog* dialog) {
        initial = dialog->currentColor();
        dialog->setCurrentColor(QColor(255, 0, 0));
        dialog->accept();
    });
    // Colours are packed with red in the lowest byte: QColor(255, 0, 0) comes back as 0x0000FF.
    // Green, 0x00FF00, reads the same in either byte order, so the red answer is what checks the
    // order.
    QCOMPARE(prompts.chooseColour(0x00FF00), std::optional<std::uint32_t>(0x0000FF));
    QCOMPARE(initial, QColor(0, 255, 0));

    // Cancelling must give no value rather than the colour passed in, because 0 is itself a valid
    // colour, black.
    whenModal<QColorDialog>([](QColorDialog* dialog) { dialog->reject(); });
    QCOMPARE(prompts.chooseColour(0), std::nullopt);
}

ZELT_SHELL_TEST_MAIN(PromptsProfileTest)
#include "PromptsProfileTest.moc"
