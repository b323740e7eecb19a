/*
 * Shows the properties of the open package in a modal dialog and writes edited comments back.
 * ShowPackageProperties builds the form, Load fills it from header.txt and comments.txt in the
 * engine's root folder, and on OK SaveComments writes to the path that Load kept, so Load must run
 * first. The text goes into the unpacked file, and MarkPackageFile then reports the change to the
 * engine and the main window.
 */
#include "packageprop.h"

#include "dialogs.h"
#include "mainform.h"
#include "packagecommands.h"
#include "packageheader.h"
#include "ziptool.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace {

constexpr int PackagePropertiesHelp = 407;

QLineEdit* ReadOnlyField() {
    auto* field = new QLineEdit;
    field->setReadOnly(true);
    return field;
}

bool IsFile(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).isFile();
}

// A file of the package root in the temporary folder; extracted when it is not there yet.
std::string PackageFile(TZipTool& engine, const std::string& name) {
    // A copy already in the temporary folder wins, so comments saved earlier show up again instead
    // of the packed text. Only a missing file is extracted, and an empty result means that this
    // failed.
    const std::string path = engine.RootFolder() + "/" + name;
    if (IsFile(path) || !engine.ExtractPackageFile(name).empty())
        return path;
    return {};
}

} // namespace

// The fields are made without a parent; the layouts hand them to the dialog, which then owns and
// deletes them.
TPackagePropForm::TPackagePropForm(TMainForm& main)
    : QDialog(&main), main_(main), location_(ReadOnlyField()), created_(ReadOnlyField()),
      creator_(ReadOnlyField()), version_(ReadOnlyField()), comments_(new QPlainTextEdit) {
    auto* form = new QFormLayout;
    form->addRow("Location:", location_);
    form->addRow("Created:", created_);
    form->addRow("Creator:", creator_);
    form->addRow("Version:", version_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                         QDialogButtonBox::Help);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [this] { main_.ShowHelp(PackagePropertiesHelp); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel("Comments:"));
    layout->addWidget(comments_, 1);
    layout->addWidget(buttons);
    resize(480, 400);
}

void TPackagePropForm::Load(TZipTool& engine, const std::string& packagePath) {
    setWindowTitle(QString::fromStdString("Package Properties - " + packagePath));
    location_->setText(QString::fromStdString(packagePath));
    created_->clear();
    creator_->clear();
    TPackageHeader header;
    const std::string headerFile = PackageFile(engine, "header.txt");
    if (!headerFile.empty())
        ReadHeaderFile(headerFile, header);
    // Date and creator need a header of more than one line; otherwise both boxes stay empty as
    // cleared above.
    if (header.lines.size() > 1) {
        created_->setText(QString::fromStdString(header.Line(1)));
        creator_->setText(QString::fromStdString(header.Line(2)));
    }
    version_->setText(QString::fromStdString(header.Version()));

    comments_->clear();
    commentsFile_ = PackageFile(engine, "comments.txt");
    if (!commentsFile_.empty()) {
        QFile file(QString::fromStdString(commentsFile_));
        if (file.open(QIODevice::ReadOnly)) {
            QString text = QString::fromUtf8(file.readAll());
            // Carriage returns go, and one final line break is cut because SaveComments adds one.
            // Without the cut, each round of loading and saving would add an empty line.
            text.remove('\r');
            if (text.endsWith('\n'))
                text.chop(1);
            comments_->setPlainText(text);
        }
    } else {
        // There is no comments file yet, but the path is set all the same so that SaveComments can
        // create it there.
        commentsFile_ = engine.RootFolder() + "/comments.txt";
    }
    comments_->setFocus();
}

bool TPackagePropForm::SaveComments() {
    QString text = comments_->toPlainText();
    QByteArray bytes;
    // Each line ends in CR LF, the last one included: the lines "a" and "b" become six bytes. An
    // empty box gives an empty file, not a lone line break.
    if (!text.isEmpty())
        bytes = (text.replace('\n', "\r\n") + "\r\n").toUtf8();
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves the old comments as they were. The file is marked changed only after the commit.
    QSaveFile file(QString::fromStdString(commentsFile_));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return false;
    MarkPackageFile(main_, commentsFile_);
    return true;
}

bool ShowPackageProperties(TMainForm& main) {
    TZipTool& engine = main.Package().Engine();
    if (main.PackagePath.empty() || engine.Root().empty())
        return false;
    TPackagePropForm form(main);
    form.Load(engine, main.PackagePath);
    if (form.exec() != QDialog::Accepted)
        return false;
    if (!form.SaveComments()) {
        Dialogs().Message("Cannot save comments \"" + form.CommentsFile() + "\"", "");
        return false;
    }
    return true;
}
