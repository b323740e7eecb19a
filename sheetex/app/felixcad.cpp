/*
 * Finds the program the desktop associates with a file type and runs it once for each drawing to
 * print. An extension becomes a MIME type, the association files give desktop entry ids for that
 * type, and the first id whose Exec line leads to a runnable program wins. Lookup failures come
 * back as empty values, so the search moves on and an empty program name reaches
 * PrintFelixDrawings, which reports it to the user.
 */
#include "felixcad.h"

#include "dialogs.h"
#include "messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

namespace {

// An unset and an empty variable both take the fallback. The value is a colon-separated list, so
// "/usr/local/share:/usr/share" gives two folders, in order of precedence.
QStringList EnvironmentFolders(const char* name, const QString& fallback) {
    QString value = qEnvironmentVariable(name);
    if (value.isEmpty())
        value = fallback;
    return value.split(':', Qt::SkipEmptyParts);
}

// The user's and the system's configuration and data folders of the desktop.
QStringList AssociationFiles() {
    const QString home = QDir::homePath();
    QStringList files;
    // The order of this list decides which program wins: configuration folders come before data
    // folders, and within each the user's before the system's. Files that do not exist are
    // harmless, as EntriesFor returns an empty list for them.
    for (const QString& folder : EnvironmentFolders("XDG_CONFIG_HOME", home + "/.config") +
                                     EnvironmentFolders("XDG_CONFIG_DIRS", "/etc/xdg"))
        files << folder + "/mimeapps.list";
    for (const QString& folder :
         EnvironmentFolders("XDG_DATA_HOME", home + "/.local/share") +
             EnvironmentFolders("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
        files << folder + "/applications/mimeapps.list" << folder + "/applications/defaults.list"
              << folder + "/applications/mimeinfo.cache";
    return files;
}

QStringList ApplicationFolders() {
    QStringList folders;
    for (const QString& folder :
         EnvironmentFolders("XDG_DATA_HOME", QDir::homePath() + "/.local/share") +
             EnvironmentFolders("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
        folders << folder + "/applications";
    return folders;
}

// The desktop entries an association file lists for the type, in its own order.
QStringList EntriesFor(const QString& file, const QString& type) {
    QStringList entries;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return entries;
    QTextStream text(&in);
    QString section;
    while (!text.atEnd()) {
        const QString line = text.readLine().trimmed();
        if (line.startsWith('[')) {
            section = line;
            continue;
        }
        // Sections other than the removed associations are treated alike. The "=" is part of the
        // match so that "image/svg" does not pick up a line for "image/svg+xml".
        if (section == "[Removed Associations]" || !line.startsWith(type + "="))
            continue;
        // A line "image/png=a.desktop;b.desktop;" gives two entries; the empty part after the last
        // semicolon is skipped.
        for (const QString& entry : line.mid(type.size() + 1).split(';', Qt::SkipEmptyParts))
            entries << entry.trimmed();
    }
    return entries;
}

// The program of a desktop entry's Exec line, found on the path when it has no folder.
QString EntryProgram(const QString& id) {
    for (const QString& folder : ApplicationFolders()) {
        QFile in(folder + "/" + id);
        if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QTextStream text(&in);
        // True only inside the "[Desktop Entry]" group, so Exec lines of other groups, such as
        // extra actions, are passed over.
        bool entry = false;
        while (!text.atEnd()) {
            const QString line = text.readLine().trimmed();
            if (line.startsWith('['))
                entry = line == "[Desktop Entry]";
            else if (entry && line.startsWith("Exec=")) {
                // Splitting as a command line keeps a quoted program path with spaces in one
                // piece. Only the first word is used; the entry's own arguments and placeholders
                // are dropped.
                const QStringList words = QProcess::splitCommand(line.mid(5));
                // The first Exec line found settles the id: if it gives no runnable program the
                // result is empty, and later folders are not tried. A file without an Exec line
                // does let the search continue.
                if (words.isEmpty())
                    return {};
                const QString program = words.front();
                if (QFileInfo(program).isAbsolute())
                    return QFileInfo(program).isExecutable() ? program : QString();
                return QStandardPaths::findExecutable(program);
            }
        }
    }
    return {};
}

} // namespace

std::string FindDesktopProgram(const std::string& extension) {
    // MatchExtension judges by the name alone, so no file "tmp.flx" has to exist.
    const QString type = QMimeDatabase()
                             .mimeTypeForFile("tmp" + QString::fromStdString(extension),
                                              QMimeDatabase::MatchExtension)
                             .name();
    // A type the desktop does not know is no association.
    if (type.isEmpty() || type == "application/octet-stream")
        return {};
    return DesktopProgramFor(type.toStdString());
}

std::string DesktopProgramFor(const std::string& mimeType) {
    const QString type = QString::fromStdString(mimeType);
    // An entry whose program is not installed yields an empty string and the next one is tried, so
    // a stale association does not hide a usable one.
    for (const QString& file : AssociationFiles())
        for (const QString& id : EntriesFor(file, type)) {
            const QString program = EntryProgram(id);
            if (!program.isEmpty())
                return program.toStdString();
        }
    return {};
}

// An empty list of names succeeds. Drawings are printed one after another, and the first failed
// run ends the loop.
bool PrintFelixDrawings(const std::string& program, const std::vector<std::string>& names,
                        const std::function<std::string(const std::string&)>& pathOf) {
    if (program.empty()) {
        Dialogs().Message("Failed to open FelixCad DDE link", "");
        return false;
    }
    TMessages& progress = Messages();
    progress.ProgressCaption("Printing FelixCad Drawing ...");
    progress.ProgressRange(0, static_cast<long long>(names.size()));
    progress.ProgressPosition(0);
    progress.ProgressShow();
    bool ok = true;
    long long done = 0;
    for (const std::string& name : names) {
        progress.ProgressText("Reading \"" + name + ".flx\"");
        // Counted before the file check, so skipped drawings also advance the bar and it can reach
        // the full range.
        progress.ProgressPosition(++done);
        const std::string path = pathOf(name);
        // A missing drawing is passed over without a message and does not make the result false.
        if (path.empty() || !QFileInfo(QString::fromStdString(path)).isFile())
            continue;
        QProcess run;
        run.start(QString::fromStdString(program), {"-i", "-p", QString::fromStdString(path)});
        // Waits at most 10 seconds for the program to start, which is separate from the time the
        // printing takes.
        if (!run.waitForStarted(10000)) {
            Dialogs().Message("Failed to open FelixCad DDE link", "");
            ok = false;
            break;
        }
        // The print run may take a while; the windows keep painting meanwhile.
        while (run.state() != QProcess::NotRunning) {
            // Waiting in slices of 100 ms lets the event loop run between them; a single long wait
            // would freeze the windows.
            run.waitForFinished(100);
            QCoreApplication::processEvents();
        }
        // A crash and a non-zero exit code both count as a failed print job.
        if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
            Dialogs().Message("Failed to setup FelixCad print job", "");
            ok = false;
            break;
        }
    }
    // Reached after success and after either break, so the progress window does not stay open.
    progress.ProgressHide();
    return ok;
}
