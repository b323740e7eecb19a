#pragma once
// A main window on the offscreen platform with settings in memory, recorded dialogs and
// drawings built in memory for any existing file path.

#include "childform.h"
#include "dialogs.h"
#include "drawing.h"
#include "drawingfile.h"
#include "mainform.h"
#include "scrollview.h"
#include "settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

class TMapStore : public TSettingsStore {
public:
    explicit TMapStore(std::map<std::string, std::string>* values) : values_(values) {}
    std::optional<std::string> ReadSetting(const std::string& name) const override {
        auto found = values_->find(name);
        if (found == values_->end())
            return std::nullopt;
        return found->second;
    }
    void WriteSetting(const std::string& name, const std::string& text) override {
        (*values_)[name] = text;
    }

private:
    std::map<std::string, std::string>* values_;
};

// A drawing of two lines spanning (0, 0)-(1000, 1000) for files named *.kdw; files whose name
// holds "bad" fail to load.
inline bool SquareLoader(TDrawing& drawing, const std::string& path, bool) {
    if (path.find("bad") != std::string::npos)
        return false;
    TLayerDef* layer = drawing.AddLayer("0", 7, 0.001, 1);
    drawing.SetCurrentAttrs(layer, RGBColor(255, 0, 0), 0.0, 1);
    drawing.AddLine({0, 0}, {1000, 1000});
    drawing.AddLine({0, 1000}, {1000, 0});
    drawing.Name = QFileInfo(QString::fromStdString(path)).completeBaseName().toStdString();
    return true;
}

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDrawingLoader(SquareLoader);
        guard_ = std::make_unique<TDialogsGuard>(dialogs);
    }
    void TearDown() override {
        main_.reset();
        guard_.reset();
        SetDrawingLoader({});
    }

    TMainForm& Main(std::vector<std::string> arguments = {}) {
        main_ = std::make_unique<TMainForm>(std::move(arguments),
                                            std::make_unique<TMapStore>(&settings));
        main_->resize(1200, 900);
        main_->show();
        // The command line is processed once the frame is up.
        QCoreApplication::processEvents();
        return *main_;
    }

    std::string File(const QString& name) {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("999\r\n");
        return path.toStdString();
    }

    QTemporaryDir dir;
    std::map<std::string, std::string> settings;
    TRecordingDialogs dialogs;
    std::unique_ptr<TMainForm> main_;

private:
    std::unique_ptr<TDialogsGuard> guard_;
};

// Gtest prints QStrings as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
