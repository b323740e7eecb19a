/*
 * Builds the register window, one tab per drawing category plus tabs for reports and other files,
 * and keeps each tab's list in step with the model folder or the open package. Control runs
 * through PageControlChange: it makes the active tab's list current, reads its rows into a fresh
 * page object, hands that to the list model, sorts it and refreshes caption and buttons. The
 * user's actions then work on that current list and do nothing while it is null. The mode, stored
 * in the main window, decides whether rows come from disk or package and what the two left buttons
 * do. A tab's index is also its index in pageList_, so both must be filled in the same order.
 */
#include "drawreg.h"

#include "commandline.h"
#include "dialogs.h"
#include "drawlistview.h"
#include "felixcad.h"
#include "mainform.h"
#include "messages.h"
#include "modelpar.h"
#include "printing.h"
#include "printkdw.h"
#include "qtprinttarget.h"
#include "statusforms.h"
#include "waitcursor.h"
#include "winpath.h"
#include "ziptool.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

// Being static, the choice outlives a page change: LoadPage sorts whatever page is loaded next by
// the same column.
int TDrawRegForm::SortColumn = -1;

namespace {

// Three layouts share "Status" as column 1, the column SetZipMode hides in mode 0. The empty last
// header of the member and assembly layouts is a placeholder that LoadDrawingPage overwrites with
// the user attribute's name; the third layout has no such slot.
QStringList DrawingHeaders(const TCategory& category, bool userAttribute) {
    if (category.member) {
        QStringList h{"Mark", "Status", "Section Size", "Length", "Quantity",
                      "Form", "Rev",    "Date",         "Issued"};
        if (userAttribute)
            h << "";
        return h;
    }
    if (category.assembly)
        return {"Mark", "Status", "Description", "Quantity", "Form", "Rev", "Date", "Issued", ""};
    return {"Drawing", "Status", "Description", "Form", "Rev", "Date", "Issued", "Scale"};
}

// The texts after the folder of the model's parent, for the extracted package's other files.
bool IsPackageFile(const std::string& lowerEntry) {
    // These are substring tests, so the entry must already be lower-cased. "job/kdw/gas/a1.kdw"
    // contains "/kdw/" and is left off the Miscellaneous page, while "job/plan.pdf" matches none
    // and is listed.
    for (const char* part : {"/header.txt", "/comments.txt", "/version.txt", "/dwgs/", "/kdw/",
                             "/cam/", "/rep/", "/mod/memsticks.fe", "/par/model.par"})
        if (lowerEntry.find(part) != std::string::npos)
            return true;
    return false;
}

// Falls back to the path as given when FindFile has no match, so callers still pass a full path on
// and the open call deals with the missing file.
std::string Existing(const std::string& path) {
    auto found = FindFile(path);
    return found ? *found : path;
}

} // namespace

TDrawRegForm::TDrawRegForm(TMainForm* main) : QDialog(main, Qt::Window), main_(main) {
    setWindowTitle("Quarrik Drawing Register");
    setSizeGripEnabled(true);
    pages_ = new QTabWidget(this);
    for (const TCategory& category : Categories()) {
        // The loop ends at "nfab" so that the StdFit, Reports and Miscellaneous tabs come before
        // the three "n" pages, which are added by key below.
        if (std::string(category.key) == "nfab")
            break;
        AddPage(category.tab, category.key, &category, category.label,
                DrawingHeaders(category, true));
    }
    // With a null category this page has no register to read and takes no statuses; it borrows the
    // "fab" headers without the user attribute column.
    AddPage("StdFit", "std", nullptr, "Standard Fittings",
            DrawingHeaders(*FindCategory("fab"), false));
    AddPage("Reports", "rep", nullptr, "Material Lists", {"Name", "Description"});
    AddPage("Miscellaneous", "misc", nullptr, "Miscellaneous Files", {"FileName"});
    for (const char* key : {"nfab", "nshf", "nfit"}) {
        const TCategory* category = FindCategory(key);
        AddPage(category->tab, key, category, category->label, DrawingHeaders(*category, true));
    }
    // Hidden tabs keep their index, so pageList_ and the tab widget stay aligned. showEvent brings
    // "misc" back for package modes.
    for (std::size_t i = 0; i < pageList_.size(); ++i)
        if (pageList_[i].key == "nshf" || pageList_[i].key == "nfit" || pageList_[i].key == "misc")
            pages_->setTabVisible(int(i), false);
    // Connected only after the tabs exist: adding the first tab already changes the current index,
    // and PageControlChange would then reach buttons that have not been created.
    connect(pages_, &QTabWidget::currentChanged, this, [this] { PageControlChange(); });

    leftButton_ = new QPushButton("Open", this);
    rightButton_ = new QPushButton("Print", this);
    auto* close = new QPushButton("Close", this);
    auto* help = new QPushButton("Help", this);
    // Push buttons in a QDialog are auto-default, so Enter pressed in a list would otherwise
    // trigger one of them.
    leftButton_->setAutoDefault(false);
    rightButton_->setAutoDefault(false);
    close->setAutoDefault(false);
    help->setAutoDefault(false);
    // The mode is tested at the click, not when connecting, because SetZipMode relabels the same
    // two buttons while the window lives.
    connect(leftButton_, &QPushButton::clicked, this, [this] {
        if (ZipMode() == 1)
            ButtonAddClick();
        else
            ButtonOpenClick();
    });
    connect(rightButton_, &QPushButton::clicked, this, [this] {
        if (ZipMode() == 1)
            ButtonRemoveClick();
        else
            ButtonPrintClick();
    });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(help, &QPushButton::clicked, this, [this] { main_->ShowHelp(104); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {leftButton_, rightButton_, close, help})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_, 1);
    layout->addLayout(buttons);

    listMenu_ = new QMenu(this);
    listMenu_->addAction("&Status ...", this, &TDrawRegForm::EditSelectionStatus);

    PrintDialog = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };
    FindFelixCad = [] { return FindDesktopProgram(".flx"); };

    resize(900, 500);
    // Needs the pages and both buttons, so it comes after them. It also writes 0 to the main
    // window's mode: creating the register always starts in model mode.
    SetZipMode(0);
    UpdateButtons();
}

