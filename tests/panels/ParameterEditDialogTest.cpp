// The edit dialog offers exactly the legal values, preselects the default and
// accepts a typed text only when it equals one of the entries.
#include "views/ParameterEditDialog.h"
#include "PanelTestEnvironment.h"
#include "model/ParameterCatalogue.h"
#include "model/ValueParser.h"
#include "platform/ScriptedPrompts.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Each test builds a descriptor with row(), hands it to SetContent() and drives the dialog through
// its combo box, keys or accept(). The outcome is read from result() and newValue(), where
// newValue() is the stored byte and stays 0 when nothing was accepted.
class ParameterEditDialogTest : public QObject {
    Q_OBJECT

    PanelTestEnvironment environment_;

    // Builds a descriptor from plain ints. The limits are stored as bytes, so -3 becomes 0xFD, and
    // flag 0x01 makes it read as -3 again. In the rows below, 0x10 gives one decimal and 0x20
    // gives two.
    static ParameterDescriptor row(std::uint8_t flags, int minimum, int maximum, int defaultValue) {
        return {0x21,
                flags,
                static_cast<std::uint8_t>(minimum),
                static_cast<std::uint8_t>(maximum),
                static_cast<std::uint8_t>(defaultValue),
                "Тестовый параметр"};
    }
    static QStringList entries(const QComboBox* combo) {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    }

private slots:
    void offersLegalValuesWithDefaultPreselected_data() {
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("defaultValue");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("preselected");
        // Entries keep a place for the sign: a value without a minus starts with a space, so " 2"
        // is an entry and "2" is not.
        QTest::newRow("unsigned 0..5") << 0x00 << 0 << 5 << 2 << QStringList{" 0", " 1", " 2", " 3", " 4", " 5"}
                                       << " 2";
        QTest::newRow("signed -3..3") << 0x01 << -3 << 3 << 0 << QStringList{"-3", "-2", "-1", " 0", " 1", " 2", " 3"}
                                      << " 0";
        // The limits are in steps of the last decimal: 9 to 11 is shown as 0.9 to 1.1, and the
        // default 10 as 1.0.
        QTest::newRow("one decimal") << 0x10 << 9 << 11 << 10 << QStringList{" 0.9", " 1.0", " 1.1"} << " 1.0";
        // The empty list means that only the number of entries is checked, here 20. Entries " 10"
        // to " 19" begin with the same text as " 1", so the default has to be found by its whole
        // text.
        QTest::newRow("1 before 10") << 0x00 << 1 << 20 << 1 << QStringList{} << " 1";
        // A default of 9 is not among the entries 3 and 4, so nothing is preselected and the field
        // stays empty.
        QTest::newRow("default outside range") << 0x00 << 3 << 4 << 9 << QStringList{" 3", " 4"} << "";
        QTest::newRow("empty range") << 0x00 << 5 << 4 << 5 << QStringList{} << "";
    }
    void offersLegalValuesWithDefaultPreselected() {
        QFETCH(int, flags);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, defaultValue);
        QFETCH(QStringList, expected);
        QFETCH(QString, preselected);
        const ParameterDescriptor descriptor = row(static_cast<std::uint8_t>(flags), minimum, maximum, defaultValue);
        ParameterEditDialog dialog;
        dialog.SetContent("П21", "Тестовый параметр", "", " 7", descriptor);
        QComboBox* combo = dialog.valueCombo();
        QVERIFY(combo->isEditable());
        // An empty expected list has two meanings: with a valid range the entries are just
        // counted, maximum - minimum + 1 of them, and with the minimum above the maximum there
        // must be none.
        if (!expected.isEmpty())
            QCOMPARE(entries(combo), expected);
        else if (maximum >= minimum)
            QCOMPARE(combo->count(), maximum - minimum + 1);
        else
            QCOMPARE(combo->count(), 0);
        QCOMPARE(combo->currentText(), preselected);
        // Without a preselection the index has to be -1, not merely the text empty.
        QCOMPARE(combo->currentIndex() >= 0, !preselected.isEmpty());
        // These two fields show the fourth and the first argument of SetContent().
        QCOMPARE(dialog.findChild<QLineEdit*>("control1004")->text(), QStringLiteral(" 7"));
        QCOMPARE(dialog.findChild<QLineEdit*>("control1001")->text(), QStringLiteral("П21"));
    }

    void acceptsOnlyAnEntryText_data() {
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("expected"); // the stored byte, or -1 for a refusal
        // The padding space of the entry " 4" may be left out when typing. Apart from that the
        // text has to match exactly, which is why "04" below is refused although it has the same
        // value.
        QTest::newRow("4 in 0..5") << 0x00 << 0 << 5 << "4" << 4;
        QTest::newRow("6 in 0..5") << 0x00 << 0 << 5 << "6" << -1;
        QTest::newRow("04 in 0..5") << 0x00 << 0 << 5 << "04" << -1;
        QTest::newRow("empty") << 0x00 << 0 << 5 << "" << -1;
        // The byte is the two's complement of the value: 256 - 3 = 253 = 0xFD.
        QTest::newRow("-3 signed") << 0x01 << -3 << 3 << "-3" << 0xFD;
        // "-3" has no padding in the list, so a space in front of it makes a different text.
        QTest::newRow("space -3 signed") << 0x01 << -3 << 3 << " -3" << -1;
        // Two decimals make 1.50 the byte 150. By the same count 2.51 would be 251, one above the
        // maximum of 250.
        QTest::newRow("1.50 two decimals") << 0x20 << 0 << 250 << "1.50" << 150;
        QTest::newRow("1.5 two decimals") << 0x20 << 0 << 250 << "1.5" << -1;
        QTest::newRow("+1.50 two decimals") << 0x20 << 0 << 250 << "+1.50" << -1;
        QTest::newRow("2.51 outside range") << 0x20 << 0 << 250 << "2.51" << -1;
        QTest::newRow("typed 1 among 1..20") << 0x00 << 1 << 20 << "1" << 1;
    }
    void acceptsOnlyAnEntryText() {
        QFETCH(int, flags);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(QString, typed);
        QFETCH(int, expected);
        ScopedScriptedPrompts prompts;
        const ParameterDescriptor descriptor = row(static_cast<std::uint8_t>(flags), minimum, maximum, minimum);
        ParameterEditDialog dialog;
        dialog.SetContent("П21", "Тестовый параметр", "", " 0", descriptor);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QComboBox* combo = dialog.valueCombo();
        // Kept because an editable QComboBox by default adds the typed text as a new entry on
        // Enter. The refused cases check that the count has not changed.
        const int entryCount = combo->count();
        // Removes the preselected default so that the field holds just the typed text. In the
        // "empty" case nothing is typed, and this line alone produces the input.
        combo->lineEdit()->clear();
        QTest::keyClicks(combo->lineEdit(), typed);
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);

        // The rule the dialog applies is the model's parsing rule.
        const auto parsed = parseParameterValue(descriptor, typed.toStdString());
        // Ties the table to the parser as well: it has to accept and refuse the same texts as the
        // dialog, and give the same byte.
        QCOMPARE(parsed.has_value(), expected >= 0);
        if (expected >= 0) {
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QVERIFY(!dialog.isVisible());
            QCOMPARE(int(dialog.newValue()), expected);
            QCOMPARE(int(*parsed), expected);
            QVERIFY(prompts.messages().empty());
        } else {
            // A refusal shows one message and keeps the dialog open with the text in place, so the
            // user can correct it.
            QVERIFY(dialog.isVisible());
            QCOMPARE(combo->currentText(), typed); // left as typed
            QCOMPARE(combo->count(), entryCount);  // Enter added no entry
            QCOMPARE(int(dialog.newValue()), 0);
            const auto messages = prompts.messages();
            QCOMPARE(messages.size(), std::size_t{1});
            QCOMPARE(QString::fromStdString(messages[0].text), QStringLiteral("Введено неверное значение параметра!"));
        }
    }

    void pickingAnEntryAndCancelling() {
        ScopedScriptedPrompts prompts;
        ParameterEditDialog dialog;
        dialog.SetContent("П21", "Тестовый параметр", "", " 0", row(0x01, -3, 3, 0));
        dialog.show();
        // Index 1 of -3 to 3 is -2, which is stored as 256 - 2 = 0xFE.
        dialog.valueCombo()->setCurrentIndex(1);
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(int(dialog.newValue()), 0xFE);

        ParameterEditDialog cancelled;
        cancelled.SetContent("П21", "Тестовый параметр", "", " 0", row(0x00, 0, 5, 2));
        cancelled.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cancelled));
        QTest::keyClick(&cancelled, Qt::Key_Escape);
        QCOMPARE(cancelled.result(), int(QDialog::Rejected));
        QVERIFY(prompts.messages().empty());
    }

    // Enter presses the focused button: "Да" when the dialog opens, "Отмена"
    // once the user has moved to it, never "Да" behind its back.
    // The first key replaces the preselected text and Enter accepts what was
    // typed; Tab still leads to the buttons, and Enter presses the focused one.
    void typingReplacesTheDefaultAndEnterAcceptsIt() {
        ScopedScriptedPrompts prompts;
        ParameterEditDialog dialog;
        dialog.SetContent("П21", "Тестовый параметр", "", " 0", row(0x00, 0, 5, 2));
        dialog.show();
        // Waits until the window is active and not just exposed, because the focus checks below
        // hold only in an active window.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QLineEdit* field = dialog.valueCombo()->lineEdit();
        // The combo box is the focus proxy of its line edit, so it is the dialog's focus widget
        // while the line edit also reports focus.
        QCOMPARE(dialog.focusWidget(), dialog.valueCombo());
        QVERIFY(field->hasFocus());
        // The whole default has to be selected, so that the first key replaces it instead of being
        // added to it.
        QCOMPARE(field->selectedText(), QStringLiteral(" 2"));
        QTest::keyClick(dialog.windowHandle(), Qt::Key_4); // to the focus widget, as the window system delivers it
        QCOMPARE(field->text(), QStringLiteral("4"));
        QTest::keyClick(dialog.windowHandle(), Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(int(dialog.newValue()), 4);
        QVERIFY(prompts.messages().empty());
    }

    void tabLeadsToTheButtons_data() {
        QTest::addColumn<int>("tabs");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        // The focus starts in the combo box, so one Tab reaches "Да" and two reach "Отмена".
        QTest::newRow("Да") << 1 << "Да" << int(QDialog::Accepted);
        QTest::newRow("Отмена") << 2 << "Отмена" << int(QDialog::Rejected);
    }
    void tabLeadsToTheButtons() {
        QFETCH(int, tabs);
        QFETCH(QString, button);
        QFETCH(int, result);
        ScopedScriptedPrompts prompts;
        ParameterEditDialog dialog;
        dialog.SetContent("П21", "Тестовый параметр", "", " 0", row(0x00, 0, 5, 2));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // The focus widget is asked for anew before each key, since every Tab moves the focus on.
        for (int tab = 0; tab < tabs; ++tab)
            QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
        // The cast gives null if the focus is on something other than a push button, and the next
        // check stops the test there.
        auto* focused = qobject_cast<QPushButton*>(dialog.focusWidget());
        QVERIFY(focused);
        QCOMPARE(focused->text(), button);
        QTest::keyClick(focused, Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), result);
        // Accepting without typing returns the preselected default 2, while a cancelled dialog
        // leaves the value at 0.
        QCOMPARE(int(dialog.newValue()), result == QDialog::Accepted ? 2 : 0);
        QVERIFY(prompts.messages().empty());
    }

    // The dropped list of a long range ends near y = 400 of the dialog, in the
    // list's own row height.
    void droppedListReachesY400() {
        ParameterEditDialog dialog;
        // 256 entries are more than fit above y = 400, so the limit and not the number of entries
        // decides the height.
        dialog.SetContent("П21", "Тестовый параметр", "", " 0", row(0x00, 0, 255, 0));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QComboBox* combo = dialog.valueCombo();
        combo->showPopup();
        QWidget* popup = combo->view()->window();
        QTRY_VERIFY(popup->isVisible());
        const int rowHeight = combo->view()->sizeHintForRow(0);
        // The popup is a window of its own, so its corner goes through screen coordinates to be
        // comparable with positions in the dialog.
        const QRect dropped(dialog.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->size());
        QVERIFY2(dropped.top() >= combo->geometry().bottom(), qPrintable(QString::number(dropped.top())));
        // Top plus height is the edge just below the list; QRect::bottom() would be one less.
        const int bottom = dropped.top() + dropped.height();
        // The list may not pass y = 400 and may fall short of it by less than a row plus 4 pixels.
        // With rows of 20 pixels, the bottom has to lie between 377 and 400.
        QVERIFY2(bottom <= 400 && bottom > 400 - rowHeight - 4, qPrintable(QString::number(bottom)));
        combo->hidePopup();
    }
};

QTEST_MAIN(ParameterEditDialogTest)
#include "ParameterEditDialogTest.moc"
