// The drawing register window: pages, columns, sorting, hiding, opening, printing to PDF files,
// package membership and filling, statuses and their editor, and FelixCad drawings.
#include "app_fixture.h"
#include "drawlistview.h"
#include "drawreg.h"
#include "felixcad.h"
#include "modelpar.h"
#include "registertestutil.h"
#include "reportform.h"
#include "selectmodeldlg.h"
#include "statusforms.h"
#include "ziptool.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

using regtest::DatFile;
using regtest::TRec;
using regtest::WriteFile;
namespace fs = std::filesystem;

// The content of every .kdw file these tests write. They look at whether a drawing is present,
// listed and opened, not at what it shows.
const char* KdwText = "999\r\n7.1\r\n' '\r\n'null'\r\n0,0,100,100\r\n1\r\n1\r\n'0',4,1,1\r\n"
                      "4\r\n1,7,0,0,0,0,0\r\n0,0,100,100\r\n-1\r\n";

// Builds a model folder on disk, points the register at it and reads the lists back through their
// Qt models. A test may rewrite the model's files while the register is open and then reload it.
class RegisterWindowTest : public AppTest {
protected:
    // SortColumn is static and the model parameters are reached through a global function, so both
    // outlive the main form; without the resets one test's sorting or parameters would carry over
    // into the next.
    void TearDown() override {
        TDrawRegForm::SortColumn = -1;
        AppTest::TearDown();
        LoadModelPar("");
    }

    // A version-98 model "M1": fabrication drawings B10, B2, A1, 10 (files for all but A1) and
    // a nested piece N1; one G.A.; one report.
    fs::path MakeModel(const std::string& parameters = "MODEL\r\n") {
        const fs::path model = fs::path(dir.path().toStdString()) / "M1";
        WriteFile(model / "par/model.par", parameters);
        WriteFile(model / "mod/memsticks.fe", "x");
        WriteFile(model / "log/version.txt", "v\r\n");
        // B10 fills the most fields, and the first test follows them into the columns: the date
        // 200705171432 is shown as 17/05/2007 14:32, and the second attribute as "second".
        TRec b10("B10", "UB 203x133x25", "4500", "2", "F1", "A", "200705171432");
        b10.attributes = {"first", "second"};
        // The NULL record takes a place in the file but no row in the list, so a drawing's record
        // number and its row differ. The closing 'N' marks N1 as nested.
        WriteFile(
            model / "kdw/fab/draw.dat",
            DatFile({b10, TRec("B2", "UB 152", "900"), TRec("A1", "PL 10", "12000"), TRec("NULL"),
                     TRec("10", "FL 50", "20"), TRec("N1", "", "", "", "", "", "", "", "", 'N')},
                    "98"));
        // A1 gets no file, which gives the hide-missing option something to drop.
        for (const char* name : {"B10", "B2", "10", "N1"})
            WriteFile(model / "kdw/fab" / (std::string(name) + ".kdw"), KdwText);
        WriteFile(model / "kdw/gas/draw.dat", DatFile({TRec("GA1", "General")}, "98"));
        WriteFile(model / "kdw/gas/GA1.kdw", KdwText);
        WriteFile(model / "rep/bolts.txt", "M20 x 60\r\n");
        return model;
    }

    // Uses the main form if the test has already made it, so that options can be set before the
    // register is first filled. The model path has to be set before ShowRegister.
    TDrawRegForm& Register(const fs::path& model) {
        TMainForm& main = main_ ? *main_ : Main();
        main.SelectModelDlg()->SetModelPath(model.string());
        TDrawRegForm& reg = *main.DrawRegister();
        reg.ShowRegister();
        return reg;
    }

    // Reads the first column in the order shown, so comparing the result checks both which
    // drawings are listed and how they are sorted.
    static QStringList Captions(const TDrawListView* list) {
        QStringList names;
        for (int r = 0; r < list->Model()->rowCount(); ++r)
            names << list->Model()->index(r, 0).data().toString();
        return names;
    }
    // Reads the headings from the model, so a column hidden in the view is still included: Status
    // appears here even when there is no package.
    static QStringList Headers(const TDrawListView* list) {
        QStringList headers;
        for (int c = 0; c < list->Model()->columnCount(); ++c)
            headers << list->Model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        return headers;
    }
    // The row is a position in the current order and names another drawing once the list is sorted
    // or reloaded.
    static QString Cell(const TDrawListView* list, int row, int column) {
        return list->Model()->index(row, column).data().toString();
    }
    // Gives -1 for a name that is not listed. Look the row up again after anything that may
    // reorder the list.
    static int RowOf(const TDrawListView* list, const QString& name) {
        return int(Captions(list).indexOf(name));
    }
};