TDrawRegForm::~TDrawRegForm() = default;

// Creates the tab and its list, wires the signals, then appends to the tab widget and pageList_
// together, which keeps their indexes equal.
void TDrawRegForm::AddPage(const char* tab, const std::string& key, const TCategory* category,
                           const QString& label, const QStringList& headers) {
    TPage page;
    page.key = key;
    page.category = category;
    page.label = label;
    page.widget = new QWidget(pages_);
    page.caption = new QLabel(label, page.widget);
    page.list = new TDrawListView(key, page.widget);
    page.list->Model()->SetHeaders(headers);
    auto* layout = new QVBoxLayout(page.widget);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(page.caption);
    layout->addWidget(page.list, 1);
    // The handlers capture the list pointer and look the page up with PageOf. A pointer to the
    // TPage would not do: page is a local copy, and the elements of pageList_ move when the vector
    // grows.
    TDrawListView* list = page.list;
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, list] {
        if (const TPage* p = PageOf(list))
            UpdateLabel(*p);
        UpdateButtons();
    });
    connect(list->header(), &QHeaderView::sectionClicked, this,
            [this, list](int section) { HeaderClicked(list, section); });
    connect(list, &QAbstractItemView::doubleClicked, this, [this, list] { DoubleClicked(list); });
    // Key presses go to the focused list first, so the filter is what lets F2 and F5 work while a
    // list has the focus.
    list->installEventFilter(this);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this,
            [this, list](const QPoint& p) { ListMenuRequested(list, p); });
    pages_->addTab(page.widget, tab);
    pageList_.push_back(page);
}

TDrawListView* TDrawRegForm::List(const std::string& key) const {
    for (const TPage& page : pageList_)
        if (page.key == key)
            return page.list;
    return nullptr;
}

const TDrawRegForm::TPage* TDrawRegForm::PageOf(const TDrawListView* list) const {
    for (const TPage& page : pageList_)
        if (page.list == list)
            return &page;
    return nullptr;
}

QString TDrawRegForm::PageLabel() const {
    const int index = pages_->currentIndex();
    return index >= 0 ? pageList_[std::size_t(index)].caption->text() : QString();
}

// ---- modes and folder --------------------------------------------------------------------------

int TDrawRegForm::ZipMode() const {
    return main_->ZipMode;
}

// The mode itself lives in the main window; the package engine gets a copy when there is one. Rows
// are not reloaded here, only the button texts and the state column change, so a caller that needs
// other rows must reload the page.
void TDrawRegForm::SetZipMode(int mode) {
    main_->ZipMode = mode;
    if (tool_)
        tool_->Mode = mode;
    leftButton_->setText(mode == 1 ? "Add" : "Open");
    rightButton_->setText(mode == 1 ? "Remove" : "Print");
    for (const TPage& page : pageList_) {
        page.list->Model()->SetShowStates(mode != 0);
        // Column 1 is the status, which is shown only when a package is involved. Its width is set
        // after it becomes visible.
        page.list->setColumnHidden(1, mode == 0);
        if (mode != 0)
            page.list->setColumnWidth(1, 75);
    }
}

// Splits the folder for its accessors: "/jobs/a12" gives the name "a12" and the parent "/jobs/".
// The folder must come without a trailing slash, since "/jobs/a12/" would give an empty name. An
// empty version becomes "97", and an empty folder means there is nothing to list.
void TDrawRegForm::SetRegisterFolder(const std::string& folder, const std::string& version) {
    folder_ = folder;
    version_ = version.empty() ? "97" : version;
    const QFileInfo info(QString::fromStdString(folder));
    folderName_ = info.fileName().toStdString();
    parentFolder_ = folder.empty() ? std::string() : info.path().toStdString() + "/";
    if (ZipMode() >= 2)
        setWindowTitle("Quarrik Drawing Package - " + QString::fromStdString(main_->PackagePath));
    else if (!folder.empty())
        setWindowTitle("Quarrik Drawing Register - " + QString::fromStdString(folder));
    else
        setWindowTitle("Quarrik Drawing Register");
}

