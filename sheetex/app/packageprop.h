#pragma once
// The package properties (`TPackagePropForm`): where the package is, when and by whom it was
// made, the model version, and its comments ("comments.txt"), which the reviewer may edit.

#include <QDialog>

#include <string>

class QLineEdit;
class QPlainTextEdit;
class TMainForm;
class TZipTool;

class TPackagePropForm : public QDialog {
    Q_OBJECT
public:
    explicit TPackagePropForm(TMainForm& main);

    // Fills the fields: the location, lines 1 to 3 of the header and the comments, the header
    // and the comments being extracted from the package when they are not unpacked yet.
    void Load(TZipTool& engine, const std::string& packagePath);
    // OK: the comments box is saved and the file marked changed, which makes the package
    // modified. False when the file cannot be written.
    bool SaveComments();

    QLineEdit* Location() const { return location_; }
    QLineEdit* CreationDate() const { return created_; }
    QLineEdit* Creator() const { return creator_; }
    QLineEdit* Version() const { return version_; }
    QPlainTextEdit* Comments() const { return comments_; }
    const std::string& CommentsFile() const { return commentsFile_; }

private:
    TMainForm& main_;
    QLineEdit* location_;
    QLineEdit* created_;
    QLineEdit* creator_;
    QLineEdit* version_;
    QPlainTextEdit* comments_;
    std::string commentsFile_;
};

// View > "&Package Properties": shows the properties of the open package modally. True when
// the comments were saved.
bool ShowPackageProperties(TMainForm& main);
