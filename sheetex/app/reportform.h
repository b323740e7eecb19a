#pragma once
// A report window: an MDI child showing a text report of the model in a fixed-pitch font,
// read-only, without word wrap. It remembers the full path of its file.

#include <QMdiSubWindow>

#include <string>

class QPlainTextEdit;
class TMainForm;

class TReportForm : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit TReportForm(TMainForm* main);

    // Loads the file's lines (the progress window shows the read); the caption becomes the
    // file name. False when the file cannot be read: the window stays empty.
    bool LoadFile(const std::string& path);

    const std::string& FilePath() const { return filePath_; }
    QPlainTextEdit* Text() const { return text_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TMainForm* main_;
    QPlainTextEdit* text_;
    std::string filePath_;
};
