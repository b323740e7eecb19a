// Mark-up of a drawing window: saved to the drawing's "_NOTES.kdw" file and merged again on
// opening, the question on closing a changed window, and Copy, Cut and Paste through the
// clipboard.
#include "app_fixture.h"

#include "drawkdw.h"
#include "markupclipboard.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QMimeData>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// A KDW drawing of one line on layer "0".
const char* const DrawingText = "999\r\n7.1\r\n' '\r\n'null'\r\n0.000,0.000,1000.000,1000.000\r\n"
                                "1\r\n1\r\n'0',7,1,1\r\n4\r\n1,0,1,1,0,0,0\r\n"
                                "0.000,0.000,1000.000,1000.000\r\n-1\r\n";

// Binary mode keeps the \r\n line ends, so the result can be compared byte for byte with
// DrawingText. A file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The mark-up of a window, one line per entity, in list order.
std::string Markup(const TChildForm& child) {
    std::string out;
    char line[256];
    for (const TDrawObj* entity : child.Drawing()->Entities) {
        // Entities on other layers are skipped, so the drawing's own line on layer "0" never shows
        // up in the result.
        if (entity->Layer != child.MarkupLayer())
            continue;
        if (entity->Kind() == TEntityKind::Line) {
            const auto* l = static_cast<const TLine*>(entity);
            std::snprintf(line, sizeof line, "line %.3f,%.3f %.3f,%.3f\n", l->Start().x,
                          l->Start().y, l->End().x, l->End().y);
        } else if (entity->Kind() == TEntityKind::Text) {
            const auto* t = static_cast<const TText*>(entity);
            std::snprintf(line, sizeof line, "text %.3f,%.3f [%s] %.3f %.3f\n", t->Origin.x,
                          t->Origin.y, t->Text.c_str(), t->Height, t->Angle);
        } else if (entity->Kind() == TEntityKind::Arc) {
            const auto* a = static_cast<const TArc*>(entity);
            std::snprintf(line, sizeof line, "arc %.3f,%.3f %.3f %.3f %.3f\n", a->Centre.x,
                          a->Centre.y, a->Radius, a->StartAngle, a->EndAngle);
        } else {
            // An entity of another kind still gives a line with its number, so an unexpected one
            // changes the text instead of going unnoticed.
            std::snprintf(line, sizeof line, "kind %d\n", int(entity->Kind()));
        }
        out += line;
    }
    return out;
}

// Fixture for tests with real files: Drawing writes one, Open shows it, MarkUp sets the attributes
// that added entities take, and Action and Trigger work through the main window's commands as a
// user would.
class AnnotationsTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        SetDrawingLoader({}); // the real readers
    }

    std::string Drawing(const QString& name) {
        const std::string path = dir.filePath(name).toStdString();
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the path is handed on. A file of the same name is overwritten.
        std::ofstream(path, std::ios::binary) << DrawingText;
        return path;
    }

    TChildForm* Open(const std::string& path) {
        // The ASSERT macros need a function returning void, so a failure here is only recorded and
        // the test goes on.
        EXPECT_TRUE(main_->OpenDrawing(path));
        TChildForm* child = main_->ActiveDrawingWindow();
        EXPECT_TRUE(child && child->FilePath() == path);
        return child;
    }

    // Mark-up as the tools make it: on the mark-up layer with the drawing's current attributes.
    static TDrawing& MarkUp(TChildForm& child) {
        TDrawing& drawing = *child.Drawing();
        // Must run before entities are added: Markup finds them by this layer, so a line added
        // with other attributes would be missing from its result.
        drawing.SetCurrentAttrs(child.MarkupLayer(), RGBColor(255, 0, 0), 0.0, 1);
        return drawing;
    }

    QAction* Action(const char* name) {
        // The enabled states are brought up to date first, so that isEnabled reflects the
        // selection and changes made directly on the drawing just before.
        main_->UpdateMenuItems();
        return main_->Commands().Action(name);
    }
    void Trigger(const char* name) {
        QAction* action = Action(name);
        // Triggering a disabled QAction does nothing, so without this check a test could go on as
        // if the command had run. A failure leaves only this helper, not the calling test.
        ASSERT_TRUE(action->isEnabled()) << name;
        action->trigger();
    }
    size_t Windows() {
        // Lets queued events run before counting, so that closing work still waiting in the event
        // queue is done.
        QApplication::processEvents();
        return main_->DrawingWindows().size();
    }
};

