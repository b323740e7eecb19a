#pragma once
// The one shared progress window ("Progress"): a text line and a bar from 0 to 100. The file
// readers drive it through the message seam (TQtMessages).

#include "messages.h"

#include <QDialog>

class QLabel;
class QProgressBar;

class TProgressDlg : public QDialog {
    Q_OBJECT
public:
    explicit TProgressDlg(QWidget* parent = nullptr);

    void SetText(const QString& text);
    // The readers give any range; the bar shows it scaled to 0..100.
    void SetRange(long long minimum, long long maximum);
    void SetPosition(long long position);
    int Percent() const;
    QString Text() const;

private:
    QLabel* label_;
    QProgressBar* bar_;
    long long minimum_ = 0;
    long long maximum_ = 100;
};

// The message seam of the drawing core, answered by the program: messages go to Dialogs(),
// progress to the shared progress window (when there is one).
class TQtMessages : public TMessages {
public:
    explicit TQtMessages(TProgressDlg* progress) : progress_(progress) {}
    void Message(const std::string& text, const std::string& caption) override;
    bool HasProgress() const override { return progress_ != nullptr; }
    void ProgressCaption(const std::string& text) override;
    void ProgressText(const std::string& text) override;
    void ProgressRange(long long minimum, long long maximum) override;
    void ProgressPosition(long long position) override;
    void ProgressShow() override;
    void ProgressHide() override;

private:
    TProgressDlg* progress_;
};