// Gathers what the register functions need from the form, the model parameters and the options.
// The status codes are not set here: the caller points source.codes at its own object, which must
// live as long as the source is used.
TRegisterSource TDrawRegForm::Source() const {
    TRegisterSource source;
    source.folder = folder_;
    source.version = version_;
    source.zipMode = ZipMode();
    source.felixCad = ModPar().FelixCad;
    source.hideMissing = main_->Options.hideMissing;
    source.showNested = main_->Options.showNested;
    if (tool_ && ZipMode() != 0) {
        // The callback captures the engine pointer rather than the form, so it stays usable as
        // long as the engine itself exists.
        const TZipTool* tool = tool_;
        source.packageHolds = [tool](const std::string& relative) {
            return tool->RootContains(relative);
        };
    }
    return source;
}

// ---- showing and closing -----------------------------------------------------------------------

void TDrawRegForm::ShowRegister() {
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

// Each showing picks the folder for the mode before loading: the model's up to mode 1, the package
// root from mode 2. The page load must come last because it reads that folder.
void TDrawRegForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    main_->CloseSplash();
    if (ZipMode() <= 1) {
        SetRegisterFolder(main_->ModelPath, main_->ModelPath.empty()
                                                ? std::string()
                                                : ModelVersion(main_->ModelPath));
    } else if (tool_) {
        SetRegisterFolder(tool_->RootFolder(), tool_->Version());
    }
    for (std::size_t i = 0; i < pageList_.size(); ++i)
        if (pageList_[i].key == "misc")
            pages_->setTabVisible(int(i), ZipMode() >= 2);
    // The saved placement is applied on the first showing only, so later showings keep where the
    // user moved the window. A placement without a positive size is ignored. Bounds are set before
    // maximizing so that restoring the window returns to them.
    if (firstActivation_) {
        firstActivation_ = false;
        if (const auto& p = main_->WindowSettings().registerWindow) {
            if (p->width > 0 && p->height > 0)
                setGeometry(p->left, p->top, p->width, p->height);
            if (p->state == 2)
                setWindowState(windowState() | Qt::WindowMaximized);
        }
    }
    PageControlChange();
}

TWindowPlacement TDrawRegForm::Placement() const {
    // A maximized or minimized window reports its normal bounds, so the saved size is the one to
    // return to. The state is 0 normal, 1 minimized, 2 maximized; showEvent acts on 2 alone, so a
    // register saved as minimized opens at its normal size.
    const QRect g = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    return {isMaximized() ? 2 : isMinimized() ? 1 : 0, g.left(), g.top(), g.width(), g.height()};
}

// Closing the register ends the filling of a package, while modes 2 and 3 stay as they are. This
// can run twice for one close, because QDialog::closeEvent calls reject on a visible dialog; the
// second run finds mode 0 and changes nothing more.
void TDrawRegForm::FormClose() {
    if (ZipMode() == 1)
        SetZipMode(0);
    main_->SetStatusText(0, "");
}

void TDrawRegForm::closeEvent(QCloseEvent* event) {
    FormClose();
    QDialog::closeEvent(event);
}

// Escape arrives here without a close event, so the closing steps are needed in this path too.
void TDrawRegForm::reject() {
    FormClose();
    QDialog::reject();
}

// True means the key was used up and must not be passed on; both keyPressEvent and eventFilter
// rely on that.
bool TDrawRegForm::Key(int key) {
    UpdateButtons();
    if (key == Qt::Key_F2) {
        close();
        return true;
    }
    if (key == Qt::Key_F5) {
        PageControlChange();
        return true;
    }
    return false;
}

void TDrawRegForm::keyPressEvent(QKeyEvent* event) {
    if (!Key(event->key()))
        QDialog::keyPressEvent(event);
}

bool TDrawRegForm::eventFilter(QObject* watched, QEvent* event) {
    // The event type is tested first, which is what makes the cast to QKeyEvent valid. Keys that
    // Key does not use continue to the list, so arrows and selection work as usual.
    if (event->type() == QEvent::KeyPress && qobject_cast<TDrawListView*>(watched) &&
        Key(static_cast<QKeyEvent*>(event)->key()))
        return true;
    return QDialog::eventFilter(watched, event);
}

bool TDrawRegForm::ToggleOnTop() {
    const bool onTop = !(windowFlags() & Qt::WindowStaysOnTopHint);
    // Qt hides a window when its flags change, so visibility is read beforehand and the window
    // shown again. That showing passes through showEvent and so reloads the active page.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible)
        show();
    return onTop;
}

