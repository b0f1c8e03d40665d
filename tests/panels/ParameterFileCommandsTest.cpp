// The parameter-file commands of the main window: their file dialogs, the
// 109-byte file, each device's own last file, and the reports of files that
// cannot be used.
#include "FrameFixture.h"
#include "platform/ScriptedPrompts.h"

#include "PanelTestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

// Runs the save and load commands of a frame with scripted answers in place of the dialogs, then
// checks the node on disk, the device record and the prompts that were raised. A test queues its
// answer before it runs the command, because the dialog is asked for while the command runs. Each
// test function and each data row gets a new frame from init(), whereas environment_ lasts for the
// whole run. File names therefore differ between tests and rows.
class ParameterFileCommandsTest : public QObject {
    Q_OBJECT

    PanelTestEnvironment environment_;
    std::unique_ptr<FrameFixture> app_;

    std::string filePath(const char* name) const { return environment_.path(QString::fromUtf8(name)).toStdString(); }
    // Gives a row a value that depends on its place and on offset. The cast wraps past 255: with
    // offset 1, row 84 gets 253 and row 85 gets 0. Fills with offsets 1 and 2 differ in every row,
    // so a leftover of one cannot pass for the other.
    void fill(int device, int offset) {
        for (int row = 0; row < kParameterCount; ++row)
            app_->record(device).setParameterValue(row, static_cast<std::uint8_t>(row * 3 + offset));
    }
    // "dir", "fifo", "file", or "" when nothing is there.
    static QString nodeKind(const std::string& path) {
        // lstat neither opens the node nor follows a symbolic link, so a FIFO can be examined here
        // without waiting for a writer.
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0)
            return {};
        return S_ISDIR(info.st_mode) ? "dir" : S_ISFIFO(info.st_mode) ? "fifo" : "file";
    }
    // The names in the path's folder that contain its file name, hidden ones and FIFOs included.
    static QStringList namesLike(const std::string& path) {
        const QFileInfo info(QString::fromStdString(path));
        const QDir folder = info.dir();
        // QDir::System is what makes FIFOs appear in the listing on Unix. The filter matches
        // substrings, so a leftover such as out.prm.tmp would be listed beside out.prm. A folder
        // that does not exist gives an empty list.
        return folder.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)
            .filter(info.fileName());
    }
    static void writeBytes(const std::string& path, const QByteArray& bytes) {
        QFile file(QString::fromStdString(path));
        // A failed QVERIFY returns from this helper only; the calling test goes on, already marked
        // as failed.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private slots:
    void init() { app_ = std::make_unique<FrameFixture>(); }
    void cleanup() { app_.reset(); }

    void saveThenLoadRestoresEveryValue() {
        ScopedScriptedPrompts prompts;
        const std::string path = filePath("device0.prm");
        fill(0, 1);
        const auto saved = app_->record(0).parameterValues();
        prompts.queueSaveFile(path);
        app_->frame.commands().run(CommandId::SaveParameterFile);

        QFile file(QString::fromStdString(path));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QCOMPARE(bytes.size(), 109);
        QCOMPARE(bytes.left(4), QByteArray::fromHex("78563412"));
        // Four signature bytes come first, so row r is at offset 4 + r and row 104 is the last
        // byte, at offset 108.
        for (int row = 0; row < kParameterCount; ++row)
            QCOMPARE(std::uint8_t(bytes[4 + row]), saved[static_cast<std::size_t>(row)]);
        QCOMPARE(app_->record(0).parameterFileName, path);

        // Moves every row one away from its saved value, so the comparison after the load fails
        // unless each row came from the file.
        fill(0, 2);
        prompts.queueOpenFile(path);
        app_->frame.commands().run(CommandId::LoadParameterFile);
        QVERIFY(app_->record(0).parameterValues() == saved);

        const auto requests = prompts.fileRequests();
        QCOMPARE(requests.size(), std::size_t{2});
        for (const FileDialogRequest& request : requests) {
            QCOMPARE(QString::fromStdString(request.filter), QStringLiteral("Parameter Files (*.prm)|*.prm"));
            QCOMPARE(QString::fromStdString(request.defaultSuffix), QStringLiteral("prm"));
            QVERIFY(request.promptOverwrite);
        }
        QCOMPARE(requests[0].initialName, std::string());
        QCOMPARE(requests[1].initialName, path);
        QVERIFY(prompts.messages().empty());
    }

    void eachDeviceStartsAtItsOwnFile() {
        ScopedScriptedPrompts prompts;
        prompts.queueSaveFile(filePath("zero.prm"));
        app_->frame.commands().run(CommandId::SaveParameterFile);
        app_->selectNode(3, 1);
        QCOMPARE(app_->document.currentDevice, 3);
        prompts.queueSaveFile(filePath("three.prm"));
        app_->frame.commands().run(CommandId::SaveParameterFile);
        fill(3, 5);
        const auto before = app_->record(3).parameterValues();
        prompts.queueOpenFile(std::nullopt); // cancelled
        app_->frame.commands().run(CommandId::LoadParameterFile);
        app_->selectNode(0, 1);
        prompts.queueOpenFile(std::nullopt);
        app_->frame.commands().run(CommandId::LoadParameterFile);

        // The requests in order: save for device 0, save for device 3, load for device 3, load for
        // device 0. Request 1 has no name although device 0 already had one, and request 3 still
        // has zero.prm after device 3 saved elsewhere.
        const auto requests = prompts.fileRequests();
        QCOMPARE(requests.size(), std::size_t{4});
        QCOMPARE(requests[1].initialName, std::string());
        QCOMPARE(requests[2].initialName, filePath("three.prm"));
        QCOMPARE(requests[3].initialName, filePath("zero.prm"));
        QVERIFY(app_->record(3).parameterValues() == before);
        QVERIFY(prompts.messages().empty());
    }

    void unusableFilesChangeNothing_data() {
        QTest::addColumn<bool>("load");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("contents"); // null: no file is made; "dir": a folder; "fifo": a FIFO
        QTest::addColumn<QString>("message");     // %1 stands for the path; empty: passed over silently
        // Full length, 4 + 105 = 109 bytes, so only the signature can cause the refusal.
        QTest::newRow("signature reversed")
            << true << "swapped.prm" << QByteArray::fromHex("12345678") + QByteArray(105, '\x07') << QString();
        QTest::newRow("three bytes") << true << "short.prm" << QByteArray::fromHex("785634") << QString();
        QTest::newRow("missing file") << true << "absent.prm" << QByteArray() << QString();
        QTest::newRow("a folder") << true << "folder" << QByteArray("dir")
                                  << "Файл %1 не является обычным файлом и не был прочитан.";
        // No writer ever comes: loading must refuse it rather than wait.
        QTest::newRow("a FIFO") << true << "pipe.prm" << QByteArray("fifo")
                                << "Файл %1 не является обычным файлом и не был прочитан.";
        QTest::newRow("save into a missing folder")
            << false << "missing/out.prm" << QByteArray() << "Не удалось создать файл %1.";
        QTest::newRow("save over a folder")
            << false << "taken.prm" << QByteArray("dir") << "Файл %1 не является обычным файлом и не был заменён.";
        QTest::newRow("save over a FIFO")
            << false << "pipe-out.prm" << QByteArray("fifo") << "Файл %1 не является обычным файлом и не был заменён.";
    }
    void unusableFilesChangeNothing() {
        QFETCH(bool, load);
        QFETCH(QString, name);
        QFETCH(QByteArray, contents);
        QFETCH(QString, message);
        ScopedScriptedPrompts prompts;
        const std::string path = environment_.path(name).toStdString();
        // The last branch asks isNull(), not isEmpty(): a null array means that nothing is made at
        // the path, while an empty one would make an empty file.
        if (contents == "dir")
            QVERIFY(QDir().mkpath(QString::fromStdString(path)));
        else if (contents == "fifo")
            QCOMPARE(::mkfifo(path.c_str(), 0666), 0);
        else if (!contents.isNull())
            writeBytes(path, contents);
        // Taken before the command runs: a save that replaced the folder or the FIFO would change
        // the kind to "file".
        const QString nodeBefore = nodeKind(path);
        // Known values and a known file name go in first, so a partial load, or a path stored in
        // spite of the failure, shows up at the end.
        fill(0, 9);
        const auto before = app_->record(0).parameterValues();
        app_->record(0).parameterFileName = "earlier.prm";

        if (load) {
            prompts.queueOpenFile(path);
            app_->frame.commands().run(CommandId::LoadParameterFile);
        } else {
            prompts.queueSaveFile(path);
            app_->frame.commands().run(CommandId::SaveParameterFile);
        }
        // Whatever was at the path (or nothing) stays, and no temporary file is left beside it.
        QCOMPARE(nodeKind(path), nodeBefore);
        QCOMPARE(namesLike(path), nodeBefore.isEmpty() ? QStringList() : QStringList{QFileInfo(name).fileName()});

        const auto messages = prompts.messages();
        if (message.isEmpty()) {
            QVERIFY(messages.empty());
        } else {
            QCOMPARE(messages.size(), std::size_t{1});
            QCOMPARE(QString::fromStdString(messages[0].text), message.arg(QString::fromStdString(path)));
            QCOMPARE(messages[0].icon, MessageIcon::Warning);
            QVERIFY(!messages[0].detail.empty());
        }
        QVERIFY(app_->record(0).parameterValues() == before);
        QCOMPARE(app_->record(0).parameterFileName, std::string("earlier.prm"));
    }
};

// The application object is created before the test object and destroyed after it, so the
// fixture's widgets do not outlive it.
QTEST_MAIN(ParameterFileCommandsTest)
#include "ParameterFileCommandsTest.moc"