TEST_F(RegisterWindowTest, PagesColumnsSortingNestedAndHiddenDrawings) {
    const fs::path model = MakeModel("%USER1=Grade*\r\n%USER2=Finish*\r\n");
    TMainForm& main = Main();
    // Attributes are counted from 0, so 1 picks the second: the last column is headed "Finish",
    // from %USER2, and B10 shows "second" in it.
    main.Options.userAttributeNumber = 1;
    TDrawRegForm& reg = Register(model);
    EXPECT_EQ(reg.windowTitle(), "Quarrik Drawing Register - " + QString::fromStdString(model));
    EXPECT_EQ(reg.Version(), "98");

    // A hidden page keeps its index in the tab widget, so the hidden ones have to be skipped while
    // counting through them all.
    QStringList tabs;
    for (int i = 0; i < reg.Pages()->count(); ++i)
        if (reg.Pages()->isTabVisible(i))
            tabs << reg.Pages()->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"G.A.s", "Views", "Assembly", "Fabs", "Shaft", "Fits", "Templates",
                                 "Wrap-Around", "StdFit", "Reports", "Nested Fabs"}));
    EXPECT_EQ(Headers(reg.List("gas")), (QStringList{"Drawing", "Status", "Description", "Form",
                                                     "Rev", "Date", "Issued", "Scale"}));

    // A page can be selected by a number or by its folder name: "4" gives the same list as "fab".
    ASSERT_TRUE(reg.SelectPage("4"));
    TDrawListView* fab = reg.CurrentList();
    ASSERT_EQ(fab, reg.List("fab"));
    EXPECT_EQ(Headers(fab), (QStringList{"Mark", "Status", "Section Size", "Length", "Quantity",
                                         "Form", "Rev", "Date", "Issued", "Finish"}));
    // Alphanumeric captions; the nested piece and the deleted record are not listed.
    EXPECT_EQ(Captions(fab), (QStringList{"10", "A1", "B2", "B10"}));
    EXPECT_TRUE(fab->isColumnHidden(1)); // no statuses without a package
    EXPECT_EQ(Cell(fab, 3, 2), "UB 203x133x25");
    EXPECT_EQ(Cell(fab, 3, 8), " ");
    EXPECT_EQ(Cell(fab, 3, 7), "17/05/2007 14:32");
    EXPECT_EQ(Cell(fab, 3, 9), "second");
    EXPECT_EQ(reg.PageLabel(), "Fabrication Drawings -  4 drawings -  0 selected");
    // SelectRow replaces the selection unless its second argument is true, which adds the row to
    // it; hence two selected below.
    fab->SelectRow(2);
    fab->SelectRow(3, true);
    EXPECT_EQ(reg.PageLabel(), "Fabrication Drawings -  4 drawings -  2 selected");
    EXPECT_TRUE(reg.LeftButton()->isEnabled());

    // The "Length" header sorts its texts alphanumerically and keeps the selection.
    fab->header()->sectionClicked(3);
    // SortColumn is one less than the header section clicked: Length is section 3 and gives 2.
    EXPECT_EQ(TDrawRegForm::SortColumn, 2);
    // The lengths run 20, 900, 4500, 12000, with the digits compared as numbers. A plain text
    // comparison would put 12000 first.
    EXPECT_EQ(Captions(fab), (QStringList{"10", "B2", "B10", "A1"}));
    // The selection follows the drawings and not the rows: B2 and B10 were selected in rows 2 and
    // 3 and now stand in rows 1 and 2.
    QStringList selected;
    for (int r : fab->SelectedRows())
        selected << Cell(fab, r, 0);
    EXPECT_EQ(selected, (QStringList{"B2", "B10"}));
    // Goes back to sorting by caption, the order the lists below expect.
    fab->header()->sectionClicked(0);

    // Show Nested Pieces lists the nested piece; hide-missing drops A1 (no file); F5 reloads.
    main.Commands().Action("OptionsShowNested")->trigger();
    EXPECT_EQ(Captions(fab), (QStringList{"10", "A1", "B2", "B10", "N1"}));
    main.Options.hideMissing = true;
    // The new file leaves out 10 and N1, so these go because they have no record, while A1 still
    // has one and goes for lack of a drawing file. B3 has both and appears.
    WriteFile(model / "kdw/fab/draw.dat",
              DatFile({TRec("B10"), TRec("B2"), TRec("A1"), TRec("B3")}, "98"));
    WriteFile(model / "kdw/fab/B3.kdw", KdwText);
    QTest::keyClick(fab, Qt::Key_F5);
    EXPECT_EQ(Captions(fab), (QStringList{"B2", "B3", "B10"}));

    // A record of the nested page is always listed; Reports list the "rep" folder.
    WriteFile(model / "kdw/nfab/draw.dat",
              DatFile({TRec("N1", "", "", "", "", "", "", "", "", 'N')}, "98"));
    WriteFile(model / "kdw/nfab/N1.kdw", KdwText);
    // Switched off again, to show that the nested page lists its pieces whatever the option says.
    main.Options.showNested = false;
    ASSERT_TRUE(reg.SelectPage("nfab"));
    EXPECT_EQ(Captions(reg.CurrentList()), QStringList{"N1"});
    ASSERT_TRUE(reg.SelectPage("9"));
    // A page can be selected and still have no list, so callers of CurrentList must expect a null
    // pointer.
    EXPECT_EQ(reg.CurrentList(), nullptr);
    EXPECT_FALSE(reg.SelectPage("tem"));
    // The tab widget's pages are the parents of the lists, so a page can also be brought up
    // through its list.
    reg.Pages()->setCurrentWidget(reg.List("rep")->parentWidget());
    EXPECT_EQ(Captions(reg.CurrentList()), QStringList{"bolts.txt"});
    EXPECT_EQ(reg.PageLabel(), "Material Lists - 1 reports - 0 selected");

    // F2 closes the register.
    QTest::keyClick(reg.CurrentList(), Qt::Key_F2);
    EXPECT_FALSE(reg.isVisible());
}