bool TDrawRegForm::SelectPage(const std::string& key) {
    // Each pair is the number and the page key; "4" and "fab" lead to the same page. 10 and 11
    // have no page, and the Reports and Miscellaneous pages cannot be chosen this way.
    static const std::vector<std::pair<std::string, std::string>> keys{
        {"1", "gas"}, {"2", "vwr"}, {"3", "ass"}, {"4", "fab"},   {"5", "shf"},   {"6", "fit"},
        {"7", "tem"}, {"8", "wrp"}, {"9", "std"}, {"12", "nfab"}, {"13", "nshf"}, {"14", "nfit"}};
    for (const auto& [number, page] : keys) {
        // "7" and "tmp" name the Templates page.
        const std::string name = page == "tem" ? "tmp" : page;
        if (key != number && key != name)
            continue;
        for (std::size_t i = 0; i < pageList_.size(); ++i)
            if (pageList_[i].key == page) {
                // The rows are loaded through the currentChanged signal. Choosing the page that is
                // already active sends no signal and therefore does not reload it.
                pages_->setCurrentIndex(int(i));
                return true;
            }
    }
    return false;
}

// ---- loading -----------------------------------------------------------------------------------

void TDrawRegForm::RefreshPage() {
    if (isVisible())
        PageControlChange();
}

void TDrawRegForm::PageControlChange() {
    const int index = pages_->currentIndex();
    if (index < 0)
        return;
    TWaitCursor wait;
    TPage& page = pageList_[std::size_t(index)];
    // A null current_ is how the StdFit page switches off opening, printing, adding and status
    // changes: those methods test it before doing anything.
    current_ = page.key == "std" ? nullptr : page.list;
    // The loaders collect rows in a local object and pass it to the model as their last step, so
    // an error while reading leaves the previous rows in the list and ends in a message rather
    // than escaping into Qt's event loop.
    try {
        if (current_)
            LoadPage(page);
    } catch (const std::exception&) {
        Dialogs().Message("Cannot read drawing register !", "");
    }
    if (current_)
        current_->setFocus();
    UpdateButtons();
}

void TDrawRegForm::LoadPage(TPage& page) {
    if (page.key == "rep")
        LoadReports(page);
    else if (page.key == "misc")
        LoadMisc(page);
    else if (page.category)
        LoadDrawingPage(page);
    // Fresh rows arrive in the order they were read, so the chosen sort is applied again after
    // each load. The caption follows, because its counts depend on the new rows.
    page.list->Model()->Sort(SortColumn);
    UpdateLabel(page);
}

void TDrawRegForm::LoadDrawingPage(TPage& page) {
    TDrawListModel* model = page.list->Model();
    const int attribute = main_->Options.userAttributeNumber;
    model->SetUserAttribute(attribute);
    const TModPar& par = ModPar();
    // The attribute number comes from the options and the names from the model, so the number may
    // be negative or past the end. With 3 names, 0 to 2 give a header text and other values leave
    // it blank.
    const QString name = attribute >= 0 && attribute < int(par.UserAtts.size())
                             ? QString::fromStdString(par.UserAtts[std::size_t(attribute)])
                             : QString();
    QStringList headers = DrawingHeaders(*page.category, true);
    // Only these two layouts end in the placeholder; without this test the "Scale" header of the
    // third would be overwritten.
    if (page.category->member || page.category->assembly)
        headers.back() = name;
    model->SetHeaders(headers);
    TRegisterPage rows;
    rows.category = page.category;
    const TStatusCodes codes = StatusCodesOf(main_->Options);
    TRegisterSource source = Source();
    // codes is a local that the source merely points to, so it has to outlive the LoadRegisterPage
    // call below.
    source.codes = &codes;
    if (!folder_.empty())
        LoadRegisterPage(source, rows);
    // Runs without a folder as well, so an empty page replaces the rows of the previous model.
    model->Reset(std::move(rows));
}

// Merges two sources: the files of the "rep" folder on disk, then the package's "rep/" entries.
// Row state is 1 when the package holds the report and 0 when it does not; without a package it
// keeps its default.
void TDrawRegForm::LoadReports(TPage& page) {
    TRegisterPage rows;
    if (!folder_.empty()) {
        if (auto rep = FindFolder("rep", folder_)) {
            const QDir dir(QString::fromStdString(*rep));
            const auto files = dir.entryList(QDir::Files, QDir::Name);
            for (const QString& file : files) {
                TRegisterRow row;
                row.name = file.toStdString();
                row.exists = true;
                rows.rows.push_back(std::move(row));
            }
        }
    }
    if (tool_ && ZipMode() != 0 && !tool_->Root().empty()) {
        const std::string prefix = tool_->Root() + "/rep/";
        std::vector<std::string> names;
        tool_->ForEachEntry(prefix, [&](const std::string& entry) {
            // The prefix is compared without regard to ASCII case, but the name keeps its own
            // case: with prefix "job/rep/" of 8 characters, "JOB/REP/bolts.txt" yields
            // "bolts.txt". The prefix itself and folder entries ending in "/" are skipped.
            if (LowerAscii(entry).rfind(LowerAscii(prefix), 0) == 0 &&
                entry.size() > prefix.size() && entry.back() != '/')
                names.push_back(entry.substr(prefix.size()));
        });
        for (TRegisterRow& row : rows.rows)
            row.state = tool_->RootContains("rep/" + row.name) ? 1 : 0;
        // Reports found only in the package are added from mode 2 on. While a package is being
        // filled, the list offers just what the model folder holds.
        if (ZipMode() >= 2) {
            for (const std::string& n : names) {
                // Checks the rows added by this loop as well as those from disk, so a name that
                // occurs twice in the package gives one row.
                const bool listed = std::any_of(rows.rows.begin(), rows.rows.end(),
                                                [&](const TRegisterRow& r) { return r.name == n; });
                if (listed)
                    continue;
                TRegisterRow row;
                row.name = n;
                row.state = 1;
                row.exists = true;
                rows.rows.push_back(std::move(row));
            }
        }
    }
    page.list->Model()->Reset(std::move(rows));
}

