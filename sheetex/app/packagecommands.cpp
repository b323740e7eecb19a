/*
 * Carries out the package commands on two states kept in step: the main window's path, mode,
 * modified flag and options, and the session's engine, locks and register links. Opening or
 * creating a package works on the engine first, then copies the outcome to the window and calls
 * those register links that are set. Mode 0 goes with no package, 1 with a newly created one, 2
 * with a single opened archive and 3 with a pair of archives. Pending changes are held in two
 * flags, one in the window and one in the engine, which PackageChanged joins.
 */
#include "packagecommands.h"

#include "dialogs.h"
#include "drawdat.h"
#include "mailform.h"
#include "mainform.h"
#include "modelpar.h"
#include "waitcursor.h"
#include "ziptool.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <ctime>

namespace {

std::string Quote(const std::string& text) {
    return "\"" + text + "\"";
}

std::string FileNameOf(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).fileName().toStdString();
}

std::string FolderOf(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).absolutePath().toStdString();
}

// Lets the opened package's header act on the viewing switches. The current options go in as a
// copy, and only the two viewing switches and their locks are taken back from it, so a header
// cannot alter the user's creation or extraction settings.
void ApplyHeader(TMainForm& main) {
    TPackageSession& session = main.Package();
    TPackageOptions options = PackageOptions(main);
    ApplyPackageHeader(session.Engine().Header(), options);
    main.Options.hideMissing = options.hideMissing;
    main.Options.packagedXRefsView = options.packagedXRefsView;
    session.hideMissingLocked = options.hideMissingLocked;
    session.packagedXRefsViewLocked = options.packagedXRefsViewLocked;
}

} // namespace

TPackageSession::TPackageSession() : engine_(std::make_unique<TZipTool>()) {}

// Defined here, where ziptool.h makes TZipTool complete; a unique_ptr cannot delete a type that is
// only declared, as it is in the header.
TPackageSession::~TPackageSession() = default;

TPackageOptions PackageOptions(const TMainForm& main) {
    const TSheetexOptions& o = main.Options;
    TPackageOptions p;
    p.createPackagesIn = o.createPackagesIn;
    p.extractPackagesTo = o.extractPackagesTo;
    p.hideNotIncluded = o.hideNotIncluded;
    p.includeCamData = o.includeCamData;
    p.packagedXRefsCreate = o.packagedXRefsCreate;
    p.hideMissing = o.hideMissing;
    p.packagedXRefsView = o.packagedXRefsView;
    p.overwriteOnExtract = o.overwriteOnExtract;
    p.deleteCancelledOnExtract = o.deleteCancelledOnExtract;
    p.hideMissingLocked = main.Package().hideMissingLocked;
    p.packagedXRefsViewLocked = main.Package().packagedXRefsViewLocked;
    return p;
}

void SetZipMode(TMainForm& main, int mode) {
    main.ZipMode = mode;
    main.Package().Engine().Mode = mode;
    if (main.Package().Register.setZipMode)
        main.Package().Register.setZipMode(mode);
}

// Either flag is enough, but without a package path the answer is false, so a leftover flag raises
// no save question.
bool PackageChanged(const TMainForm& main) {
    return !main.PackagePath.empty() && (main.PackageModified || main.Package().Engine().Modified);
}

// The engine decides whether the file counts as a change: PackageModified is raised only when the
// engine's own flag is up, and it is not lowered here.
void MarkPackageFile(TMainForm& main, const std::string& path) {
    TZipTool& engine = main.Package().Engine();
    engine.UpdatePackageFile(path);
    if (engine.Modified)
        main.PackageModified = true;
    main.UpdateMenuItems();
}

// Leaves PackagePath, PackageModified and the open windows alone, so callers must see to those
// themselves; CreatePackage, for one, clears the path and the flag just before the call.
void ReleasePackage(TMainForm& main) {
    TPackageSession& session = main.Package();
    session.Engine().Close();
    session.hideMissingLocked = false;
    session.packagedXRefsViewLocked = false;
    main.PackageTempFolder.clear();
    SetZipMode(main, 0);
}