TEST_F(RegisterWindowTest, ModelChooserSettingAndCommandLine) {
    const fs::path model = MakeModel();
    // Has to be set before Main(), as the form takes its model from the setting when it is made.
    settings["Model Path"] = model.string();
    {
        TMainForm& main = Main();
        EXPECT_EQ(main.ModelPath, model.string());
        EXPECT_EQ(main.windowTitle(), "Quarrik Drawing Viewer - " + QString::fromStdString(model));
        EXPECT_TRUE(main.Commands().Action("ViewDrawingRegister")->isEnabled());

        // Typing a model's full path accepts it; an ordinary folder moves the chooser there.
        TSelectModelDlg& chooser = *main.SelectModelDlg();
        // An empty path clears the model, so that what is chosen below starts from none.
        chooser.SetModelPath("");
        EXPECT_EQ(main.ModelPath, "");
        chooser.show();
        // This folder only contains a model and is not one itself, so accept() keeps the dialog
        // open, lists M1 and empties the name for the next entry.
        chooser.NameEdit()->setText(dir.path());
        chooser.accept();
        EXPECT_TRUE(chooser.isVisible());
        EXPECT_EQ(chooser.CurrentFolder(), dir.path().toStdString());
        ASSERT_EQ(chooser.ModelList()->count(), 1);
        EXPECT_EQ(chooser.ModelList()->item(0)->text(), "M1");
        EXPECT_TRUE(chooser.NameEdit()->text().isEmpty());
        chooser.NameEdit()->setText(QString::fromStdString(model));
        chooser.accept();
        EXPECT_FALSE(chooser.isVisible());
        EXPECT_EQ(chooser.ModelFolder(), model.string());
        EXPECT_EQ(chooser.ModelVersion(), "98");
        // Ends the form inside the block, where the references to it and its chooser also end. The
        // setting is checked only after the form is gone.
        main_.reset();
    }
    // The path was emptied and chosen again in between, so this shows that the last choice is what
    // remains.
    EXPECT_EQ(settings["Model Path"], model.string());

    // A model folder on the command line shows the register; any other folder leaves no model.
    TMainForm& main = Main({model.string()});
    EXPECT_EQ(main.ModelPath, model.string());
    EXPECT_TRUE(main.DrawRegister()->isVisible());
    main_.reset();
    // The folder given on the command line decides, even though it holds no model itself: the form
    // does not fall back on the model in the setting.
    TMainForm& other = Main({dir.path().toStdString()});
    EXPECT_EQ(other.ModelPath, "");
    EXPECT_TRUE(other.DrawRegister()->isVisible());
    EXPECT_EQ(other.DrawRegister()->windowTitle(), "Quarrik Drawing Register");
}

