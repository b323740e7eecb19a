#pragma once
// The rules of the program that depend on nothing but texts: the language of the built-in
// resources, the help file's path, the drawings folder kept relative to the model's folder, and
// the machine-wide settings file.

#include <QString>
#include <functional>

class QSettings;

// The organisation and application of the user's settings.
inline constexpr const char* kOrganisation = "Quarrik15";
inline constexpr const char* kApplication = "Modrover";

// The read-only machine-wide settings: $MODROVER_MACHINE_SETTINGS when set, else
// "Quarrik15/Machine.conf" in the system configuration folders (/etc/xdg first). The file may be
// missing; the caller owns the result.
QSettings* KelOpenMachineSettings();

// The language code: "Eng" unless the machine settings' "Language/LANGUAGE_DLL" is a text of 1 to
// 9 characters.
QString KelLanguageCode(const QSettings* machine);
// The resource set of the code: the code's own when built in (only "Eng" is), else "Eng".
QString KelResourceLanguage(const QString& code);

// The help file: $QUARDOC + "/Modrover.chm" when QUARDOC is set and not empty, else
// programFolder + "/modrover.chm"; with a language code given, the file of that language
// (code + "_modrover.chm" in the same folder) when it exists.
QString KelHelpPath(const QString& quardoc, const QString& programFolder, const QString& language,
                    const std::function<bool(const QString&)>& exists);

// The drawings folder as an absolute path: one that is absolute already (a leading "/", a drive
// letter or a "\\" share), else resolved against the model's folder with its leading "..\" (or
// "../") steps.
QString KelAbsoluteFolder(const QString& modelFolder, const QString& folder);
// The chosen folder as it is stored: relative to the model's folder ("..\" steps, then the rest)
// when both lie on the same root, else absolute. Names are compared without regard to case.
QString KelRelativeFolder(const QString& modelFolder, const QString& chosen);
