#pragma once
// The model chooser ("Select Quarrik Model"): a folder tree on the file system, the models of
// the current folder, a name edit and the mounted drives. It keeps the current model folder,
// which the setting "Model Path" brings back at the next start.

#include "selectmodel.h"

#include <QDialog>

#include <string>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QTreeView;
class TMainForm;

class TSelectModelDlg : public QDialog {
    Q_OBJECT
public:
    // Re-opens the model saved under "Model Path".
    explicit TSelectModelDlg(TMainForm* main);

    // A folder that is a model becomes the model folder (work folder its parent, name its last
    // component); any other clears the model. The main window's SetModel follows, the version
    // is recomputed and the model parameters are loaded.
    bool SetModelPath(const std::string& folder);
    // Writes "Model Path" (at program end).
    void SaveModelPath();

    const std::string& ModelFolder() const { return selection_.modelFolder; }
    const std::string& ModelName() const { return selection_.modelName; }
    const std::string& WorkFolder() const { return selection_.workFolder; }
    const std::string& ModelVersion() const { return selection_.modelVersion; }
    const std::string& CurrentFolder() const { return current_; }

    // The tree moved into a folder: a model is accepted at once, any other lists its models.
    void FolderChosen(const std::string& folder);
    // The models of the current folder (its model sub-folders, and "." when it is a model).
    void RebuildList();
    // OK with the name edit's text.
    void accept() override;

    QLineEdit* NameEdit() const { return name_; }
    QListWidget* ModelList() const { return models_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Takes a model folder as the chosen model and closes with OK.
    void AcceptModel(const std::string& folder);
    void MoveTo(const std::string& folder);

    TMainForm* main_;
    TModelSelection selection_;
    std::string current_;
    QLineEdit* name_;
    QListWidget* models_;
    QTreeView* tree_;
    QFileSystemModel* files_ = nullptr;
    QLabel* folderLabel_;
    QComboBox* drives_;
};