TEST_F(AnnotationsTest, MarkupSavedClosedAndReopenedComesBackTheSame) {
    Main();
    const std::string path = Drawing("B1.kdw");
    TChildForm* child = Open(path);
    ASSERT_TRUE(child->OpenForMarkup());
    EXPECT_FALSE(Action("FileSave")->isEnabled());
    TDrawing& drawing = MarkUp(*child);
    drawing.AddLine({10.5, 20.25}, {300, 400});
    // KDW text puts strings between single quotes, so the quotes inside this one check that they
    // survive writing and reading.
    drawing.AddText({50, 60}, "it's 'quoted'", 12.5, 30);
    drawing.AddEntity(new TArc({500, 500}, 40, 0, 90, drawing.Current));
    const std::string before = Markup(*child);
    // Markup ends each entity with a line break, so three breaks mean the line, the text and the
    // arc are all there.
    ASSERT_EQ(std::count(before.begin(), before.end(), '\n'), 3);

    Trigger("FileSave");
    EXPECT_FALSE(drawing.Modified);
    EXPECT_FALSE(Action("FileSave")->isEnabled());
    const std::string notes = dir.filePath("B1_NOTES.kdw").toStdString();
    EXPECT_NE(ReadAll(notes).find("'$REDLINE'"), std::string::npos);
    EXPECT_EQ(ReadAll(path), DrawingText); // the drawing itself is never written

    Trigger("FileClose");
    EXPECT_EQ(Windows(), 0u);
    EXPECT_TRUE(dialogs.questions.empty()); // nothing was left unsaved

    child = Open(path);
    EXPECT_EQ(Markup(*child), before);
    EXPECT_EQ(child->Drawing()->Name, "B1");
    EXPECT_EQ(child->Drawing()->EntityCount(), 4); // the drawing's own line and the mark-up
    // Merging the notes on opening must not count as a change, or closing an untouched window
    // would ask to save.
    EXPECT_FALSE(child->Drawing()->Modified);
    EXPECT_TRUE(child->OpenForMarkup());
    // Opening again shows the same window without merging the notes twice.
    EXPECT_EQ(Open(path), child);
    EXPECT_EQ(Markup(*child), before);

    // With no window showing the drawing, its notes file opens in a window of its own, and
    // saving there writes that same file.
    Trigger("FileClose");
    main_->LoadDrawingNotes(path);
    child = main_->ActiveDrawingWindow();
    ASSERT_TRUE(child && child->FilePath() == notes);
    EXPECT_EQ(child->windowTitle(), "B1_NOTES.kdw");
    EXPECT_TRUE(child->OpenForMarkup());
    EXPECT_EQ(Markup(*child), before);
    MarkUp(*child).AddLine({1, 2}, {3, 4});
    EXPECT_TRUE(child->SaveChanges());
    // The full listing also shows that saving from the notes window made no "B1_NOTES_NOTES.kdw"
    // and left no temporary file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"B1.kdw", "B1_NOTES.kdw"}));
    Trigger("FileClose");
    child = Open(path);
    EXPECT_EQ(Markup(*child), before + "line 1.000,2.000 3.000,4.000\n");

    // With every mark-up deleted, saving removes the notes file instead of writing an empty one.
    child->Drawing()->SelectAll();
    // SelectAll took five entities: the drawing's line, the three first marks and the line added
    // later. Those off the mark-up layer leave the selection, so only the four marks are deleted.
    child->Drawing()->Selection.RemoveIf(
        [&](TDrawObj* e) { return e->Layer != child->MarkupLayer(); }, false);
    child->Drawing()->DeleteSelection();
    EXPECT_TRUE(child->SaveChanges());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(notes)));
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front();
}

