#pragma once
// The one seam through which the program asks the user and hands files to the desktop. The
// program shows modal boxes; tests install a recording seam that answers from a script.

#include <deque>
#include <string>
#include <vector>

enum class TAnswer { Ok, Yes, No, Cancel, All };
enum class TButtons { Ok, YesNo, YesNoCancel, YesNoAll };

class TDialogs {
public:
    virtual ~TDialogs() = default;
    // A plain modal message box (empty caption: the application title).
    virtual void Message(const std::string& text, const std::string& caption) = 0;
    // A modal question.
    virtual TAnswer Ask(const std::string& text, const std::string& caption, TButtons buttons) = 0;
    // Opens a file with the desktop's handler for its type; false when none took it.
    virtual bool OpenWithDesktop(const std::string& path) = 0;
    // A modal save dialog with an overwrite prompt; the filter is Qt's form ("Text (*.txt)"),
    // a name without an extension takes the default one. Empty when cancelled.
    virtual std::string SaveFileName(const std::string& title, const std::string& filter,
                                     const std::string& defaultSuffix) = 0;
    // The save dialog starting in a folder (empty: where the dialog likes).
    virtual std::string SaveFileNameIn(const std::string& title, const std::string& filter,
                                       const std::string& defaultSuffix, const std::string& folder);
    // A modal open dialog for one existing file, starting in a folder. Empty when cancelled.
    virtual std::string OpenFileName(const std::string& title, const std::string& filter,
                                     const std::string& folder);
    // A modal folder chooser that may create folders, starting in a folder. Empty when
    // cancelled.
    virtual std::string FolderName(const std::string& title, const std::string& folder);
};

// The process-wide seam; the program installs Qt boxes at start-up.
TDialogs& Dialogs();
void SetDialogs(TDialogs* dialogs);

// Qt message boxes and QDesktopServices.
class TQtDialogs : public TDialogs {
public:
    void Message(const std::string& text, const std::string& caption) override;
    TAnswer Ask(const std::string& text, const std::string& caption, TButtons buttons) override;
    bool OpenWithDesktop(const std::string& path) override;
    std::string SaveFileName(const std::string& title, const std::string& filter,
                             const std::string& defaultSuffix) override;
    std::string SaveFileNameIn(const std::string& title, const std::string& filter,
                               const std::string& defaultSuffix,
                               const std::string& folder) override;
    std::string OpenFileName(const std::string& title, const std::string& filter,
                             const std::string& folder) override;
    std::string FolderName(const std::string& title, const std::string& folder) override;
};

// Records every box ("caption: text", or the text alone) and answers questions from a queue
// (default answer when the queue is empty).
class TRecordingDialogs : public TDialogs {
public:
    void Message(const std::string& text, const std::string& caption) override;
    TAnswer Ask(const std::string& text, const std::string& caption, TButtons buttons) override;
    bool OpenWithDesktop(const std::string& path) override;
    // Records "title|filter|suffix" and answers the next of saveNames (empty when none is left).
    std::string SaveFileName(const std::string& title, const std::string& filter,
                             const std::string& defaultSuffix) override;

    std::vector<std::string> messages;
    std::vector<std::string> questions;
    std::vector<std::string> opened;
    std::deque<TAnswer> answers;
    std::vector<std::string> saveDialogs;
    std::deque<std::string> saveNames;
    // Records "title|filter|suffix|folder" and answers as SaveFileName.
    std::string SaveFileNameIn(const std::string& title, const std::string& filter,
                               const std::string& defaultSuffix,
                               const std::string& folder) override;
    // Open and folder dialogs: "title|filter|folder" and "title|folder", answered from their
    // queues (empty when none is left).
    std::string OpenFileName(const std::string& title, const std::string& filter,
                             const std::string& folder) override;
    std::string FolderName(const std::string& title, const std::string& folder) override;
    std::vector<std::string> openDialogs;
    std::deque<std::string> openNames;
    std::vector<std::string> folderDialogs;
    std::deque<std::string> folderNames;
    TAnswer defaultAnswer = TAnswer::No;
    bool desktopHandlerExists = false;
};

class TDialogsGuard {
public:
    explicit TDialogsGuard(TDialogs& dialogs);
    ~TDialogsGuard();
    TDialogsGuard(const TDialogsGuard&) = delete;
    TDialogsGuard& operator=(const TDialogsGuard&) = delete;

private:
    TDialogs* previous_;
};
