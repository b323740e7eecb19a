/*
 * Builds the path of the help file from the program's folder, an optional QUARDOC folder and the
 * system locale. CurrentHelpPlaces gathers these, LocateHelpFile goes from the most specific file
 * name to the plainest, and FindHelpFile looks for each name in at most two folders.
 */
#include "helpfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace {

// The file in folder whose name matches without regard to case, or folder/name.
QString MatchInFolder(const QString& folder, const QString& name) {
    QDir dir(folder);
    const QString exact = dir.absoluteFilePath(name);
    // The exact name is tried first; the folder is listed only when that fails, which matters on
    // file systems that distinguish case. With no match the exact path is returned, so callers
    // must check that it exists.
    if (QFileInfo::exists(exact))
        return QDir::cleanPath(exact);
    const auto entries = dir.entryList(QDir::Files);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return QDir::cleanPath(dir.absoluteFilePath(entry));
    return QDir::cleanPath(exact);
}

} // namespace

bool FindHelpFile(std::string& name, const THelpPlaces& places) {
    const QString file = QString::fromStdString(name);
    QString candidate = MatchInFolder(QString::fromStdString(places.programFolder), file);
    if (!QFileInfo::exists(candidate)) {
        // QUARDOC replaces the relative folder and is not tried in addition to it. Without it, a
        // program in /opt/app/bin looks in /opt/quardoc.
        if (places.quardoc)
            candidate = MatchInFolder(QString::fromStdString(*places.quardoc), file);
        else
            candidate = MatchInFolder(QDir(QString::fromStdString(places.programFolder))
                                          .absoluteFilePath("../../quardoc"),
                                      file);
    }
    name = candidate.toStdString();
    return QFileInfo::exists(candidate);
}

std::string LocateHelpFile(const THelpPlaces& places, bool* found) {
    // For "ENU" the names are "ENUsheetex.chm", "ENsheetex.chm" and "sheetex.chm".
    const std::string names[] = {places.language + "sheetex.chm",
                                 places.language.substr(0, 2) + "sheetex.chm", "sheetex.chm"};
    std::string path;
    bool ok = false;
    for (const std::string& name : names) {
        // The name is copied afresh each time because FindHelpFile overwrites its argument with a
        // full path.
        path = name;
        if ((ok = FindHelpFile(path, places)))
            break;
    }
    if (found)
        *found = ok;
    return path;
}

THelpPlaces CurrentHelpPlaces() {
    THelpPlaces places;
    places.programFolder = QCoreApplication::applicationDirPath().toStdString();
    if (qEnvironmentVariableIsSet("QUARDOC"))
        places.quardoc = qEnvironmentVariable("QUARDOC").toStdString();
    // The Windows abbreviation is the two-letter language and one letter for the region
    // ("ENU" for English (United States), "ENG" for English (United Kingdom)).
    const QLocale locale = QLocale::system();
    const QString name = locale.name(); // "en_US"
    QString abbreviation = name.left(2).toUpper();
    // The fourth character of the locale name is the region's first letter, so "en_GB" gives
    // "ENG". A name without a region, such as "de", gets an underscore and becomes "DE_".
    abbreviation += name.size() > 3 ? name.mid(3, 1).toUpper() : QString("_");
    places.language = abbreviation.toStdString();
    return places;
}