bool OpenPackage(TMainForm& main, const std::string& file) {
    TPackageSession& session = main.Package();
    TZipTool& engine = session.Engine();
    const std::string full =
        QFileInfo(QString::fromStdString(file)).absoluteFilePath().toStdString();
    bool opened = false;
    {
        TWaitCursor hourglass;
        // The callback runs inside the engine's open call. The wait cursor is taken off so that
        // the file dialog has a normal pointer, and set again afterwards; the two calls must stay
        // paired to keep Qt's stack of override cursors as deep as before.
        opened = engine.OpenPackageFile(full, [](const std::string& folder, const std::string&) {
            QApplication::restoreOverrideCursor();
            std::string chosen =
                Dialogs().OpenFileName("Locate Original Package", PackageFileFilter, folder);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            return chosen;
        });
    }
    if (!opened) {
        // The engine has let go of every package: so does the window.
        engine.Close();
        main.ZipMode = 0;
        Dialogs().Message("Cannot open package " + Quote(file), "");
        return false;
    }
    main.CloseAllWindows();
    // The engine's mode after opening is kept here and spread by SetZipMode only once the title,
    // the temporary folder and the header's switches are in place.
    const int mode = engine.Mode;
    // A pair is titled with bare file names, as in "a.kdz + b.kdz"; a single package is set with
    // its full path.
    if (mode == 3)
        main.SetPackage(FileNameOf(engine.ArchiveA().Path()) + " + " +
                        FileNameOf(engine.ArchiveB().Path()));
    else if (mode == 2)
        main.SetPackage(full);
    std::string temp = engine.TempFolder();
    // One trailing slash is cut, so "/tmp/pkg/" is stored as "/tmp/pkg". The empty test must come
    // first because back() on an empty string is undefined.
    if (!temp.empty() && temp.back() == '/')
        temp.pop_back();
    main.PackageTempFolder = temp;
    session.dialogFolder = FolderOf(full);
    ApplyHeader(main);
    if (session.Register.hide)
        session.Register.hide();
    SetZipMode(main, mode);
    if (session.Register.setFolder)
        session.Register.setFolder(engine.RootFolder(), engine.Version());
    LoadModelPar(engine.RootFolder());
    main.UpdateMenuItems();
    return true;
}

// The previous package is let go before the new one is tried, so a failure leaves the window
// without a package. An empty ModelPath counts as a failure too, without the engine being called.
bool CreatePackage(TMainForm& main, const std::string& file) {
    TPackageSession& session = main.Package();
    TZipTool& engine = session.Engine();
    main.PackagePath.clear();
    main.PackageModified = false;
    ReleasePackage(main);
    const std::string model = main.ModelPath;
    bool created = false;
    {
        TWaitCursor hourglass;
        created = !model.empty() && engine.CreatePackageFile(file, model);
    }
    if (!created) {
        Dialogs().Message("Cannot create package " + Quote(file), "");
        return false;
    }
    main.PackagePath = engine.ArchiveA().Path();
    {
        TWaitCursor hourglass;
        engine.PackModel(model);
        // ReleasePackage has already cleared the session's locks, so the options passed here carry
        // none over from an earlier package.
        WritePackageHeader(engine, ModelVersion(model), CreatorName(), PackageOptions(main),
                           std::time(nullptr));
    }
    SetZipMode(main, 1);
    if (session.Register.show)
        session.Register.show();
    main.UpdateMenuItems();
    return true;
}

void SavePackage(TMainForm& main) {
    // When the first save answers NeedsReviewCopy, SaveChangesCommand asks for a name and starts
    // the copy, and the save is then run again.
    TZipTool& engine = main.Package().Engine();
    if (engine.SavePackage() == TSaveResult::NeedsReviewCopy && SaveChangesCommand(main))
        engine.SavePackage();
    engine.Modified = false;
    main.PackageModified = false;
    main.UpdateMenuItems();
}

bool AskSavePackage(TMainForm& main) {
    if (main.ZipMode == 3 || !PackageChanged(main))
        return true;
    switch (Dialogs().Ask("Save Changes to Package ?", "", TButtons::YesNoCancel)) {
    case TAnswer::Cancel:
        return false;
    case TAnswer::Yes:
        SavePackage(main);
        return true;
    // No lands here: the caller may go on, with the changes left unsaved.
    default:
        return true;
    }
}