void TDrawRegForm::LoadMisc(TPage& page) {
    TRegisterPage rows;
    if (tool_ && ZipMode() >= 2 && !tool_->Root().empty()) {
        const std::string prefix = tool_->Root() + "/";
        std::vector<std::string> seen;
        tool_->ForEachEntry(prefix, [&](const std::string& entry) {
            const std::string lower = LowerAscii(entry);
            // The prefix test stands first: it fails for an empty entry, so entry.back() is not
            // reached with one.
            if (lower.rfind(LowerAscii(prefix), 0) != 0 || entry.back() == '/' ||
                IsPackageFile(lower))
                return;
            // Names stay relative to the package root, subfolders included: "job/docs/a.pdf"
            // becomes "docs/a.pdf". OpenMiscFile hands this same text to ExtractPackageFile, so it
            // must not be shortened for display.
            const std::string name = entry.substr(prefix.size());
            if (std::find(seen.begin(), seen.end(), name) != seen.end())
                return;
            seen.push_back(name);
            TRegisterRow row;
            row.name = name;
            row.state = tool_->RootContains(name) ? 1 : 0;
            row.exists = true;
            rows.rows.push_back(std::move(row));
        });
    }
    page.list->Model()->Reset(std::move(rows));
}

// Counts come from the list as it stands, so this has to be called after each change of rows or
// selection.
void TDrawRegForm::UpdateLabel(const TPage& page) {
    const int count = page.list->Model()->rowCount();
    const int selected = int(page.list->selectionModel()->selectedRows().size());
    QString text;
    if (page.key == "rep")
        text = QString("Material Lists - %1 reports - %2 selected").arg(count).arg(selected);
    else if (page.key == "misc")
        text = QString("Miscellaneous Files - %1 files - %2 selected").arg(count).arg(selected);
    else
        text = QString("%1 -  %2 drawings -  %3 selected").arg(page.label).arg(count).arg(selected);
    page.caption->setText(text);
}

void TDrawRegForm::UpdateButtons() {
    const bool any = current_ && current_->selectionModel()->hasSelection();
    leftButton_->setEnabled(any);
    rightButton_->setEnabled(any);
}

void TDrawRegForm::HeaderClicked(TDrawListView* list, int section) {
    // The first section is the caption, for which the sort column is -1, so section 0 gives -1 and
    // section 3 gives 2.
    SortColumn = section - 1;
    // Selection and focus are row numbers, so they are read before sorting. Sort returns the new
    // position of each old row: with moved = {2, 0, 1}, a selected row 0 is selected again at row
    // 2.
    const std::vector<int> selected = list->SelectedRows();
    const int focused = list->FocusedRow();
    const std::vector<int> moved = list->Model()->Sort(SortColumn);
    QItemSelection selection;
    for (int row : selected)
        selection.select(list->Model()->index(moved[std::size_t(row)], 0),
                         list->Model()->index(moved[std::size_t(row)], 0));
    // Only column 0 is put into the selection; the Rows flag widens it to whole rows.
    list->selectionModel()->select(selection,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // NoUpdate moves the focus without touching the selection just restored.
    if (focused >= 0)
        list->selectionModel()->setCurrentIndex(
            list->Model()->index(moved[std::size_t(focused)], 0), QItemSelectionModel::NoUpdate);
}

// ---- opening -----------------------------------------------------------------------------------

bool TDrawRegForm::TakenRows(std::vector<int>& rows) const {
    // Expects a current list; the callers test current_ first.
    rows = current_->SelectedRows();
    if (rows.empty())
        return false;
    if (ZipMode() < 2)
        return true;
    // The first selected row decides between message and action; missing rows after it are dropped
    // without one. States {1, 0, 2} leave the first and third row, while {0, 1} shows the message
    // and takes nothing.
    const auto& data = current_->Model()->Page().rows;
    if (data[std::size_t(rows.front())].state == 0) {
        Dialogs().Message("The selected file is not included in this package !", "");
        return false;
    }
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [&](int r) { return data[std::size_t(r)].state == 0; }),
               rows.end());
    return true;
}

