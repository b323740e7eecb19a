#pragma once
// FelixCad drawings of a register: the program the desktop opens them with, and printing them
// through that program. The program runs with an argument list (never through a shell): "-i"
// (start without a window) and "-p" followed by the drawing's path prints that drawing.

#include <functional>
#include <string>
#include <vector>

// The program the desktop opens files of the extension (".flx") with: the file's MIME type, the
// first desktop entry the MIME association lists name for it (user before system), and the
// program of that entry's Exec line. Empty when there is none.
std::string FindDesktopProgram(const std::string& extension);
// The program of the first desktop entry the MIME associations name for a type (the user's
// "mimeapps.list" first, then the system's lists and caches); empty when there is none.
std::string DesktopProgramFor(const std::string& mimeType);

// Prints the named drawings in turn under the progress window ("Printing FelixCad Drawing
// ..."); pathOf gives a drawing's file, a file that does not exist is skipped. No program, or
// one that cannot be started, gives "Failed to open FelixCad DDE link"; a print run that fails
// gives "Failed to setup FelixCad print job" and ends the printing. False on failure.
bool PrintFelixDrawings(const std::string& program, const std::vector<std::string>& names,
                        const std::function<std::string(const std::string&)>& pathOf);