TEST_F(AnnotationsTest, FailedSaveKeepsTheOldNotesAndTheWindow) {
    // A notes file whose temporary name beside it is longer than a file name may be, and a
    // folder where the notes file would go.
    const QString longName = QString(240, 'L');
    // With the long name the notes file has 240 + 10 = 250 characters, which still fits the usual
    // limit of 255, so the old notes can exist while a longer name beside them cannot.
    for (const bool folderInTheWay : {false, true}) {
        SCOPED_TRACE(folderInTheWay);
        Main();
        dialogs.messages.clear();
        const QString name = folderInTheWay ? QString("F1") : longName;
        const std::string path = Drawing(name + ".kdw");
        const std::string notes = dir.filePath(name + "_NOTES.kdw").toStdString();
        std::string old;
        if (folderInTheWay) {
            QDir().mkpath(QString::fromStdString(notes));
            old = "kept";
            std::ofstream(notes + "/keep") << old;
        } else {
            TKDWDrawing source;
            TLayerDef* layer = source.AddLayer("$REDLINE", 1, 0.001, 1);
            source.SetCurrentAttrs(layer, RGBColor(255, 0, 0), 0.0, 1);
            source.AddLine({1, 2}, {3, 4});
            // The old notes are made by the program's own formatter from the mark-up layer alone,
            // so that opening the drawing can merge them.
            old = source.FormatDrawing(layer);
            std::ofstream(notes, std::ios::binary) << old;
            ASSERT_EQ(ReadAll(notes), old);
        }
        TChildForm* child = Open(path);
        const std::string merged = Markup(*child);
        EXPECT_EQ(merged, folderInTheWay ? "" : "line 1.000,2.000 3.000,4.000\n");
        MarkUp(*child).AddLine({5, 6}, {7, 8});

        Trigger("FileSave");
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0], "Cannot write file \"" + notes + "\"");
        // The old content must outlive the failed save: the notes file itself in one case, the
        // file inside the folder in the other.
        EXPECT_EQ(ReadAll(folderInTheWay ? notes + "/keep" : notes), old);
        EXPECT_TRUE(child->Drawing()->Modified);
        EXPECT_TRUE(Action("FileSave")->isEnabled());

        // Closing with Yes tries again, fails again, and the window stays with its mark-up.
        dialogs.answers = {TAnswer::Yes};
        Trigger("FileClose");
        EXPECT_EQ(Windows(), 1u);
        EXPECT_EQ(Markup(*child), merged + "line 5.000,6.000 7.000,8.000\n");
        // The list was not cleared after the first failure, so the second one brings it to two.
        EXPECT_EQ(dialogs.messages.size(), 2u);
        main_.reset(); // closes the window; the default answer No discards
        // The folder is emptied only after the window is gone, then made again under the same path
        // because the next pass still uses it.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
    }
}

