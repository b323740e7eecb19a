// Package commands of the File, View and Options menus.
#include "command.h"
#include "menus.h"

#include "mainform.h"
#include "packagecommands.h"
#include "packageprop.h"
#include "pkgoptions.h"
#include "userattributes.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

namespace {

// A non-empty path is the sole test for a current model; nothing is looked up on disk. The File
// commands below decide with it whether they are shown.
bool HasModel(const TMainForm& main) {
    return !main.ModelPath.empty();
}

// The same test for the package. Both paths can be set at once, and Add to Package depends on
// that.
bool HasPackage(const TMainForm& main) {
    return !main.PackagePath.empty();
}

// A closed box, for the Create Package button.
QIcon PackageIcon() {
    QPixmap pixmap(32, 32);
    // A new QPixmap has undefined contents, so it is cleared before anything is painted on it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(QColor(222, 184, 135));
    // The front of the box spans x 5 to 27 and y 11 to 28. The lid above it narrows to x 10 to 22
    // at y 4, and the vertical line at x 16 runs down the middle of both.
    p.drawRect(QRectF(5, 11, 22, 17));
    p.drawPolygon(QPolygonF({QPointF(5, 11), QPointF(10, 4), QPointF(22, 4), QPointF(27, 11)}));
    p.drawLine(QPointF(16, 4), QPointF(16, 28));
    return QIcon(pixmap);
}

// Without a model the command is hidden as well as disabled, by the same test.
class TFileCreatePackage : public TCommand {
public:
    static constexpr const char* Name = "FileCreatePackage";
    explicit TFileCreatePackage(TMainForm& main) : TCommand(main, "Cr&eate Package ...") {
        Action()->setIcon(PackageIcon());
        Action()->setToolTip("Create Package");
    }
    void Execute() override { CreatePackageCommand(Main()); }
    bool Enabled(const TMenuState&) const override { return HasModel(Main()); }
    bool Visible(const TMenuState&) const override { return HasModel(Main()); }
};

class TFileAddToPackage : public TCommand {
public:
    static constexpr const char* Name = "FileAddToPackage";
    explicit TFileAddToPackage(TMainForm& main) : TCommand(main, "&Add to Package ...") {}
    void Execute() override { AddToPackageCommand(Main()); }
    // Needs a package to add to and a model to take from, whereas extracting and closing need just
    // the package.
    bool Visible(const TMenuState&) const override {
        return HasPackage(Main()) && HasModel(Main());
    }
};

class TFileExtractPackage : public TCommand {
public:
    static constexpr const char* Name = "FileExtractPackage";
    explicit TFileExtractPackage(TMainForm& main) : TCommand(main, "E&xtract Package ...") {}
    void Execute() override { ExtractPackageCommand(Main()); }
    bool Visible(const TMenuState&) const override { return HasPackage(Main()); }
};

class TFileSaveChanges : public TCommand {
public:
    static constexpr const char* Name = "FileSaveChanges";
    explicit TFileSaveChanges(TMainForm& main) : TCommand(main, "Save C&hanges ...") {}
    void Execute() override { SaveChangesCommand(Main()); }
    // Delegates to Visible, so the item cannot be shown but disabled, or the reverse, when the
    // condition below is changed.
    bool Enabled(const TMenuState& state) const override { return Visible(state); }
    bool Visible(const TMenuState&) const override {
        // Both parts must hold: the package has changes and ZipMode is not 3. In mode 3 the item
        // stays away even when the package has changed.
        return PackageChanged(Main()) && Main().ZipMode != 3;
    }
};

class TFileClosePackage : public TCommand {
public:
    static constexpr const char* Name = "FileClosePackage";
    explicit TFileClosePackage(TMainForm& main) : TCommand(main, "C&lose Package") {}
    void Execute() override { ClosePackageCommand(Main()); }
    bool Visible(const TMenuState&) const override { return HasPackage(Main()); }
};

// Overrides neither Enabled nor Visible, so no model or package is required here and the defaults
// of TCommand apply.
class TFileSendMail : public TCommand {
public:
    static constexpr const char* Name = "FileSendMail";
    explicit TFileSendMail(TMainForm& main) : TCommand(main, "Send &Mail ...") {}
    void Execute() override { SendMailCommand(Main()); }
};

// Shows the package's properties. It also looks after the separator above its item, because a
// separator has no command of its own that could hide it.
class TViewPackageProperties : public TCommand {
public:
    static constexpr const char* Name = "ViewPackageProperties";
    explicit TViewPackageProperties(TMainForm& main) : TCommand(main, "&Package Properties") {}
    void Execute() override {
        TMainForm& main = Main();
        // Only modes 2 and 3 go on to the properties. This is a separate test from Visible, which
        // looks at the package path and not at the mode.
        if (main.ZipMode != 2 && main.ZipMode != 3)
            return;
        // hide is a callable that may be unset, so it is tested before the call. The register is
        // out of the way before the properties appear.
        if (main.Package().Register.hide)
            main.Package().Register.hide();
        ShowPackageProperties(main);
    }
    // This query has a side effect: it gives the separator the same visibility as the item.
    // Without it, a lone line would be left in the View menu whenever no package is open. The
    // separator therefore changes only when Visible is asked.
    bool Visible(const TMenuState&) const override {
        const bool visible = HasPackage(Main());
        if (separator_)
            separator_->setVisible(visible);
        return visible;
    }
    // The separator before the item shows with it.
    void SetSeparator(QAction* separator) { separator_ = separator; }

private:
    // Null until AddPackageViewCommands sets it, which is why Visible tests it. The menu that
    // created the separator owns it.
    QAction* separator_ = nullptr;
};

class TOptionsUserAttribute : public TCommand {
public:
    static constexpr const char* Name = "OptionsUserAttribute";
    explicit TOptionsUserAttribute(TMainForm& main) : TCommand(main, "&User Attribute ...") {}
    void Execute() override { ShowUserAttributeDialog(Main()); }
};

class TOptionsPackageOptions : public TCommand {
public:
    static constexpr const char* Name = "OptionsPackageOptions";
    explicit TOptionsPackageOptions(TMainForm& main) : TCommand(main, "P&ackage Options ...") {}
    void Execute() override { ShowPackageOptions(Main()); }
};

} // namespace

void AddPackageFileCommands(TMainForm& main, TCommandContainer& commands, QMenu& menu) {
    menu.addAction(commands.Add<TFileCreatePackage>(main).Action());
    menu.addAction(commands.Add<TFileAddToPackage>(main).Action());
    menu.addAction(commands.Add<TFileExtractPackage>(main).Action());
    menu.addAction(commands.Add<TFileSaveChanges>(main).Action());
    menu.addAction(commands.Add<TFileClosePackage>(main).Action());
    menu.addSeparator();
    menu.addAction(commands.Add<TFileSendMail>(main).Action());
}

void AddPackageViewCommands(TMainForm& main, TCommandContainer& commands, QMenu& menu) {
    // The separator must be added before the item to stand above it, and at that point the command
    // does not exist yet. It is handed over afterwards through SetSeparator.
    QAction* separator = menu.addSeparator();
    auto& properties = commands.Add<TViewPackageProperties>(main);
    properties.SetSeparator(separator);
    menu.addAction(properties.Action());
}

// These two items are appended without a separator, directly after the status codes item;
// AddOptionsMenu puts the separators around the group.
void AddPackageOptionCommands(TMainForm& main, TCommandContainer& commands, QMenu& menu) {
    menu.addAction(commands.Add<TOptionsUserAttribute>(main).Action());
    menu.addAction(commands.Add<TOptionsPackageOptions>(main).Action());
}
