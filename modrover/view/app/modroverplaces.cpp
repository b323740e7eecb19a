/*
 * Finds the machine-wide settings file and works out the language code, the help file and the form
 * in which a drawings folder is stored. The folder functions compare and cut texts without looking
 * at the disk, and accept both kinds of separator. KelRelativeFolder writes a folder as steps
 * upwards and a rest, and KelAbsoluteFolder takes those steps from the model's folder again.
 */
#include "modroverplaces.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

QSettings* KelOpenMachineSettings() {
    // A path given here is not tested; QSettings treats a missing file as one without entries.
    QString path = qEnvironmentVariable("MODROVER_MACHINE_SETTINGS");
    if (path.isEmpty()) {
        const QStringList dirs =
            QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
        QStringList candidates{QStringLiteral("/etc/xdg")};
        for (const QString& dir :
             qEnvironmentVariable("XDG_CONFIG_DIRS").split(':', Qt::SkipEmptyParts))
            candidates.append(dir);
        // The first file found is used alone, without merging in the later ones.
        for (const QString& dir : candidates) {
            const QString file = dir + QStringLiteral("/Quarrik15/Machine.conf");
            if (QFile::exists(file)) {
                path = file;
                break;
            }
        }
        Q_UNUSED(dirs);
    }
    if (path.isEmpty())
        return nullptr;
    return new QSettings(path, QSettings::IniFormat);
}

QString KelLanguageCode(const QSettings* machine) {
    if (machine != nullptr) {
        const QVariant v = machine->value(QStringLiteral("Language/LANGUAGE_DLL"));
        // An INI value with unquoted commas is read as a string list, so it fails this test and
        // yields "Eng".
        if (v.typeId() == QMetaType::QString) {
            const QString code = v.toString();
            // It must fit, with its terminating zero, into 10 bytes.
            if (!code.isEmpty() && code.toLocal8Bit().size() + 1 <= 10 && !code.contains(QChar(0)))
                return code;
        }
    }
    return QStringLiteral("Eng");
}

QString KelResourceLanguage(const QString& code) {
    return code == QLatin1String("Eng") ? code : QStringLiteral("Eng");
}

QString KelHelpPath(const QString& quardoc, const QString& programFolder, const QString& language,
                    const std::function<bool(const QString&)>& exists) {
    QString path = !quardoc.isEmpty() ? quardoc + QStringLiteral("/Modrover.chm")
                                      : programFolder + QStringLiteral("/modrover.chm");
    // The two branches spell the name differently, hence the comparison without case. The last
    // match is the file name, even if a folder contains the same text. With "Ger",
    // "/opt/q/Modrover.chm" becomes "/opt/q/Ger_modrover.chm".
    const int at = path.lastIndexOf(QStringLiteral("modrover.chm"), -1, Qt::CaseInsensitive);
    if (!language.isEmpty() && at > 0) {
        const QString local = path.left(at) + language + QStringLiteral("_modrover.chm");
        if (exists(local))
            return local;
    }
    return path;
}

namespace {

bool IsAbsolute(const QString& f) {
    return f.startsWith('/') || (f.size() >= 2 && f[1] == ':') ||
           f.startsWith(QLatin1String("\\\\"));
}

bool IsSeparator(QChar c) {
    return c == '/' || c == '\\';
}

QString WithoutTrailingSeparator(QString s) {
    // Stops at one character so that the root "/" survives.
    while (s.size() > 1 && IsSeparator(s.back()))
        s.chop(1);
    return s;
}

// The folder without its last component.
QString Parent(const QString& folder) {
    int i = folder.size() - 1;
    while (i >= 0 && !IsSeparator(folder[i]))
        --i;
    // "/a/b" gives "/a", "/a" gives "/", and "a" gives an empty text. The root is its own parent.
    if (i <= 0)
        return folder.left(i == 0 ? 1 : 0);
    return folder.left(i);
}

QChar SeparatorOf(const QString& folder) {
    return folder.contains('\\') && !folder.contains('/') ? QChar('\\') : QChar('/');
}

} // namespace

QString KelAbsoluteFolder(const QString& modelFolder, const QString& folder) {
    if (folder.size() >= 2 && IsAbsolute(folder))
        return folder;
    QString d = WithoutTrailingSeparator(modelFolder);
    QString rest = folder;
    // "C:\jobs\m" with "..\dwg" goes up once to "C:\jobs" and gives "C:\jobs\dwg".
    while (rest.startsWith(QLatin1String("..\\")) || rest.startsWith(QLatin1String("../"))) {
        d = Parent(d);
        rest = rest.mid(3);
    }
    if (rest.isEmpty())
        return d;
    return d + SeparatorOf(d) + rest;
}

QString KelRelativeFolder(const QString& modelFolder, const QString& chosen) {
    QString d = WithoutTrailingSeparator(modelFolder);
    const QString result = WithoutTrailingSeparator(chosen);
    // The first character stands for the root: folders on drives C and D share none, so the chosen
    // one stays absolute.
    if (d.isEmpty() || result.isEmpty() || d[0].toLower() != result[0].toLower())
        return result;
    auto isPrefix = [&](const QString& prefix) {
        if (!result.startsWith(prefix, Qt::CaseInsensitive))
            return false;
        // A match must end at a separator, or "/a/b" would pass as a parent of "/a/bc".
        return result.size() == prefix.size() || IsSeparator(result[prefix.size()]) ||
               IsSeparator(prefix.back());
    };
    QString text;
    // From "/a/b" to "/a/c" this takes one step up to "/a", and the rest makes it "..\c". The
    // model's own folder gives an empty text, which KelAbsoluteFolder resolves to that folder
    // again.
    while (!d.isEmpty() && !isPrefix(d)) {
        text += QStringLiteral("..\\");
        const QString up = Parent(d);
        // The root cannot go any higher, so the loop has to end here.
        if (up == d)
            break;
        d = up;
    }
    if (d.size() < result.size()) {
        int from = d.size();
        if (IsSeparator(result[from]))
            ++from;
        text += result.mid(from);
    }
    return text;
}
