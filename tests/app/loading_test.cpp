// Reading a drawing keeps the program alive: the frame is up before the command line's files are
// read, the progress window handles events between steps, and Cancel stops the read.
#include "app_fixture.h"

#include "drawkdw.h"
#include "messages.h"
#include "progress.h"

#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWindow>

namespace {

// A drawing that takes a while to read: a hundred progress steps a few milliseconds apart, each
// one a point where the user may have cancelled.
bool SlowLoader(TDrawing& drawing, const std::string& path, bool preferModel) {
    Messages().ProgressRange(0, 100);
    for (int step = 0; step <= 100; ++step) {
        Messages().ProgressPosition(step);
        CheckProgressCancelled();
        QThread::msleep(3);
    }
    return SquareLoader(drawing, path, preferModel);
}

class LoadingTest : public AppTest {};

TEST_F(LoadingTest, CancelInTheProgressWindowStopsTheReadAndClosesTheWindowQuietly) {
    TMainForm& main = Main();
    ASSERT_TRUE(main.OpenDrawing(File("GA1.kdw")));
    TChildForm* before = main.ActiveDrawingWindow();

    bool clicked = false;
    SetDrawingLoader([&](TDrawing& drawing, const std::string& path, bool preferModel) {
        // The click waits in the queue; only the progress window's event handling delivers it.
        QTimer::singleShot(0, main.Progress()->CancelButton(), [&] {
            clicked = true;
            main.Progress()->CancelButton()->click();
        });
        return SlowLoader(drawing, path, preferModel);
    });
    EXPECT_FALSE(main.OpenDrawing(File("B1.kdw")));
    EXPECT_TRUE(clicked);
    QCoreApplication::processEvents();
    EXPECT_EQ(main.DrawingWindows().size(), 1u);
    EXPECT_EQ(main.ActiveDrawingWindow(), before);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_FALSE(main.Progress()->isVisible());
    EXPECT_FALSE(main.Progress()->CancelButton()->isVisible());

    // Not remembered as open: the next try reads the file.
    SetDrawingLoader(SlowLoader);
    EXPECT_TRUE(main.OpenDrawing(dir.filePath("B1.kdw").toStdString()));
    EXPECT_EQ(main.DrawingWindows().size(), 2u);
    EXPECT_EQ(main.StatusText(1), "2 objects");
}

TEST_F(LoadingTest, OtherWindowsTakeNoInputWhileADrawingIsRead) {
    TMainForm& main = Main();
    Qt::WindowModality during = Qt::NonModal;
    bool cancelShown = false;
    SetDrawingLoader([&](TDrawing& drawing, const std::string& path, bool preferModel) {
        during = main.Progress()->windowModality();
        cancelShown = main.Progress()->CancelButton()->isVisible();
        return SquareLoader(drawing, path, preferModel);
    });
    ASSERT_TRUE(main.OpenDrawing(File("GA1.kdw")));
    EXPECT_EQ(during, Qt::ApplicationModal);
    EXPECT_TRUE(cancelShown);
    // Other work that shows progress is not cancellable and blocks nothing.
    EXPECT_EQ(main.Progress()->windowModality(), Qt::NonModal);
}

TEST_F(LoadingTest, CommandLineFilesAreReadOnceTheFrameIsOnTheScreen) {
    const std::string path = File("GA1.kdw");
    bool frameShown = false;
    TMainForm* frame = nullptr;
    SetDrawingLoader([&](TDrawing& drawing, const std::string& file, bool preferModel) {
        frameShown = frame && frame->windowHandle() && frame->windowHandle()->isExposed();
        return SquareLoader(drawing, file, preferModel);
    });
    main_ = std::make_unique<TMainForm>(std::vector<std::string>{path},
                                        std::make_unique<TMapStore>(&settings));
    frame = main_.get();
    main_->resize(1200, 900);
    main_->show();
    EXPECT_TRUE(main_->DrawingWindows().empty()); // nothing is read inside show()
    QCoreApplication::processEvents();
    EXPECT_TRUE(main_->StartupDone());
    ASSERT_EQ(main_->DrawingWindows().size(), 1u);
    EXPECT_TRUE(frameShown);
}

// Both readers stop at a progress step once the user has cancelled, and give back what they read.
TEST_F(LoadingTest, BothReadersStopWhenCancelled) {
    SetDrawingLoader({});
    TKDWDrawing written;
    written.Clear();
    TLayerDef* layer = written.AddLayer("STEEL", 3, 0.35, 1);
    written.SetCurrentAttrs(layer, 0, 0.35, 1);
    for (int i = 0; i < 2000; ++i)
        written.AddLine({0, double(i)}, {400, double(i)});
    written.ComputeExtents();
    const std::string kdw = dir.filePath("B1.kdw").toStdString();
    ASSERT_TRUE(written.WriteDrawing(kdw));
    const std::string dxf = dir.filePath("PLAN.dxf").toStdString();
    {
        QFile file(QString::fromStdString(dxf));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("0\nSECTION\n2\nENTITIES\n");
        for (int i = 0; i < 2000; ++i)
            file.write(QString("0\nLINE\n8\n0\n10\n0\n20\n%1\n11\n400\n21\n%1\n").arg(i).toUtf8());
        file.write("0\nENDSEC\n0\nEOF\n");
    }
    for (const std::string& path : {kdw, dxf}) {
        SCOPED_TRACE(path);
        TRecordingMessages read(true);
        TRecordingMessages cancelled(true);
        cancelled.cancelAt = 1;
        auto whole = NewWindowDrawing();
        auto stopped = NewWindowDrawing();
        {
            TMessagesGuard guard(read);
            EXPECT_TRUE(LoadWindowDrawing(*whole, path, false));
        }
        {
            TMessagesGuard guard(cancelled);
            EXPECT_FALSE(LoadWindowDrawing(*stopped, path, false));
        }
        EXPECT_GE(whole->EntityCount(), 2000);
        EXPECT_EQ(stopped->EntityCount(), 0);
        EXPECT_TRUE(cancelled.messages.empty());
        EXPECT_LT(cancelled.lastPosition, read.lastPosition);
    }
}

} // namespace
