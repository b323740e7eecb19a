/*
 * Runs the searches for marks and assemblies through one dialog class that differs only in caption
 * and finder. The finder holds the text, the "Fit to view" choice and the items found, while the
 * dialog only displays them. The constructor binds the finder to the view's document; after that
 * each button moves the finder and calls ShowCurrent to bring view and label into line.
 */
#include "finddialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "kelfind.h"
#include "kelstrings.h"
#include "modroverdoc.h"
#include "modroverview.h"

KelFinder& KelMarkFinder() {
    // Created at the first call and kept until the program ends, so the last search survives
    // closing the dialog.
    static KelFinder finder(KelFinder::Target::Mark);
    return finder;
}

KelFinder& KelAssemblyFinder() {
    static KelFinder finder(KelFinder::Target::Assembly);
    return finder;
}

CFindDialog::CFindDialog(const QString& caption, KelFinder& finder, CModroverView* view,
                         QWidget* parent)
    : QDialog(parent), finder_(finder), view_(view) {
    setWindowTitle(caption);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(finder.What() == KelFinder::Target::Mark
                                     ? QStringLiteral("Mark")
                                     : QStringLiteral("Assembly"),
                                 this),
                      0, 0);
    text_ = new QComboBox(this);
    text_->setEditable(true);
    // Typed text stays out of the drop-down list, which holds just the finder's choices.
    text_->setInsertPolicy(QComboBox::NoInsert);
    layout->addWidget(text_, 0, 1, 1, 2);
    position_ = new QLabel(this);
    layout->addWidget(position_, 1, 0, 1, 2);
    fit_ = new QCheckBox(QStringLiteral("Fit to view"), this);
    layout->addWidget(fit_, 1, 2);
    auto* find = new QPushButton(QStringLiteral("Find"), this);
    find->setDefault(true);
    auto* previous = new QPushButton(QStringLiteral("<< Previous"), this);
    auto* next = new QPushButton(QStringLiteral("Next >>"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    // With these three not auto-default, Enter runs Find even when one of them has the focus.
    for (QPushButton* b : {previous, next, close})
        b->setAutoDefault(false);
    layout->addWidget(find, 2, 0);
    layout->addWidget(previous, 2, 1);
    layout->addWidget(next, 2, 2);
    layout->addWidget(close, 3, 2);
    connect(find, &QPushButton::clicked, this, &CFindDialog::Find);
    connect(previous, &QPushButton::clicked, this, &CFindDialog::Previous);
    connect(next, &QPushButton::clicked, this, &CFindDialog::Next);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    CModroverDoc* doc = view_->Document();
    finder_.Bind(&doc->Model());
    // The items found belong to this document: forgotten when it closes.
    KelFinder* kept = &finder_;
    // The receiver is qApp because the finder outlives the dialog; with the dialog as receiver,
    // the connection would end when it is destroyed. The model's address is taken now, since the
    // document can no longer be asked for it once destroyed is emitted.
    connect(doc, &QObject::destroyed, qApp,
            [kept, model = &doc->Model()] { kept->Release(model); });
    fit_->setChecked(finder_.fit);
    connect(fit_, &QCheckBox::toggled, this, [this](bool on) { finder_.fit = on; });
    for (const std::string& choice : finder_.Choices())
        text_->addItem(QString::fromStdString(KelAnsiToUtf8(choice)));
    const int last = text_->findText(QString::fromStdString(KelAnsiToUtf8(finder_.text)),
                                     Qt::MatchExactly | Qt::MatchCaseSensitive);
    // If the last text is not among the choices, the index is -1 and no entry is selected.
    text_->setCurrentIndex(last);
    // A search still held by the finder is shown again as soon as the dialog opens.
    ShowCurrent();
}

void CFindDialog::ShowCurrent() {
    if (const KelFoundItem* item = finder_.Current())
        view_->ShowFoundItem(*item, finder_.fit);
    // The label is renewed even without a current item, so it cannot keep an old position.
    position_->setText(QString::fromStdString(finder_.Label()));
}

void CFindDialog::Find() {
    // Marks and assembly names are Windows-1252 bytes, so the typed text is converted before the
    // search.
    const int count = finder_.Find(KelUtf8ToAnsi(text_->currentText().toStdString()));
    // Emitted before the count is checked, so it also goes out when nothing was found.
    emit view_->Document()->Changed();
    if (count == 0)
        view_->Message(QMessageBox::Critical, QString::fromLatin1(kNothingFoundMessage));
    ShowCurrent();
}

void CFindDialog::Next() {
    finder_.Next();
    ShowCurrent();
}

void CFindDialog::Previous() {
    finder_.Previous();
    ShowCurrent();
}

CFindMarkDialog::CFindMarkDialog(CModroverView* view, QWidget* parent)
    : CFindDialog(QStringLiteral("Find Mark"), KelMarkFinder(), view, parent) {}

CFindAssDialog::CFindAssDialog(CModroverView* view, QWidget* parent)
    : CFindDialog(QStringLiteral("Find Assembly"), KelAssemblyFinder(), view, parent) {}