// Reports and drawings open in windows of different kinds, and the selected drawings are opened in
// list order, B2 before B10. Printing then goes through the same selection with one dialog for the
// whole batch.
TEST_F(RegisterWindowTest, OpensReportsAndDrawingsAndPrintsTheSelectionToPdfFiles) {
    const fs::path model = MakeModel();
    TMainForm& main = Main();
    TDrawRegForm& reg = Register(model);
    reg.Pages()->setCurrentWidget(reg.List("rep")->parentWidget());
    reg.CurrentList()->SelectRow(0);
    reg.ButtonOpenClick();
    ASSERT_EQ(main.ReportWindows().size(), 1u);

    ASSERT_TRUE(reg.SelectPage("fab"));
    TDrawListView* fab = reg.CurrentList();
    fab->SelectRow(RowOf(fab, "B2"));
    fab->SelectRow(RowOf(fab, "B10"), true);
    reg.ButtonOpenClick();
    ASSERT_EQ(main.DrawingWindows().size(), 2u);
    EXPECT_EQ(main.DrawingWindows()[0]->FilePath(), (model / "kdw/fab/B2.kdw").string());
    // PrintDialog is a replaceable function that stands in for the modal dialog; its result says
    // whether to go on.
    reg.PrintDialog = [](QPrinter&) { return false; }; // cancelled: nothing printed
    reg.ButtonPrintClick();
    main.Printer().setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = dir.filePath("batch.pdf");
    main.Printer().setOutputFileName(pdf);
    int shown = 0;
    // The answer doubles as a check: with any copy count but 1 this would cancel and the files
    // below would be missing. The counter shows that two drawings ask only once.
    reg.PrintDialog = [&shown](QPrinter& printer) {
        ++shown;
        return printer.copyCount() == 1;
    };
    reg.ButtonPrintClick();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(QFileInfo::exists(pdf));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("batch-2.pdf")));
    // Two drawings make two files, batch.pdf and batch-2.pdf, and no third.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("batch-3.pdf")));
    EXPECT_EQ(main.Printer().pageLayout().orientation(), QPageLayout::Landscape);

    reg.Pages()->setCurrentWidget(reg.List("rep")->parentWidget());
    reg.CurrentList()->SelectRow(0);
    reg.ButtonPrintClick();
    EXPECT_EQ(dialogs.messages.back(), "Sorry - this application cannot print reports !");
}

// A package made from the model holding B2 only, opened for review.
class RegisterPackageTest : public RegisterWindowTest {
protected:
    // Creates the package, packs the model's data, adds B2 and then puts in the header. The tool
    // used here ends with the function, so a test opens the finished file afresh with a tool of
    // its own.
    std::string MakePackage(const fs::path& model) {
        const std::string file = dir.filePath("review.kdz").toStdString();
        TZipTool maker;
        EXPECT_TRUE(maker.CreatePackageFile(file, model.string()));
        EXPECT_TRUE(maker.PackModel(model.string()));
        EXPECT_GT(maker.AddDrawings(model.string(), {{"fab", "B2"}}, false, false), 0);
        // The header is written into the tool's root folder first, because PutPackageFile is given
        // the path of a file there.
        EXPECT_TRUE(WriteHeaderFile(maker.RootFolder() + "/header.txt",
                                    NewPackageHeader(0, "tester", "98", false, false)));
        EXPECT_TRUE(maker.PutPackageFile(maker.RootFolder() + "/header.txt"));
        return file;
    }

