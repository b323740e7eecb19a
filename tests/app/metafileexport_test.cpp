// File > Export to Metafile on the active drawing window.
#include "app_fixture.h"

#include "metafileexport.h"

#include <QAction>
#include <QProcess>

namespace {

// The square of the fixture; "flat" is a drawing of one horizontal line.
bool FlatOrSquare(TDrawing& drawing, const std::string& path, bool preferModelXRefs) {
    if (QFileInfo(QString::fromStdString(path)).completeBaseName() != "flat")
        return SquareLoader(drawing, path, preferModelXRefs);
    drawing.SetCurrentAttrs(drawing.AddLayer("0", 7, 0.001, 1), 0, 0.0, 1);
    drawing.AddLine({0, 0}, {1000, 0});
    return true;
}

class MetafileExportTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        SetDrawingLoader(FlatOrSquare);
    }
};

// The export writes a file its format's independent reader takes.
TEST_F(MetafileExportTest, ExportToMetafileWritesWhatAReaderAccepts) {
    struct Case {
        const char* file;
        QString reader;
        QStringList arguments; // %1 the metafile, %2 the SVG
    };
    const std::vector<Case> cases{
        {"out.EMF", "emf2svg-conv", {"-i", "%1", "-o", "%2"}},
        {"out.wmf", "wmf2svg", {"-o", "%2", "%1"}},
        {"out", "emf2svg-conv", {"-i", "%1", "-o", "%2"}}, // the dialog adds ".emf"
    };
    TMainForm& main = Main();
    EXPECT_FALSE(main.Commands().Action("FileExportMetafile")->isVisible()); // no drawing
    main.OpenDrawing(File("A1.kdw"));
    EXPECT_TRUE(main.Commands().Action("FileExportMetafile")->isVisible());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The real dialog adds the default extension; the recorded one is handed the full name.
        QString file = dir.filePath(c.file);
        if (!file.contains('.'))
            file += ".emf";
        dialogs.saveNames.push_back(file.toStdString());
        main.Commands().Action("FileExportMetafile")->trigger();
        ASSERT_TRUE(QFileInfo::exists(file));
        const QString svg = file + ".svg";
        QStringList arguments;
        for (const QString& argument : c.arguments)
            arguments << QString(argument).replace("%1", file).replace("%2", svg);
        QProcess reader;
        reader.start(c.reader, arguments);
        ASSERT_TRUE(reader.waitForFinished(30000));
        EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
        QFile out(svg);
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        EXPECT_TRUE(out.readAll().contains("<svg"));
    }
    EXPECT_EQ(dialogs.saveDialogs.front(),
              "Export to File|" + MetafileFilter().toStdString() + "|emf");
    EXPECT_TRUE(dialogs.messages.empty());

    // A cancelled dialog writes nothing; a box without height says so.
    const auto before = QDir(dir.path()).entryList(QDir::Files);
    main.Commands().Action("FileExportMetafile")->trigger();
    main.OpenDrawing(File("flat.kdw"));
    dialogs.saveNames.push_back(dir.filePath("flat.emf").toStdString());
    main.Commands().Action("FileExportMetafile")->trigger();
    EXPECT_EQ(dialogs.messages, (std::vector<std::string>{"Nothing to Draw !"}));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("flat.emf")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), before.size() + 1); // flat.kdw
}

} // namespace
