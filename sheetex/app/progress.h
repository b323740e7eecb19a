#pragma once
// The one shared progress window ("Progress"): a text line and a bar from 0 to 100. The file
// readers drive it through the message seam (TQtMessages). While a drawing is read the window
// keeps the program painting (events are handled between steps, other windows take no input) and
// offers Cancel.

#include "messages.h"

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;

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

    // Shows Cancel and blocks input to the other windows while the work runs.
    void SetCancellable(bool cancellable);
    bool Cancellable() const { return cancellable_; }
    bool Cancelled() const { return cancelled_; }
    // Handles waiting events (paints, the Cancel button) at most every few hundredths of a second.
    void KeepResponsive();
    QPushButton* CancelButton() const { return cancel_; }

protected:
    void reject() override;

private:
    QLabel* label_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    QElapsedTimer sinceEvents_;
    bool cancellable_ = false;
    bool cancelled_ = false;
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
    void ProgressCancellable(bool cancellable) override;
    bool ProgressCancelled() const override;

private:
    TProgressDlg* progress_;
};