void TDrawRegForm::ButtonOpenClick() {
    if (!current_)
        return;
    std::vector<int> rows;
    if (!TakenRows(rows))
        return;
    TPage& page = pageList_[std::size_t(pages_->currentIndex())];
    // Opening may change the rows (statuses); names are taken first.
    std::vector<std::string> names;
    for (int r : rows)
        names.push_back(current_->Model()->Page().rows[std::size_t(r)].name);
    // One file that fails to open does not stop the others. Drawings are looked up again by name,
    // so a changed row order does no harm.
    for (const std::string& name : names) {
        if (page.key == "rep")
            OpenListedReport(name);
        else if (page.key == "misc")
            OpenMiscFile(name);
        else
            OpenListedDrawing(name);
    }
}

void TDrawRegForm::DoubleClicked(TDrawListView* list) {
    if (list != current_)
        return;
    // While a package is being filled, a double-click adds the whole selection; in the other modes
    // it opens just the focused row.
    if (ZipMode() == 1) {
        ButtonAddClick();
        return;
    }
    const int row = list->FocusedRow();
    if (row < 0)
        return;
    const TRegisterRow& data = list->Model()->Page().rows[std::size_t(row)];
    if (ZipMode() >= 2 && data.state == 0) {
        Dialogs().Message("The selected file is not included in this package !", "");
        return;
    }
    TPage& page = pageList_[std::size_t(pages_->currentIndex())];
    // Copied because data refers into the model's rows, which opening a file may change.
    const std::string name = data.name;
    if (page.key == "rep")
        OpenListedReport(name);
    else if (page.key == "misc")
        OpenMiscFile(name);
    else
        OpenRow(page, row);
}

// The page key doubles as the folder name: page "gas" and name "G1" give "kdw/gas/G1.kdw", or
// "G1.flx" for a FelixCad model. From mode 2 on the file is extracted from the package first, so
// calling this does real work.
std::string TDrawRegForm::DrawingPath(const TPage& page, const std::string& name) const {
    const std::string relative =
        "kdw/" + page.key + "/" + name + (ModPar().FelixCad ? ".flx" : ".kdw");
    if (ZipMode() >= 2 && tool_)
        return tool_->ExtractDrawing(relative);
    return Existing(folder_ + "/" + relative);
}

bool TDrawRegForm::OpenListedDrawing(const std::string& name) {
    const int index = pages_->currentIndex();
    if (!current_ || index < 0)
        return false;
    TPage& page = pageList_[std::size_t(index)];
    // The match is exact and limited to the current page, unlike the prefix search of
    // SetDrawingStatus.
    const auto& rows = current_->Model()->Page().rows;
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows[r].name == name)
            return OpenRow(page, int(r));
    return false;
}

// The row must be a valid index of this page's model. Path, opening and status follow in that
// order, so a drawing that could not be opened keeps its status.
bool TDrawRegForm::OpenRow(TPage& page, int row) {
    TDrawListModel* model = page.list->Model();
    const std::string name = model->Page().rows[std::size_t(row)].name;
    const std::string path = DrawingPath(page, name);
    if (path.empty())
        return false;
    if (!main_->OpenDrawing(path))
        return false;
    if (ZipMode() >= 2)
        main_->UpdateMenuItems();
    // A drawing still showing the first status is now read.
    const TStatusCodes codes = StatusCodesOf(main_->Options);
    // Code 1 is about to be set, so at least two codes must be defined. A drawing with any other
    // status keeps it, so reopening does not undo a review result.
    if (codes.codes.size() >= 2 && model->Page().rows[std::size_t(row)].status == codes.codes[0])
        ApplyStatus(page, {std::size_t(row)}, 1);
    main_->raise();
    main_->activateWindow();
    return true;
}

bool TDrawRegForm::OpenListedReport(const std::string& name) {
    std::string path;
    if (ZipMode() >= 2 && tool_)
        path = tool_->ExtractPackageFile("rep/" + name);
    else
        path = Existing(folder_ + "/rep/" + name);
    if (path.empty())
        return false;
    if (!main_->OpenReport(path))
        return false;
    main_->raise();
    main_->activateWindow();
    return true;
}

bool TDrawRegForm::OpenMiscFile(const std::string& name) {
    // Miscellaneous files exist only inside a package; without an engine the path stays empty and
    // the message below is shown.
    const std::string path = tool_ ? tool_->ExtractPackageFile(name) : std::string();
    const std::string lower = LowerAscii(name);
    bool opened = false;
    if (!path.empty()) {
        // The lower-cased copy lets "PLAN.DXF" match. Drawings open in the main window, other
        // files in the program the desktop has for them.
        if (lower.find(".kdw") != std::string::npos || lower.find(".dxf") != std::string::npos)
            opened = main_->OpenDrawing(path);
        else
            opened = Dialogs().OpenWithDesktop(path);
    }
    if (!opened)
        Dialogs().Message("Cannot open selected file", "");
    return opened;
}

