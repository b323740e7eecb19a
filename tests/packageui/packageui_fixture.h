#pragma once
// A main window (offscreen, settings in memory, recorded dialogs) beside a small model folder
// written by the test: "M1" with fabrication drawings B1 and B2 on base drawing "BASE1".

#include "app_fixture.h"
#include "registertestutil.h"

#include "mainform.h"
#include "packagecommands.h"
#include "ziptool.h"

#include <QAction>

#include <algorithm>

namespace pkgtest {

namespace fs = std::filesystem;
using regtest::DatFile;
using regtest::ReadAll;
using regtest::WriteFile;

inline std::string KdwText(const std::string& base = "null") {
    return "999\r\n7.1\r\n' '\r\n'" + base + "'\r\n0.000,0.000,100.000,100.000\r\n";
}

inline bool Has(const std::vector<std::string>& list, const std::string& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

class PackageUiTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        root = fs::path(dir.path().toStdString());
    }

    fs::path MakeModel(const std::string& version = "98") const {
        const fs::path model = root / "M1";
        WriteFile(model / "par/model.par", "MODEL PARAMETERS\r\n");
        WriteFile(model / "log/version.txt", "v1\r\n");
        if (version == "98")
            WriteFile(model / "mod/memsticks.fe", "members");
        WriteFile(model / "kdw/fab/draw.dat", DatFile({{"B1"}, {"B2"}}, version));
        WriteFile(model / "kdw/fab/B1.kdw", KdwText("BASE1"));
        WriteFile(model / "kdw/fab/B1_SAFE.kdw", KdwText());
        WriteFile(model / "kdw/fab/B2.kdw", KdwText());
        WriteFile(model / "dwgs/BASE1.kdw", KdwText());
        WriteFile(model / "dwgs/logo.kdw", KdwText());
        return model;
    }

    // Runs a menu command by its name.
    void Run(TMainForm& main, const char* command) {
        main.UpdateMenuItems();
        main.Commands().Action(command)->trigger();
    }

    bool Visible(TMainForm& main, const char* command) {
        main.UpdateMenuItems();
        return main.Commands().Action(command)->isVisible();
    }

    // A package of the model made through File > Create Package, holding the given fabrication
    // drawings (added as the register's Add button does).
    fs::path CreatePackage(TMainForm& main, const fs::path& model,
                           const std::vector<std::string>& marks, const std::string& name) {
        main.SetModel(model.string());
        const fs::path file = root / name;
        dialogs.saveNames.push_back(file.string());
        Run(main, "FileCreatePackage");
        std::vector<TDrawingRef> refs;
        for (const std::string& m : marks)
            refs.push_back({"fab", m});
        if (!refs.empty()) {
            EXPECT_GT(main.Package().Engine().AddDrawings(model.string(), refs, false, false), 0);
        }
        return file;
    }

    fs::path root;
};

} // namespace pkgtest
