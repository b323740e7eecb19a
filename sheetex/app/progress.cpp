/*
 * Shows how far a long piece of work has come, lets the user stop it, and passes the core's
 * messages on to this window and the dialogs. Each position reported through TQtMessages moves the
 * bar and then lets waiting events run, which is how a click on Cancel gets through. Cancelling
 * only sets a flag; the working code has to ask for it and stop by itself. Without a window the
 * progress calls do nothing.
 */
#include "progress.h"

#include "dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TProgressDlg::TProgressDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Progress");
    setModal(false);
    label_ = new QLabel(this);
    label_->setMinimumWidth(360);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 100);
    auto* buttons = new QDialogButtonBox(this);
    cancel_ = buttons->addButton(QDialogButtonBox::Cancel);
    cancel_->hide();
    connect(cancel_, &QPushButton::clicked, this, &TProgressDlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    layout->addWidget(buttons);
}

void TProgressDlg::SetCancellable(bool cancellable) {
    cancellable_ = cancellable;
    // Cleared on every call, also when cancelling is switched off, so the flag has to be read
    // before that.
    cancelled_ = false;
    cancel_->setVisible(cancellable);
    // Other windows must not take clicks or keys while events are handled between steps.
    if (!isVisible())
        setWindowModality(cancellable ? Qt::ApplicationModal : Qt::NonModal);
    sinceEvents_.start();
}

void TProgressDlg::KeepResponsive() {
    if (!cancellable_ || !isVisible())
        return;
    // Handling events takes time, so calls within 30 ms of the last round return at once.
    if (sinceEvents_.isValid() && sinceEvents_.elapsed() < 30)
        return;
    // Slots can run inside this call, so cancelled_ may have changed when it returns.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    sinceEvents_.start();
}

void TProgressDlg::reject() {
    // Escape, the close button and Cancel stop the work; the dialog hides when the work ends.
    if (cancellable_)
        cancelled_ = true;
    else
        QDialog::reject();
}

void TProgressDlg::SetText(const QString& text) {
    label_->setText(text);
    if (isVisible())
        label_->repaint();
}

void TProgressDlg::SetRange(long long minimum, long long maximum) {
    minimum_ = minimum;
    // Keeps the span at 1 or more, as SetPosition divides by it: a range 5..5 becomes 5..6.
    maximum_ = maximum > minimum ? maximum : minimum + 1;
}

void TProgressDlg::SetPosition(long long position) {
    long long span = maximum_ - minimum_;
    long long clamped = std::clamp(position, minimum_, maximum_);
    // Multiplied before dividing, or the fraction would be lost: position 250 in 200..400 gives 50
    // * 100 / 200 = 25.
    int percent = int((clamped - minimum_) * 100 / span);
    // Many positions share one percent; only a change is worth a repaint, which draws at once.
    if (percent != bar_->value()) {
        bar_->setValue(percent);
        if (isVisible())
            bar_->repaint();
    }
}

int TProgressDlg::Percent() const {
    return bar_->value();
}

QString TProgressDlg::Text() const {
    return label_->text();
}

void TQtMessages::Message(const std::string& text, const std::string& caption) {
    Dialogs().Message(text, caption);
}

void TQtMessages::ProgressCaption(const std::string& text) {
    if (progress_)
        progress_->setWindowTitle(QString::fromStdString(text));
}

void TQtMessages::ProgressText(const std::string& text) {
    if (progress_)
        progress_->SetText(QString::fromStdString(text));
}

void TQtMessages::ProgressRange(long long minimum, long long maximum) {
    if (progress_)
        progress_->SetRange(minimum, maximum);
}

void TQtMessages::ProgressPosition(long long position) {
    if (progress_) {
        progress_->SetPosition(position);
        progress_->KeepResponsive();
    }
}

void TQtMessages::ProgressCancellable(bool cancellable) {
    if (progress_)
        progress_->SetCancellable(cancellable);
}

bool TQtMessages::ProgressCancelled() const {
    return progress_ && progress_->Cancelled();
}

void TQtMessages::ProgressShow() {
    if (progress_) {
        progress_->show();
        progress_->repaint();
    }
}

void TQtMessages::ProgressHide() {
    if (progress_)
        progress_->hide();
}