void TDrawRegForm::UpdateNotesState(const std::string& name) {
    const int index = pages_->currentIndex();
    if (!current_ || !tool_ || index < 0)
        return;
    const TPage& page = pageList_[std::size_t(index)];
    TDrawListModel* model = current_->Model();
    auto& rows = model->Page().rows;
    const std::string wanted = LowerAscii(name);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // rfind with position 0 tests whether the row's name begins with the wanted text, ignoring
        // ASCII case. The first such row is updated and the search ends.
        if (LowerAscii(rows[r].name).rfind(wanted, 0) != 0)
            continue;
        const std::string notes =
            page.key == "rep" ? "rep/" + name : "kdw/" + page.key + "/" + name + "_NOTES.kdw";
        // State 2 marks a row whose notes are in the package, 1 a row without them; RowChanged
        // then has the list show it.
        rows[r].state = tool_->RootContains(notes) ? 2 : 1;
        model->RowChanged(int(r));
        return;
    }
}

// ---- printing ----------------------------------------------------------------------------------

void TDrawRegForm::ButtonPrintClick() {
    if (!current_)
        return;
    std::vector<int> rows;
    if (!TakenRows(rows))
        return;
    const TPage& page = pageList_[std::size_t(pages_->currentIndex())];
    if (page.key == "rep") {
        Dialogs().Message("Sorry - this application cannot print reports !", "");
        return;
    }
    if (page.key == "misc") {
        Dialogs().Message("Sorry - this application cannot print misc. files !", "");
        return;
    }
    // FelixCad drawings are printed by another program, so this branch leaves before the printer
    // and its dialog are touched.
    if (ModPar().FelixCad) {
        PrintFelixCad(page, rows);
        return;
    }
    std::vector<std::string> names;
    for (int r : rows)
        names.push_back(current_->Model()->Page().rows[std::size_t(r)].name);
    QPrinter& printer = main_->Printer();
    // Landscape is set for the first batch only, so an orientation picked later in the print
    // dialog is kept.
    if (!landscapeSet_) {
        landscapeSet_ = true;
        printer.setPageOrientation(QPageLayout::Landscape);
    }
    // Copies and collation start from fixed values for each batch, and the dialog may change both.
    // That is why they are read back from the printer in the PrintBatch call instead of being
    // taken from the options.
    printer.setCopyCount(1);
    printer.setCollateCopies(main_->Options.printCollated);
    if (!PrintDialog || !PrintDialog(printer))
        return;
    TWaitCursor wait;
    TQtPrintTarget target(printer);
    // Paths are asked for through a callback because finding one may mean extracting the drawing
    // from the package.
    PrintBatch(
        names, [&](std::size_t i) { return DrawingPath(page, names[i]); }, target,
        PrintOptionsOf(main_->Options), printer.copyCount(), printer.collateCopies(),
        &main_->ColorMap);
}

void TDrawRegForm::PrintFelixCad(const TPage& page, const std::vector<int>& rows) {
    std::vector<std::string> names;
    for (int r : rows)
        names.push_back(current_->Model()->Page().rows[std::size_t(r)].name);
    // An unset finder counts as no program, and the empty name is passed on to PrintFelixDrawings.
    const std::string program = FindFelixCad ? FindFelixCad() : std::string();
    TWaitCursor wait;
    PrintFelixDrawings(program, names,
                       [&](const std::string& name) { return DrawingPath(page, name); });
}

// ---- filling a package -------------------------------------------------------------------------

void TDrawRegForm::ButtonAddClick() {
    if (!current_ || !tool_)
        return;
    const std::vector<int> rows = current_->SelectedRows();
    if (rows.empty())
        return;
    const TPage& page = pageList_[std::size_t(pages_->currentIndex())];
    if (page.key == "misc")
        return;
    TDrawListModel* model = current_->Model();
    std::vector<TDrawingRef> drawings;
    // The page key and row name together identify a drawing, since the name alone does not tell
    // which category folder it belongs to.
    for (int r : rows)
        drawings.push_back({page.key, model->Page().rows[std::size_t(r)].name});
    TWaitCursor wait;
    tool_->AddDrawings(main_->ModelPath, drawings, ModPar().FelixCad,
                       main_->Options.includeCamData);
    // The rows are marked here directly, so the list shows the new package contents without a
    // reload from disk.
    for (int r : rows) {
        model->Page().rows[std::size_t(r)].state = 1;
        model->RowChanged(r);
    }
    main_->UpdateMenuItems();
}

void TDrawRegForm::ButtonRemoveClick() {
    if (!current_ || !tool_)
        return;
    // Mirrors ButtonAddClick: the same selection and references, with the rows' state going back
    // to 0.
    const std::vector<int> rows = current_->SelectedRows();
    if (rows.empty())
        return;
    const TPage& page = pageList_[std::size_t(pages_->currentIndex())];
    if (page.key == "misc")
        return;
    TDrawListModel* model = current_->Model();
    std::vector<TDrawingRef> drawings;
    for (int r : rows)
        drawings.push_back({page.key, model->Page().rows[std::size_t(r)].name});
    TWaitCursor wait;
    tool_->RemoveDrawings(drawings, ModPar().FelixCad, main_->Options.includeCamData);
    for (int r : rows) {
        model->Page().rows[std::size_t(r)].state = 0;
        model->RowChanged(r);
    }
    main_->UpdateMenuItems();
}

