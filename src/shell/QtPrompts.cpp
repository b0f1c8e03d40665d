/*
 * Implements the prompts with modal Qt dialogs and translates between Qt's values and the
 * program's own. Each prompt first checks its thread, since widgets may only be used on the
 * application's thread. File requests share one routine for opening and saving, which converts the
 * filter text through qtFilter. Messages go through createMessageBox, whether they are waited for
 * or posted from another thread.
 */
#include "shell/QtPrompts.h"

#include "views/BgrColour.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>

namespace {

constexpr const char* kDefaultCaption = "ZELTConfiguration";

// False as well while no application object exists, so prompts made that early get the same
// fallback answers as those from a worker thread.
bool onUserInterfaceThread() { return qApp && QThread::currentThread() == qApp->thread(); }

QMessageBox::Icon boxIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons boxButtons(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MessageButtons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

// The answer given when nobody is waited for: Ok for Ok and OkCancel, Yes for the two Yes/No sets.
// It must stay in step with boxButtons.
MessageAnswer firstAnswer(MessageButtons buttons) {
    return buttons == MessageButtons::Ok || buttons == MessageButtons::OkCancel ? MessageAnswer::Ok
                                                                                : MessageAnswer::Yes;
}

MessageAnswer answerOf(int button) {
    switch (button) {
    case QMessageBox::Cancel:
        return MessageAnswer::Cancel;
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    default:
        return MessageAnswer::Ok;
    }
}

std::optional<std::string> runFileDialog(const FileDialogRequest& request, QFileDialog::AcceptMode mode) {
    if (!onUserInterfaceThread())
        return std::nullopt;
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilter(QtPrompts::qtFilter(request.filter));
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultSuffix));
    // The request asks for confirmation while Qt's option turns it off, hence the negation.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.promptOverwrite);
    if (!request.initialName.empty())
        dialog.selectFile(QString::fromStdString(request.initialName));
    // An accepted dialog with no selection counts as cancelled, which also keeps first() below
    // from being called on an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

} // namespace

QMessageBox* QtPrompts::createMessageBox(const PromptMessage& message) {
    const QString caption =
        message.caption.empty() ? QString::fromLatin1(kDefaultCaption) : QString::fromStdString(message.caption);
    auto* box = new QMessageBox(boxIcon(message.icon), caption, QString::fromStdString(message.text),
                                boxButtons(message.buttons), QApplication::activeWindow());
    if (!message.detail.empty())
        box->setInformativeText(QString::fromStdString(message.detail));
    return box;
}

MessageAnswer QtPrompts::showMessage(const PromptMessage& message) {
    if (!onUserInterfaceThread()) {
        if (qApp) {
            // Queued to the application's thread. The message is captured by value because the
            // caller goes on at once and its own copy may be gone when the box is built.
            QMetaObject::invokeMethod(qApp, [message] {
                QMessageBox* box = createMessageBox(message);
                // Nobody holds this box after open() returns, so it deletes itself when closed.
                box->setAttribute(Qt::WA_DeleteOnClose);
                box->open();
            });
        }
        return firstAnswer(message.buttons);
    }
    // exec() blocks until the user answers, so here the box is owned locally and freed on return.
    std::unique_ptr<QMessageBox> box(createMessageBox(message));
    return answerOf(box->exec());
}

std::optional<std::string> QtPrompts::chooseOpenFile(const FileDialogRequest& request) {
    return runFileDialog(request, QFileDialog::AcceptOpen);
}

std::optional<std::string> QtPrompts::chooseSaveFile(const FileDialogRequest& request) {
    return runFileDialog(request, QFileDialog::AcceptSave);
}

std::optional<std::uint32_t> QtPrompts::chooseColour(std::uint32_t initial) {
    if (!onUserInterfaceThread())
        return std::nullopt;
    const QColor chosen = QColorDialog::getColor(colourFromBgr(initial), QApplication::activeWindow());
    // A cancelled colour dialog returns an invalid colour, which becomes an empty result, distinct
    // from a chosen black.
    if (!chosen.isValid())
        return std::nullopt;
    return bgrFromColour(chosen);
}

// Splits at the bars and takes description and patterns in pairs. "Images (all)|*.png;*.jpg" gives
// the name "Images" and the patterns "*.png *.jpg", joined as "Images (*.png *.jpg)". Only a
// parenthesised part at the very end of the name is removed, so "Data (old) (*.dat)" keeps "Data
// (old)".
QString QtPrompts::qtFilter(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList filters;
    // Stepping by pairs with k + 1 in range leaves out an unpaired last part, such as the empty
    // one after a single closing bar.
    for (int k = 0; k + 1 < parts.size(); k += 2) {
        // Qt filters by the patterns in parentheses, so the description's own
        // parenthesised part gives way to the real patterns.
        const QString name = parts[k].trimmed().remove(QRegularExpression(QStringLiteral("\\s*\\([^)]*\\)$")));
        const QString patterns = parts[k + 1].trimmed();
        // A closing double bar yields an empty pair, which ends the list.
        if (name.isEmpty() && patterns.isEmpty())
            break;
        const QString qtPatterns = QString(patterns).replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << name + QStringLiteral(" (") + qtPatterns + QLatin1Char(')');
    }
    // Text without a bar forms no pair and is handed to Qt unchanged.
    if (filters.isEmpty() && !filter.empty())
        filters << QString::fromStdString(filter);
    return filters.join(QStringLiteral(";;"));
}
