/*
 * A modal dialog that asks for the lines of a label. Ask runs it and, if accepted, passes the
 * memo's text through Lines, which splits it and converts each character with AnsiOf. The Font
 * button triggers the main window's own action while the dialog stays open.
 */
#include "labeltext.h"

#include "command.h"
#include "mainform.h"
#include "markuptools.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

TLabelTextForm::TLabelTextForm(TMainForm& main) : QDialog(&main) {
    setWindowTitle("Enter Label Text");
    setObjectName("LabelTextForm");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Label Text", this));
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName("Memo1");
    memo_->setPlainText(""); // one blank line
    layout->addWidget(memo_);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton("OK", this);
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    font_ = new QPushButton("Font ...", this);
    // Qt makes push buttons in a dialog auto-default; turning this off here and for Cancel keeps
    // OK as the default button when they have the focus.
    font_->setAutoDefault(false);
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(font_);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The main window's font dialog: the text size of labels follows it.
    connect(font_, &QPushButton::clicked, this,
            [&main] { main.Commands().Action("OptionsFont")->trigger(); });
}

std::vector<std::string> TLabelTextForm::Lines() const {
    std::vector<std::string> lines;
    // Empty lines are kept, so "A", a blank line and "B" give three strings, and an empty memo
    // gives one empty string.
    const QStringList memo = memo_->toPlainText().split('\n');
    for (const QString& line : memo) {
        std::string ansi;
        for (const QChar c : line)
            ansi += AnsiOf(c.unicode());
        lines.push_back(std::move(ansi));
    }
    return lines;
}

// On Cancel the caller's lines stay unchanged. The memo is not cleared, so a second call on the
// same form starts with the earlier text.
bool TLabelTextForm::Ask(std::vector<std::string>& lines) {
    memo_->setFocus();
    if (exec() != QDialog::Accepted)
        return false;
    lines = Lines();
    return true;
}