TEST_F(AnnotationsTest, CloseQuestionActsOnTheAnswer) {
    // Yes saves and closes, No closes and drops the mark-up, Cancel keeps the window and writes
    // nothing.
    struct Case {
        TAnswer answer;
        bool closed;
        bool notesWritten;
    } cases[] = {
        {TAnswer::Yes, true, true}, {TAnswer::No, true, false}, {TAnswer::Cancel, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.answer));
        Main();
        dialogs.questions.clear();
        const std::string path = Drawing("C1.kdw");
        const QString notes = dir.filePath("C1_NOTES.kdw");
        // The passes share one folder. Notes written by the Yes pass would otherwise be merged in
        // the No pass and make its check for a missing file fail.
        QFile::remove(notes);
        TChildForm* child = Open(path);
        MarkUp(*child).AddLine({1, 1}, {2, 2});

        dialogs.answers = {c.answer};
        Trigger("FileClose");
        EXPECT_EQ(dialogs.questions, std::vector<std::string>{"Save Changes to Drawing ?"});
        EXPECT_EQ(Windows(), c.closed ? 0u : 1u);
        EXPECT_EQ(QFileInfo::exists(notes), c.notesWritten);

        // Close All and closing the main window ask the same question.
        if (!c.closed) {
            // One Cancel for Close All and one for closing the main window; with the question from
            // FileClose that makes three.
            dialogs.answers = {TAnswer::Cancel, TAnswer::Cancel};
            EXPECT_FALSE(main_->CloseAllWindows());
            EXPECT_FALSE(main_->close());
            EXPECT_EQ(Windows(), 1u);
            EXPECT_EQ(dialogs.questions.size(), 3u);
            dialogs.answers = {TAnswer::Yes};
            EXPECT_TRUE(main_->close());
            EXPECT_EQ(Windows(), 0u);
            EXPECT_TRUE(QFileInfo::exists(notes));
        }
        main_.reset();
    }
}

class ClipboardTest : public AnnotationsTest {
protected:
    void TearDown() override {
        // The clipboard belongs to the application, not to the main window, so its content would
        // carry over into the next test, where Paste is expected to be disabled at first.
        QApplication::clipboard()->clear();
        AnnotationsTest::TearDown();
    }
    // Makes the window the active one, as a click on it does.
    TChildForm* Activate(TChildForm* child) {
        // Opening a file that is already shown brings up its window again, so no second window
        // appears and the mark-up stays.
        EXPECT_TRUE(main_->OpenDrawing(child->FilePath()));
        EXPECT_EQ(main_->ActiveDrawingWindow(), child);
        return child;
    }
};

TEST_F(ClipboardTest, CopyCutAndPasteMarkupBetweenWindows) {
    Main();
    TChildForm* a = Open(Drawing("A1.kdw"));
    TChildForm* b = Open(Drawing("B1.kdw"));
    TDrawing& drawingA = MarkUp(*a);
    TLine* first = drawingA.AddLine({100, 100}, {200, 300});
    TLine* second = drawingA.AddLine({200, 300}, {400, 100});
    drawingA.ClearSelection();
    drawingA.Selection.Append(first);
    drawingA.Selection.Append(second);
    // Cleared by hand after adding the lines, so that the later check proves that Copy does not
    // mark the drawing as changed.
    drawingA.Modified = false;

    Activate(a);
    EXPECT_FALSE(Action("EditPaste")->isEnabled());
    Trigger("EditCopy");
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->hasFormat(KdwMimeType));
    EXPECT_TRUE(data->hasText());
    EXPECT_TRUE(data->hasImage());
    // A copy of the bytes, needed at the end of the test when the clipboard has long held
    // something else.
    const QByteArray kdw = data->data(KdwMimeType);
    EXPECT_TRUE(kdw.startsWith("999\r\n"));
    EXPECT_TRUE(kdw.contains("'$REDLINE'"));
    EXPECT_EQ(data->text().toUtf8(), kdw);
    const QByteArray emf = data->data(EmfMimeType);
    ASSERT_GT(emf.size(), 88);
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    EXPECT_EQ(emf.left(4), QByteArray("\x01\x00\x00\x00", 4)); // the header record
    EXPECT_EQ(emf.mid(40, 4), QByteArray(" EMF"));
    EXPECT_EQ(data->data(EmfAltMimeType), emf);
    EXPECT_FALSE(drawingA.Modified);

    Activate(b);
    Trigger("EditPaste");
    const std::string pasted = Markup(*b);
    EXPECT_EQ(std::count(pasted.begin(), pasted.end(), '\n'), 2) << pasted;
    EXPECT_EQ(b->Drawing()->SelectionCount(), 2);
    EXPECT_TRUE(b->Drawing()->Modified);
    EXPECT_EQ(main_->StatusText(1), "2 object(s) selected");
    EXPECT_EQ(main_->CurrentTool(), main_->SelectTool());

    // Cut takes only mark-up: the drawing's own line stays even when it is selected.
    Activate(a);
    TDrawObj* own =
        drawingA.Entities.begin() != drawingA.Entities.end() ? *drawingA.Entities.begin() : nullptr;
    ASSERT_TRUE(own && own->Layer != a->MarkupLayer());
    drawingA.ClearSelection();
    drawingA.Selection.Append(own);
    drawingA.Selection.Append(second);
    main_->UpdateMenuItems();
    Trigger("EditCut");
    // Three entities less the selected mark-up line leaves two: the drawing's own line and the
    // first mark-up line, which was not selected.
    EXPECT_EQ(drawingA.EntityCount(), 2);
    EXPECT_EQ(Markup(*a), "line 100.000,100.000 200.000,300.000\n");
    EXPECT_TRUE(drawingA.Modified);
    EXPECT_FALSE(Action("EditCut")->isEnabled());

    Activate(b);
    Trigger("EditPaste");
    const std::string after = Markup(*b);
    // Cut replaced the clipboard content with its single line, so the paste adds one to the two
    // already there and selects only that one.
    EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), 3) << after;
    EXPECT_EQ(b->Drawing()->SelectionCount(), 1);

    // Plain text that is KDW pastes as well (another program's copy of it).
    QApplication::clipboard()->setText(QString::fromLatin1(kdw));
    Trigger("EditPaste");
    EXPECT_EQ(b->Drawing()->SelectionCount(), 2);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front();
}