    // The caller owns the tool and the register is handed its address, so the tool must live as
    // long as the register uses it. Engine and mode are set before ShowRegister, so the first
    // filling already shows membership and statuses.
    TDrawRegForm& Review(TZipTool& tool, const std::string& file) {
        TMainForm& main = Main();
        EXPECT_TRUE(tool.OpenPackageFile(file));
        main.SetPackage(file);
        TDrawRegForm& reg = *main.DrawRegister();
        reg.SetPackageEngine(&tool);
        reg.SetZipMode(tool.Mode);
        reg.ShowRegister();
        return reg;
    }

    // Reads the status straight from the file, past the list, to check what was really written. It
    // takes 20 characters from offset 128 of the record. The argument is the record number kept in
    // a row, not the row itself; Seek moves to that record and Next reads it.
    static std::string StatusField(const fs::path& dat, int record) {
        TDrawDat reader;
        reader.Version = "98";
        EXPECT_TRUE(reader.Open(dat.string(), false));
        EXPECT_TRUE(reader.Seek(record));
        EXPECT_TRUE(reader.Next());
        return std::string(reader.Record() + 128, 20);
    }
};

TEST_F(RegisterPackageTest, ReviewShowsMembershipMarksReadAndWritesStatuses) {
    const fs::path model = MakeModel();
    const std::string file = MakePackage(model);
    TZipTool tool;
    TDrawRegForm& reg = Review(tool, file);
    TMainForm& main = *main_;
    ASSERT_EQ(main.ZipMode, 2);
    EXPECT_EQ(reg.windowTitle(), "Quarrik Drawing Package - " + QString::fromStdString(file));
    ASSERT_TRUE(reg.SelectPage("fab"));
    TDrawListView* fab = reg.CurrentList();
    // The column that is hidden without a package is shown with one.
    EXPECT_FALSE(fab->isColumnHidden(1));
    const int b2 = RowOf(fab, "B2");
    // State 1 marks a drawing the package holds and 0 one it does not. Page().rows runs in the
    // order shown, so a row from RowOf serves as its index.
    EXPECT_EQ(fab->Model()->Page().rows[std::size_t(b2)].state, 1);
    EXPECT_EQ(fab->Model()->Page().rows[std::size_t(RowOf(fab, "B10"))].state, 0);
    EXPECT_EQ(Cell(fab, b2, 1), "UnRead");

    // A drawing outside the package is refused; B2 opens from the package and is now read.
    fab->SelectRow(RowOf(fab, "B10"));
    reg.ButtonOpenClick();
    EXPECT_EQ(dialogs.messages.back(), "The selected file is not included in this package !");
    // Replaces the selection, so B10 is no longer part of it and only B2 is opened.
    fab->SelectRow(b2);
    reg.ButtonOpenClick();
    ASSERT_EQ(main.DrawingWindows().size(), 1u);
    // The window shows the copy under the tool's root folder, not the file in the model.
    EXPECT_EQ(main.DrawingWindows()[0]->FilePath(), tool.RootFolder() + "/kdw/fab/B2.kdw");
    EXPECT_EQ(Cell(fab, b2, 1), "Read");
    const fs::path dat = fs::path(tool.RootFolder()) / "kdw/fab/draw.dat";
    const int record = fab->Model()->Page().rows[std::size_t(b2)].record;
    // The status is padded with blanks to the full 20 characters: "Read" and 16 blanks.
    EXPECT_EQ(StatusField(dat, record), "Read                ");
    EXPECT_TRUE(main.PackageModified);
    // Merely opening a drawing changes the package, since its status is written to draw.dat; that
    // file is then listed among the tool's pending ones.
    EXPECT_EQ(tool.Pending().count(tool.Root() + "/kdw/fab/draw.dat"), 1u);

    // The status dialog sets the selection; FindStatus reads it back; code 0 writes blanks.
    TDwgStatusForm& status = *main.DwgStatusForm();
    // The name is given in lower case to show that drawings are found whatever the case. The
    // function passed in writes the chosen code to the register's selection, which is still B2.
    status.Prepare("b2", [&reg](int n) { reg.SetSelectionStatus(n); });
    EXPECT_EQ(status.Codes()->currentText(), "Read");
    status.Codes()->setCurrentText("Approved");
    status.Apply();
    EXPECT_EQ(StatusField(dat, record), "Approved            ");
    EXPECT_EQ(reg.FindStatus("b2"), "Approved");
    // A text that is none of the codes must leave the stored status as it was.
    status.Codes()->setCurrentText("Nonsense");
    status.Apply();
    EXPECT_EQ(reg.FindStatus("B2"), "Approved");
    // Blanks are shown as "UnRead", so a drawing with an empty status field counts as not yet
    // read.
    EXPECT_TRUE(reg.SetDrawingStatus("B2", 0));
    EXPECT_EQ(StatusField(dat, record), std::string(20, ' '));
    EXPECT_EQ(Cell(fab, b2, 1), "UnRead");

    // The drawing window offers "&Status ..."; hide-missing keeps only what the package holds.
    QStringList items;
    for (QAction* action : main.DrawingWindows()[0]->PopupMenu()->actions())
        items << action->text();
    EXPECT_TRUE(items.contains("&Status ..."));
    // Setting the option alone changes nothing in the list; RefreshPage applies it. B10 has a file
    // in the model but is not in the package, so it goes as well.
    main.Options.hideMissing = true;
    reg.RefreshPage();
    EXPECT_EQ(Captions(fab), QStringList{"B2"});
    EXPECT_TRUE(reg.Pages()->isTabVisible(reg.Pages()->indexOf(reg.List("misc")->parentWidget())));
}