// ---- statuses ----------------------------------------------------------------------------------

bool TDrawRegForm::ApplyStatus(TPage& page, const std::vector<std::size_t>& rows, int n) {
    // Reports, miscellaneous files and standard fittings have no category and so no statuses.
    if (!page.category)
        return false;
    const TStatusCodes codes = StatusCodesOf(main_->Options);
    TRegisterSource source = Source();
    source.codes = &codes;
    TDrawListModel* model = page.list->Model();
    // The free function edits the page in place, so the old texts are saved to tell which rows
    // need redrawing. The size test guards the lookups against a row number past the end.
    std::vector<std::string> before;
    for (const TRegisterRow& row : model->Page().rows)
        before.push_back(row.status);
    // The leading "::" selects the free function; without it the member of the same name would be
    // found.
    const bool written = ::SetRowStatus(model->Page(), rows, n, source);
    for (std::size_t r : rows)
        if (r < before.size() && before[r] != model->Page().rows[r].status)
            model->RowChanged(int(r));
    // In mode 2 the rewritten list file must also go into the package, which then counts as
    // modified. The review copy of mode 3 does not get this step.
    if (written && ZipMode() == 2 && tool_) {
        tool_->UpdatePackageFile(PageListFile(source, model->Page()));
        main_->PackageModified = true;
        main_->UpdateMenuItems();
    }
    return written;
}

void TDrawRegForm::SetRowStatus(int row, int n) {
    const int index = pages_->currentIndex();
    if (!current_ || index < 0)
        return;
    TPage& page = pageList_[std::size_t(index)];
    if (row >= 0) {
        ApplyStatus(page, {std::size_t(row)}, n);
        return;
    }
    SetSelectionStatus(n);
}

void TDrawRegForm::SetSelectionStatus(int n) {
    const int index = pages_->currentIndex();
    if (!current_ || index < 0)
        return;
    TPage& page = pageList_[std::size_t(index)];
    // Each row goes through ApplyStatus by itself, so n selected drawings mean n writes and, in
    // mode 2, n package updates.
    for (int row : current_->SelectedRows())
        ApplyStatus(page, {std::size_t(row)}, n);
}

std::string TDrawRegForm::FindStatus(const std::string& name) const {
    std::vector<const TRegisterPage*> pages;
    // The current page goes first so that its rows win. It may be added again by the loop below,
    // which does not alter the result. Pages are filled when they become active, so only rows
    // already loaded can be found.
    if (current_)
        pages.push_back(&current_->Model()->Page());
    for (const std::string& key : FindStatusPageKeys())
        if (const TDrawListView* list = List(key))
            pages.push_back(&list->Model()->Page());
    return ::FindStatus(pages, name);
}

bool TDrawRegForm::SetDrawingStatus(const std::string& name, int n) {
    std::vector<std::string> keys;
    if (current_)
        keys.push_back(current_->Key());
    for (const std::string& key : FindStatusPageKeys())
        keys.push_back(key);
    const std::string wanted = LowerAscii(name);
    // The outer loop runs over keys so that the search follows their order rather than the tab
    // order; pages without a category are passed over.
    for (const std::string& key : keys) {
        for (TPage& page : pageList_) {
            if (page.key != key || !page.category)
                continue;
            const auto& rows = page.list->Model()->Page().rows;
            for (std::size_t r = 0; r < rows.size(); ++r)
                if (LowerAscii(rows[r].name).rfind(wanted, 0) == 0) {
                    // Returns at once, since ApplyStatus changes the rows being walked. The result
                    // says that the drawing was found, not that its status was written.
                    ApplyStatus(page, {r}, n);
                    return true;
                }
        }
    }
    return false;
}

void TDrawRegForm::EditSelectionStatus() {
    if (!current_ || ZipMode() < 2)
        return;
    const std::vector<int> rows = current_->SelectedRows();
    if (rows.empty())
        return;
    const auto& data = current_->Model()->Page().rows;
    // As in TakenRows the first selected row decides, but here a row outside the package ends the
    // call without a message.
    if (data[std::size_t(rows.front())].state == 0)
        return;
    // A single drawing is passed by name, a larger selection as "(multiple)". The form pointer may
    // be null, in which case nothing opens.
    if (TDwgStatusForm* form = main_->DwgStatusForm())
        form->EditStatus(rows.size() == 1 ? data[std::size_t(rows.front())].name : "(multiple)");
}

void TDrawRegForm::ListMenuRequested(TDrawListView* list, const QPoint& position) {
    // The menu holds just the status command, which needs a package from mode 2 on.
    if (ZipMode() < 2 || list != current_)
        return;
    // The position is relative to the list's viewport, not to the list with its header, so the
    // viewport has to do the mapping.
    listMenu_->popup(list->viewport()->mapToGlobal(position));
}
