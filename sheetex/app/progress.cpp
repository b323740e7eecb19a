#include "progress.h"

#include "dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

TProgressDlg::TProgressDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Progress");
    setModal(false);
    label_ = new QLabel(this);
    label_->setMinimumWidth(360);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 100);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(bar_);
}

void TProgressDlg::SetText(const QString& text) {
    label_->setText(text);
    if (isVisible())
        label_->repaint();
}

void TProgressDlg::SetRange(long long minimum, long long maximum) {
    minimum_ = minimum;
    maximum_ = maximum > minimum ? maximum : minimum + 1;
}

void TProgressDlg::SetPosition(long long position) {
    long long span = maximum_ - minimum_;
    long long clamped = std::clamp(position, minimum_, maximum_);
    int percent = int((clamped - minimum_) * 100 / span);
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
    if (progress_)
        progress_->SetPosition(position);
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