// Mode 1 turns the register's two buttons into Add and Remove. Each click must change both the
// package's contents and the state shown in the row.
TEST_F(RegisterPackageTest, FillingAPackageAddsAndRemovesTheSelectedDrawings) {
    const fs::path model = MakeModel();
    TMainForm& main = Main();
    TZipTool tool;
    const std::string file = dir.filePath("new.kdz").toStdString();
    ASSERT_TRUE(tool.CreatePackageFile(file, model.string()));
    TDrawRegForm& reg = *main.DrawRegister();
    main.SelectModelDlg()->SetModelPath(model.string());
    reg.SetPackageEngine(&tool);
    reg.SetZipMode(1);
    reg.ShowRegister();
    EXPECT_EQ(reg.LeftButton()->text(), "Add");
    EXPECT_EQ(reg.RightButton()->text(), "Remove");
    ASSERT_TRUE(reg.SelectPage("fab"));
    TDrawListView* fab = reg.CurrentList();
    // The row is used again after both clicks, so adding and removing must not reorder the list.
    const int b10 = RowOf(fab, "B10");
    EXPECT_EQ(fab->Model()->Page().rows[std::size_t(b10)].state, 0);
    fab->SelectRow(b10);
    reg.LeftButton()->click();
    EXPECT_EQ(fab->Model()->Page().rows[std::size_t(b10)].state, 1);
    EXPECT_TRUE(tool.RootContains("kdw/fab/B10.kdw"));
    reg.RightButton()->click();
    EXPECT_EQ(fab->Model()->Page().rows[std::size_t(b10)].state, 0);
    EXPECT_FALSE(tool.RootContains("kdw/fab/B10.kdw"));
    // Closing the register ends filling.
    reg.close();
    // Closing also has to give the buttons their usual texts back, or the register would come up
    // again still offering to fill a package.
    EXPECT_EQ(main.ZipMode, 0);
    EXPECT_EQ(reg.LeftButton()->text(), "Open");
}