// For the model "/m/a", the setting "%MODEL%/out" gives "/m/a/out" and an empty setting gives
// "/m/a/kdz".
std::string CreatePackageFolder(const std::string& setting, const std::string& modelPath) {
    if (setting.empty())
        return modelPath + "/kdz";
    std::string folder = setting;
    const std::size_t at = folder.find("%MODEL%");
    // 7 is the length of "%MODEL%", which may stand anywhere in the setting.
    if (at != std::string::npos)
        folder.replace(at, 7, modelPath);
    return folder;
}

void CreatePackageCommand(TMainForm& main) {
    if (main.ModelPath.empty())
        return;
    std::string folder = CreatePackageFolder(main.Options.createPackagesIn, main.ModelPath);
    // mkdir makes one level only and also fails when the folder exists, so its result says little.
    // The isDir test after it decides, and the model folder is used when there is still no such
    // folder.
    QDir().mkdir(QString::fromStdString(folder));
    if (!QFileInfo(QString::fromStdString(folder)).isDir())
        folder = main.ModelPath;
    const std::string file = Dialogs().SaveFileNameIn("Create Package from Quarrik Model " +
                                                          Quote(FileNameOf(main.ModelPath)),
                                                      PackageFileFilter, "kdz", folder);
    if (!file.empty())
        CreatePackage(main, file);
}

void AddToPackageCommand(TMainForm& main) {
    if (main.PackagePath.empty() || main.ModelPath.empty())
        return;
    const std::string file =
        Dialogs().OpenFileName("Add File to Package", "All Files (*)", main.ModelPath);
    if (file.empty())
        return;
    TWaitCursor hourglass;
    main.Package().Engine().AddFileToPackage(file, main.ModelPath);
}

void ExtractPackageCommand(TMainForm& main) {
    if (main.PackagePath.empty())
        return;
    // The configured folder is only where the dialog starts; the files go to the folder chosen
    // there.
    const std::string start = main.Options.extractPackagesTo;
    if (!start.empty())
        QDir().mkdir(QString::fromStdString(start));
    const std::string folder = Dialogs().FolderName("Extract Package", start);
    if (folder.empty())
        return;
    bool extracted = false;
    {
        TWaitCursor hourglass;
        extracted = main.Package().Engine().ExtractPackage(
            folder, main.Options.overwriteOnExtract, main.Options.deleteCancelledOnExtract,
            [](const std::string& target) {
                QApplication::restoreOverrideCursor();
                const TAnswer answer = Dialogs().Ask("File exists - Replace ? " + Quote(target), "",
                                                     TButtons::YesNoAll);
                QApplication::setOverrideCursor(Qt::WaitCursor);
                if (answer == TAnswer::Yes)
                    return TReplaceAnswer::Yes;
                // Anything but Yes or All is passed on as No, so a replacement is requested only
                // by a clear answer.
                return answer == TAnswer::All ? TReplaceAnswer::All : TReplaceAnswer::No;
            });
    }
    Dialogs().Message(extracted ? "Package extracted successfully!" : "Cannot extract package !",
                      "");
}

bool SaveChangesCommand(TMainForm& main) {
    TPackageSession& session = main.Package();
    TZipTool& engine = session.Engine();
    if (main.PackagePath.empty())
        return false;
    if (main.ZipMode == 3) {
        Dialogs().Message("Package is being reviewed - cannot save changes!", "");
        return false;
    }
    const std::string file = Dialogs().SaveFileNameIn("Save Changes to Package", PackageFileFilter,
                                                      "kdz", session.dialogFolder);
    if (file.empty())
        return false;
    bool started = false;
    {
        TWaitCursor hourglass;
        started = engine.SaveChangesAs(file);
        // The annotation files changed so far belong in the new review copy too: without them
        // "Saving changes to package" would be said of changes left behind.
        if (started && engine.SavePackage() == TSaveResult::Saved)
            main.PackageModified = false;
    }
    main.UpdateMenuItems();
    // True means that the review copy was started; it does not tell whether the save after it went
    // through.
    return started;
}

// The order matters: the question comes first because Cancel must leave everything open, and the
// engine is released only after the register and the drawing windows have been told to close.
void ClosePackageCommand(TMainForm& main) {
    if (!AskSavePackage(main))
        return;
    if (main.Package().Register.close)
        main.Package().Register.close();
    main.SetPackage("");
    main.CloseAllWindows();
    ReleasePackage(main);
    main.UpdateMenuItems();
}

void SendMailCommand(TMainForm& main) {
    ShowMailForm(main, MailAttachments(main));
}
