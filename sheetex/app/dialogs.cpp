/*
 * Routes calls to Dialogs() to an installed implementation, or to a built-in Qt one when none is
 * installed. The Qt methods run modal boxes over the active window and translate the result into
 * TAnswer or a plain string, an empty string standing for a cancelled file dialog. The recording
 * methods show nothing: they log the request as text and take the reply from the front of a queue.
 * TDialogsGuard swaps the installed implementation for the length of a scope. The pointer to it is
 * plain shared state without a lock.
 */
#include "dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

// The fallback while current is null. Its address also tells the guard's destructor that nothing
// had been installed.
TQtDialogs qtDialogs;
TDialogs* current = nullptr;

QString Caption(const std::string& caption) {
    return caption.empty() ? QApplication::applicationDisplayName()
                           : QString::fromStdString(caption);
}

} // namespace

TDialogs& Dialogs() {
    return current ? *current : qtDialogs;
}

// Keeps the pointer without taking ownership, so the object must outlive its installation. Null
// brings back the Qt dialogs.
void SetDialogs(TDialogs* dialogs) {
    current = dialogs;
}

void TQtDialogs::Message(const std::string& text, const std::string& caption) {
    // The icon depends on the exact caption "Error"; "error" or an empty caption gives a box
    // without an icon.
    QMessageBox box(caption == "Error" ? QMessageBox::Critical : QMessageBox::NoIcon,
                    Caption(caption), QString::fromStdString(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

TAnswer TQtDialogs::Ask(const std::string& text, const std::string& caption, TButtons buttons) {
    // TButtons::Ok has no branch below and keeps this initial set.
    QMessageBox::StandardButtons set = QMessageBox::Ok;
    if (buttons == TButtons::YesNo)
        set = QMessageBox::Yes | QMessageBox::No;
    else if (buttons == TButtons::YesNoCancel)
        set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    else if (buttons == TButtons::YesNoAll)
        set = QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll;
    QMessageBox box(QMessageBox::Question, Caption(caption), QString::fromStdString(text), set,
                    QApplication::activeWindow());
    switch (box.exec()) {
    case QMessageBox::Yes:
        return TAnswer::Yes;
    case QMessageBox::No:
        return TAnswer::No;
    case QMessageBox::Cancel:
        return TAnswer::Cancel;
    case QMessageBox::YesToAll:
        return TAnswer::All;
    // A press of Ok has no case above and arrives here. For YesNoCancel an unlisted result counts
    // as Cancel, so it is never taken as consent.
    default:
        return buttons == TButtons::YesNoCancel ? TAnswer::Cancel : TAnswer::Ok;
    }
}

bool TQtDialogs::OpenWithDesktop(const std::string& path) {
    const QString file = QString::fromStdString(path);
    // xdg-open starts even when nothing handles the type; ask the desktop database first.
    const QString xdgMime = QStandardPaths::findExecutable("xdg-mime");
    // Without xdg-mime installed the check is skipped and the file goes straight to openUrl.
    if (!xdgMime.isEmpty()) {
        const QString type = QMimeDatabase().mimeTypeForFile(file).name();
        QProcess query;
        query.start(xdgMime, {"query", "default", type});
        // xdg-mime prints the default handler's name, or nothing when the type has none. The
        // output is trimmed so that a lone newline counts as nothing. The wait blocks the caller
        // for at most 5 seconds, and a query that fails or runs out of time also gives false.
        if (!query.waitForFinished(5000) || query.readAllStandardOutput().trimmed().isEmpty())
            return false;
    }
    // fromLocalFile keeps characters that mean something in a URL as part of the path: in
    // "a#1.txt" the "#1" does not become a fragment.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

std::string TQtDialogs::SaveFileName(const std::string& title, const std::string& filter,
                                     const std::string& defaultSuffix) {
    // A dialog object is used because the static getSaveFileName has no parameter for a default
    // suffix.
    QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(title), QString(),
                       QString::fromStdString(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QString::fromStdString(defaultSuffix));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front().toStdString();
}

// Drops the folder, so an implementation that overrides only SaveFileName still answers this call.
std::string TDialogs::SaveFileNameIn(const std::string& title, const std::string& filter,
                                     const std::string& defaultSuffix, const std::string&) {
    return SaveFileName(title, filter, defaultSuffix);
}

// An implementation without an open dialog behaves as if the user had cancelled; FolderName below
// does the same.
std::string TDialogs::OpenFileName(const std::string&, const std::string&, const std::string&) {
    return {};
}

std::string TDialogs::FolderName(const std::string&, const std::string&) {
    return {};
}

std::string TQtDialogs::SaveFileNameIn(const std::string& title, const std::string& filter,
                                       const std::string& defaultSuffix,
                                       const std::string& folder) {
    QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(title),
                       QString::fromStdString(folder), QString::fromStdString(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QString::fromStdString(defaultSuffix));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front().toStdString();
}

std::string TQtDialogs::OpenFileName(const std::string& title, const std::string& filter,
                                     const std::string& folder) {
    // On cancel Qt returns a null string, which toStdString turns into the empty result callers
    // test for.
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), QString::fromStdString(title),
                                        QString::fromStdString(folder),
                                        QString::fromStdString(filter))
        .toStdString();
}

std::string TQtDialogs::FolderName(const std::string& title, const std::string& folder) {
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(),
                                             QString::fromStdString(title),
                                             QString::fromStdString(folder))
        .toStdString();
}

void TRecordingDialogs::Message(const std::string& text, const std::string& caption) {
    messages.push_back(caption.empty() ? text : caption + ": " + text);
}

// The button set is ignored, so a scripted answer is returned even if the real box would not offer
// it. The question is recorded before the queue is looked at, and so also when the default
// answers.
TAnswer TRecordingDialogs::Ask(const std::string& text, const std::string& caption, TButtons) {
    questions.push_back(caption.empty() ? text : caption + ": " + text);
    if (answers.empty())
        return defaultAnswer;
    TAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}

namespace {

// The next recorded answer of a file dialog; none left is a cancelled dialog.
std::string TakeFirst(std::deque<std::string>& names) {
    if (names.empty())
        return {};
    std::string name = std::move(names.front());
    names.pop_front();
    return name;
}

} // namespace

bool TRecordingDialogs::OpenWithDesktop(const std::string& path) {
    // Recorded whatever the result, so a refused request can be seen too.
    opened.push_back(path);
    return desktopHandlerExists;
}

std::string TRecordingDialogs::SaveFileName(const std::string& title, const std::string& filter,
                                            const std::string& defaultSuffix) {
    saveDialogs.push_back(title + "|" + filter + "|" + defaultSuffix);
    return TakeFirst(saveNames);
}

std::string TRecordingDialogs::SaveFileNameIn(const std::string& title, const std::string& filter,
                                              const std::string& defaultSuffix,
                                              const std::string& folder) {
    // SaveFileName has to run first: it adds the entry that back() then extends. Title "Save",
    // filter "Text (*.txt)", suffix "txt" and folder "/tmp" end up as the single entry "Save|Text
    // (*.txt)|txt|/tmp".
    std::string name = SaveFileName(title, filter, defaultSuffix);
    saveDialogs.back() += "|" + folder;
    return name;
}

std::string TRecordingDialogs::OpenFileName(const std::string& title, const std::string& filter,
                                            const std::string& folder) {
    openDialogs.push_back(title + "|" + filter + "|" + folder);
    return TakeFirst(openNames);
}

std::string TRecordingDialogs::FolderName(const std::string& title, const std::string& folder) {
    folderDialogs.push_back(title + "|" + folder);
    if (folderNames.empty())
        return {};
    std::string name = folderNames.front();
    folderNames.pop_front();
    return name;
}

// The initializer reads the current implementation before the body replaces it. Guards must end in
// reverse order of creation, as nested scopes do, or an older one would be put back too early.
TDialogsGuard::TDialogsGuard(TDialogs& dialogs) : previous_(&Dialogs()) {
    SetDialogs(&dialogs);
}

TDialogsGuard::~TDialogsGuard() {
    // Null is stored instead of the fallback's address, which returns current to its state before
    // any installation.
    SetDialogs(previous_ == &qtDialogs ? nullptr : previous_);
}