TEST_F(ClipboardTest, TextThatIsNotKdwIsRefused) {
    Main();
    TChildForm* child = Open(Drawing("B1.kdw"));
    // The third text is given its length of 5 because it starts with a zero byte. The fourth
    // breaks off inside a layer name.
    const std::string bad[] = {"hello", "999\r\n7.1\r\n", std::string("\0\xff\x01-1", 5),
                               "999\r\n7.1\r\n' '\r\n'null'\r\n0,0,1,1\r\n0\r\n1\r\n'$RED"};
    for (size_t i = 0; i < std::size(bad); ++i) {
        SCOPED_TRACE(i);
        dialogs.messages.clear();
        auto* data = new QMimeData;
        // Odd cases go in under the KDW format and even ones as plain text, so both ways into
        // Paste meet bad data.
        if (i % 2)
            data->setData(KdwMimeType, QByteArray(bad[i].data(), qsizetype(bad[i].size())));
        else
            data->setText(QString::fromLatin1(bad[i].data(), qsizetype(bad[i].size())));
        // The clipboard takes ownership of the object, so it is not deleted here and each pass
        // makes a new one.
        QApplication::clipboard()->setMimeData(data);
        // Trigger requires the command to be enabled, so Paste is offered for these contents and
        // refuses them only on reading.
        Trigger("EditPaste");
        // The one entity is the drawing's own line: a text that fails partway must leave nothing
        // behind, neither entities nor a selection nor the changed mark.
        EXPECT_EQ(child->Drawing()->EntityCount(), 1);
        EXPECT_EQ(child->Drawing()->SelectionCount(), 0);
        EXPECT_FALSE(child->Drawing()->Modified);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        // Which message appears depends on the text, so either is accepted, but exactly one must
        // be shown.
        EXPECT_TRUE(dialogs.messages[0] == "Clipboard does not contain an KDW drawing !" ||
                    dialogs.messages[0] == "Error Reading KDW Entity Section")
            << dialogs.messages[0];
    }
}

} // namespace