// Works on the editor's rows directly, some of them added past the editor, to reach each of its
// limits: the two codes that must stay, the least number of codes, and codes that clash.
TEST_F(RegisterWindowTest, StatusCodesEditorKeepsTwoCodesAndUniqueOnes) {
    TMainForm& main = Main();
    TStatusCodesForm& editor = *main.StatusCodesForm();
    editor.Fill();
    QTreeWidget* rows = editor.Rows();
    ASSERT_EQ(rows->topLevelItemCount(), 4);
    // Row 1 holds "Read", one of the two fixed codes. With four rows present the request is
    // ignored without a message.
    editor.DeleteRow(1);
    EXPECT_EQ(rows->topLevelItemCount(), 4);
    // Row 2 is deleted twice because the row after it moves up, which leaves the two fixed codes.
    editor.DeleteRow(2);
    editor.DeleteRow(2);
    EXPECT_EQ(rows->topLevelItemCount(), 2);
    rows->addTopLevelItem(new QTreeWidgetItem(QStringList{"X", "x"}));
    rows->addTopLevelItem(new QTreeWidgetItem(QStringList{"Y", "y"}));
    editor.DeleteRow(3);
    EXPECT_EQ(rows->topLevelItemCount(), 3);
    // takeTopLevelItem hands the item over to the caller, so it has to be deleted here. This gets
    // back to two rows without going through the editor.
    delete rows->takeTopLevelItem(2);
    EXPECT_TRUE(dialogs.messages.empty());
    // Now only two rows are left, and the same request that was ignored before brings up the
    // warning.
    editor.DeleteRow(1);
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages.back(), "Warning: You must provide at least two status codes\r"
                                       "Two codes must correspond to \"UnRead\" and \"Read\"");

    rows->addTopLevelItem(new QTreeWidgetItem(QStringList{"Approved", "ok"}));
    // "app" is refused although the list holds "Approved" and not "app" itself. Only the code is
    // turned down: the row keeps "Read" but takes the new description.
    editor.ApplyEntry(1, "app", "Taken");
    EXPECT_EQ(dialogs.messages.back(), "Items must be unique !");
    EXPECT_EQ(rows->topLevelItem(1)->text(0), "Read");
    EXPECT_EQ(rows->topLevelItem(1)->text(1), "Taken");
    // Row 2 was "Approved". The options get the edited codes with accept(), and the status
    // dialog's list is renewed along with them.
    editor.ApplyEntry(2, "Checked", "Drawing is checked");
    editor.accept();
    EXPECT_EQ(main.Options.statusCodes, (std::vector<std::string>{"UnRead", "Read", "Checked"}));
    EXPECT_EQ(main.Options.statusDescriptions[2], "Drawing is checked");
    EXPECT_EQ(main.DwgStatusForm()->Codes()->count(), 3);
    EXPECT_EQ(main.DwgStatusForm()->Codes()->itemText(2), "Checked");

    // The entry dialog enables OK only while the edited field holds text.
    TStatusDescForm& entry = *editor.EntryDialog();
    entry.SetEntry("A", "B");
    // The button follows the field edited last, not both: emptying the description disables it,
    // and typing a code enables it again while the description is still empty.
    entry.DescriptionEdit()->setText("");
    EXPECT_FALSE(entry.OkButton()->isEnabled());
    entry.CodeEdit()->setText("C");
    EXPECT_TRUE(entry.OkButton()->isEnabled());
    // The same length as the status field in a draw.dat record, so a code that can be typed also
    // fits there.
    EXPECT_EQ(entry.CodeEdit()->maxLength(), 20);
}

// With %FELIX=ON in the model's parameters, opening and printing B2 go to its .flx file and no
// drawing window is made.
TEST_F(RegisterWindowTest, FelixCadDrawingsGoToTheDesktopsProgram) {
    const fs::path model = MakeModel("%FELIX=ON*\r\n");
    WriteFile(model / "kdw/fab/B2.flx", "felix");
    // A stand-in for the program: it records its arguments, one per line.
    const fs::path program = fs::path(dir.path().toStdString()) / "felix";
    const fs::path record = fs::path(dir.path().toStdString()) / "arguments.txt";
    // The script appends to the record, so a second run would show up as extra lines in the
    // comparison at the end.
    WriteFile(program,
              "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '" + record.string() + "'; done\n");
    fs::permissions(program, fs::perms::owner_all);

    TMainForm& main = Main();
    TDrawRegForm& reg = Register(model);
    ASSERT_TRUE(ModPar().FelixCad);
    ASSERT_TRUE(reg.SelectPage("fab"));
    TDrawListView* fab = reg.CurrentList();
    fab->SelectRow(RowOf(fab, "B2"));
    reg.ButtonOpenClick();
    // The fixture keeps the paths handed to the desktop, so the request can be checked without
    // starting a program.
    EXPECT_EQ(dialogs.opened.back(), (model / "kdw/fab/B2.flx").string());
    EXPECT_EQ(dialogs.messages.back(), "Please install FelixCad to view this drawing");
    EXPECT_TRUE(main.DrawingWindows().empty());

    // FindFelixCad is replaceable, so the test decides whether a program is found; an empty path
    // means none.
    reg.FindFelixCad = [] { return std::string(); };
    reg.ButtonPrintClick();
    EXPECT_EQ(dialogs.messages.back(), "Failed to open FelixCad DDE link");
    reg.FindFelixCad = [&program] { return program.string(); };
    fab->SelectRow(RowOf(fab, "B10"), true); // no .flx file: skipped
    // The count is compared afterwards to show that skipping B10 brings no message.
    const std::size_t before = dialogs.messages.size();
    reg.ButtonPrintClick();
    EXPECT_EQ(dialogs.messages.size(), before);
    // Exactly one run, for B2 alone, with three arguments. The record is read straight after the
    // click, so printing must not return before the program has finished.
    EXPECT_EQ(regtest::ReadAll(record), "-i\n-p\n" + (model / "kdw/fab/B2.flx").string() + "\n");
}

// The program of a type comes from the user's associations before the system's, and from the
// Exec line of the desktop entry they name, without its field codes.
TEST(DesktopProgram, FollowsTheAssociationsToTheEntrysProgram) {
    QTemporaryDir folder;
    const fs::path root = folder.path().toStdString();
    const fs::path program = root / "bin/felix";
    WriteFile(program, "#!/bin/sh\n");
    fs::permissions(program, fs::perms::owner_all);
    // The default list names missing.desktop first, for which there is no entry, so the search has
    // to go on to felix.desktop.
    WriteFile(root / "config/mimeapps.list",
              "[Removed Associations]\napplication/x-felixcad=other.desktop;\n"
              "[Default Applications]\napplication/x-felixcad=missing.desktop;felix.desktop;\n");
    // The system's association, which may only count once the user's list is removed below.
    WriteFile(root / "system/applications/mimeinfo.cache",
              "[MIME Cache]\napplication/x-felixcad=other.desktop;\n");
    // The path is quoted and followed by an option and a field code; the expected result is the
    // bare path, without the quotes or anything after it.
    WriteFile(root / "data/applications/felix.desktop",
              "[Desktop Entry]\nName=Felix\nExec=\"" + program.string() + "\" -x %f\n");
    WriteFile(root / "system/applications/other.desktop", "[Desktop Entry]\nExec=/bin/true %U\n");
    // All four variables are set, so the associations of the machine the test runs on cannot
    // affect the result.
    const std::vector<std::pair<const char*, fs::path>> environment{
        {"XDG_CONFIG_HOME", root / "config"},
        {"XDG_CONFIG_DIRS", root / "none"},
        {"XDG_DATA_HOME", root / "data"},
        {"XDG_DATA_DIRS", root / "system"}};
    // qgetenv gives a null array for a variable that is not set and an empty one for a variable
    // set to nothing. The difference is needed to restore the environment at the end.
    std::vector<QByteArray> saved;
    for (const auto& [name, value] : environment) {
        saved.push_back(qgetenv(name));
        qputenv(name, QByteArray::fromStdString(value.string()));
    }
    EXPECT_EQ(DesktopProgramFor("application/x-felixcad"), program.string());
    EXPECT_EQ(DesktopProgramFor("application/x-unknown"), "");
    fs::remove(root / "config/mimeapps.list");
    // The same question now gets another answer, so the files must be read anew at each call and
    // not remembered.
    EXPECT_EQ(DesktopProgramFor("application/x-felixcad"), "/bin/true");
    // The checks above are EXPECTs, which let the test go on after a failure, so this is still
    // reached and later tests find the environment as it was.
    for (std::size_t i = 0; i < environment.size(); ++i) {
        if (saved[i].isNull())
            qunsetenv(environment[i].first);
        else
            qputenv(environment[i].first, saved[i]);
    }
}

} // namespace
