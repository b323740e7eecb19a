/*
 * Composes one mail in a modal window and hands it to a transport object. ShowMailForm gathers
 * settings, password and address book, builds the window, adds the attachments and then runs it.
 * The constructor logs on and the destructor logs off, so the session lasts as long as the window.
 * The widgets hold the message until SendMail collects it: recipients stay plain text that is
 * split into names when needed, and each attachment item carries its full path.
 */
#include "mailform.h"

#include "childform.h"
#include "dialogs.h"
#include "mailpassword.h"
#include "mainform.h"
#include "packagecommands.h"
#include "settings.h"
#include "ziptool.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>

namespace {

// Attachment items show just the file name; the absolute path lies under this role, where
// Attachments finds it again.
constexpr int PathRole = Qt::UserRole;

void ErrorBox(const std::string& text) {
    // A failed logon is reported while ShowMailForm still has the wait cursor set, so it is taken
    // off before the box appears. Qt ignores a restore without a matching override, so the later
    // one in ShowMailForm does no harm.
    QApplication::restoreOverrideCursor();
    Dialogs().Message(text, "Error");
}

std::vector<std::string> Names(const QLineEdit* edit) {
    return SplitNames(edit->text().toStdString());
}

void SetNames(QLineEdit* edit, const std::vector<std::string>& names) {
    edit->setText(QString::fromStdString(JoinNames(names)));
}

// The entry must have at least one address, because the first is taken unasked. A display name
// "Office" with the address "desk" gives "Office <desk>"; without a display name the result is
// just "desk".
std::string DisplayForm(const TAddressEntry& entry) {
    const std::string& address = entry.addresses.front();
    return entry.displayName.empty() ? address : entry.displayName + " <" + address + ">";
}

// A one-pixel frame around an edit of the header: grey-text colour while the edit has the focus,
// the window colour otherwise.
class TFocusFrame : public QFrame {
public:
    explicit TFocusFrame(QLineEdit* edit) : edit_(edit) {
        auto* layout = new QHBoxLayout(this);
        // The margin of one pixel keeps the edit clear of the line that paintEvent draws around
        // it.
        layout->setContentsMargins(1, 1, 1, 1);
        layout->addWidget(edit);
        edit->installEventFilter(this);
        SetColour(QPalette::Window);
    }
    QColor Colour() const { return colour_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == edit_ && event->type() == QEvent::FocusIn)
            SetColour(QPalette::Text, QPalette::Disabled);
        else if (watched == edit_ && event->type() == QEvent::FocusOut)
            SetColour(QPalette::Window);
        // The filter only watches the focus; the event goes on, so that the edit still handles it.
        return QFrame::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent* event) override {
        QFrame::paintEvent(event);
        QPainter painter(this);
        painter.setPen(colour_);
        // A one-pixel pen draws a rectangle one pixel wider and higher than its size. For a frame
        // of 100 by 24 the rectangle is therefore 99 by 23, which puts the right and bottom lines
        // on the last visible pixels.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    void SetColour(QPalette::ColorRole role, QPalette::ColorGroup group = QPalette::Active) {
        colour_ = palette().color(group, role);
        update();
    }

    QLineEdit* edit_;
    QColor colour_;
};

// The address book: the book's names, added to the recipient or copy list with the buttons.
class TAddressBookDlg : public QDialog {
public:
    // The lists belong to the caller and must outlive the dialog. They are read here and written
    // back on OK alone, so Cancel leaves them as they were.
    TAddressBookDlg(QWidget* parent, const std::vector<TAddressEntry>& book,
                    std::vector<std::string>& to, std::vector<std::string>& cc)
        : QDialog(parent), to_(to), cc_(cc), names_(new QListWidget), toEdit_(new QLineEdit),
          ccEdit_(new QLineEdit) {
        setWindowTitle("Address Book");
        names_->setSelectionMode(QAbstractItemView::ExtendedSelection);
        for (const TAddressEntry& entry : book)
            names_->addItem(QString::fromStdString(DisplayForm(entry)));
        SetNames(toEdit_, to_);
        SetNames(ccEdit_, cc_);
        auto* toButton = new QPushButton("To ->");
        auto* ccButton = new QPushButton("Cc ->");
        connect(toButton, &QPushButton::clicked, this, [this] { Pick(toEdit_); });
        connect(ccButton, &QPushButton::clicked, this, [this] { Pick(ccEdit_); });
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        connect(buttons, &QDialogButtonBox::accepted, this, [this] {
            to_ = Names(toEdit_);
            cc_ = Names(ccEdit_);
            accept();
        });
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        auto* grid = new QGridLayout(this);
        grid->addWidget(names_, 0, 0, 2, 1);
        grid->addWidget(toButton, 0, 1);
        grid->addWidget(toEdit_, 0, 2);
        grid->addWidget(ccButton, 1, 1);
        grid->addWidget(ccEdit_, 1, 2);
        grid->addWidget(buttons, 2, 0, 1, 3);
    }

private:
    // The names are read back from the edit before the selected ones are appended, so what the
    // user typed by hand is kept. There is no check for duplicates here: picking the same row
    // twice appends it twice.
    void Pick(QLineEdit* edit) {
        std::vector<std::string> names = Names(edit);
        for (QListWidgetItem* item : names_->selectedItems())
            names.push_back(item->text().toStdString());
        SetNames(edit, names);
    }

    std::vector<std::string>& to_;
    std::vector<std::string>& cc_;
    QListWidget* names_;
    QLineEdit* toEdit_;
    QLineEdit* ccEdit_;
};

} // namespace

// The transport may be null: that counts as a failed logon here and as a failed send in SendMail,
// and the window is built all the same.
TfrmMail::TfrmMail(QWidget* parent, std::unique_ptr<TMailTransport> transport,
                   std::vector<TAddressEntry> book)
    : QDialog(parent), txtRecipient(new QLineEdit), txtCC(new QLineEdit), txtSubject(new QLineEdit),
      MessageText(new QTextEdit), lvAttachments(new QListWidget),
      chkReceipt(new QCheckBox("&Delivery receipt requested")), transport_(std::move(transport)),
      book_(std::move(book)), splitter_(new QSplitter(Qt::Vertical)) {
    setWindowTitle("New Mail Message");
    resize(640, 480);

    auto* tools = new QToolBar;
    actSend = tools->addAction("Send Mail", this, [this] { SendMail(); });
    actAttach = tools->addAction("Attach Files", this, &TfrmMail::AttachFiles);
    actDelete = tools->addAction("Delete Attachment", this, &TfrmMail::DeleteAttachment);
    actDelete->setEnabled(false);
    actCheck = tools->addAction("Check Names", this, &TfrmMail::CheckNames);
    tools->addWidget(chkReceipt);

    txtRecipient->setToolTip("Type recipients' names, separated by semicolons");
    txtCC->setToolTip("Type recipients' names, separated by semicolons");
    txtSubject->setToolTip("Type the subject for this messge");
    auto* header = new QGridLayout;
    auto addRow = [&](int row, const char* label, QLineEdit* edit, bool withBook) {
        header->addWidget(new QLabel(label), row, 0);
        header->addWidget(new TFocusFrame(edit), row, 1);
        if (withBook) {
            auto* button = new QPushButton("...");
            button->setFixedWidth(button->fontMetrics().horizontalAdvance("....") + 12);
            connect(button, &QPushButton::clicked, this, &TfrmMail::AddressBook);
            header->addWidget(button, row, 2);
        }
    };
    addRow(0, "To:", txtRecipient, true);
    addRow(1, "Cc:", txtCC, true);
    addRow(2, "Subject:", txtSubject, false);

    // SendMail takes the body as plain text, so formatting is already refused when text is pasted.
    MessageText->setAcceptRichText(false);
    MessageText->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(MessageText, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu* menu = MessageText->createStandardContextMenu();
        menu->addSeparator();
        QAction* font = menu->addAction("&Font...", this, &TfrmMail::ChooseFont);
        font->setEnabled(MessageText->textCursor().hasSelection());
        menu->exec(MessageText->mapToGlobal(at));
        // The caller owns the standard menu. It is made anew for each request, and exec returns
        // only after the menu has closed, so it can be deleted here.
        delete menu;
    });

    lvAttachments->setViewMode(QListView::IconMode);
    lvAttachments->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvAttachments->setIconSize(QSize(32, 32));
    lvAttachments->setResizeMode(QListView::Adjust);
    // The delete command follows the selection. UpdateAttachmentArea switches it off as well once
    // the list is empty.
    connect(lvAttachments, &QListWidget::itemSelectionChanged, this,
            [this] { actDelete->setEnabled(!lvAttachments->selectedItems().isEmpty()); });
    splitter_->addWidget(MessageText);
    splitter_->addWidget(lvAttachments);
    splitter_->setStretchFactor(0, 1);
    splitter_->setHandleWidth(4);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tools);
    layout->addLayout(header);
    layout->addWidget(splitter_, 1);
    UpdateAttachmentArea();

    if (!transport_ || transport_->Logon() != 0)
        ErrorBox("MAPI Logon failed.");
}

TfrmMail::~TfrmMail() {
    if (transport_ && transport_->Logoff() != 0)
        ErrorBox("MAPI Logoff failed.");
}

// Each show event empties the text fields, so text set before the window is shown is lost. The
// attachments are left alone, which lets ShowMailForm add them before exec.
void TfrmMail::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The window's own half size is taken off the screen's centre. A window of 640 by 480 on a
    // free area of 1920 by 1080 starting at 0, 0 goes to 640, 300.
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    txtRecipient->clear();
    txtCC->clear();
    txtSubject->clear();
    MessageText->clear();
    UpdateAttachmentArea();
    txtRecipient->setFocus();
}

// To be called after every change of the attachment count, since it alone hides the empty list and
// brings it back.
void TfrmMail::UpdateAttachmentArea() {
    lvAttachments->setVisible(lvAttachments->count() > 0);
    if (lvAttachments->count() == 0)
        actDelete->setEnabled(false);
}

// A folder or a missing file is dropped without a message. Passing the list to the item's
// constructor already inserts it, and the path is made absolute so that it holds if the current
// directory changes.
void TfrmMail::AddAttachment(const std::string& path) {
    const QFileInfo info(QString::fromStdString(path));
    if (!info.isFile())
        return;
    auto* item =
        new QListWidgetItem(QFileIconProvider().icon(info), info.fileName(), lvAttachments);
    item->setData(PathRole, info.absoluteFilePath());
    UpdateAttachmentArea();
}

std::vector<std::string> TfrmMail::Attachments() const {
    std::vector<std::string> paths;
    for (int i = 0; i < lvAttachments->count(); ++i)
        paths.push_back(lvAttachments->item(i)->data(PathRole).toString().toStdString());
    return paths;
}

void TfrmMail::AttachFiles() {
    const std::string file = Dialogs().OpenFileName("Attach Files", "All Files (*)", {});
    if (!file.empty())
        AddAttachment(file);
}

void TfrmMail::DeleteAttachment() {
    // Deleting an item also takes it out of the list widget. The loop runs over a separate list of
    // the selected items, so this does not disturb it.
    qDeleteAll(lvAttachments->selectedItems());
    UpdateAttachmentArea();
}

void TfrmMail::CheckNames() {
    // The leading :: picks the free function; without it the name would mean this method. Empty
    // fields are skipped.
    for (QLineEdit* edit : {txtRecipient, txtCC})
        if (!edit->text().isEmpty())
            edit->setText(QString::fromStdString(::CheckNames(book_, edit->text().toStdString())));
}

void TfrmMail::AddressBook() {
    // The dialog works on these copies, and the edits are rewritten only after OK.
    std::vector<std::string> to = Names(txtRecipient);
    std::vector<std::string> cc = Names(txtCC);
    TAddressBookDlg dialog(this, book_, to, cc);
    if (dialog.exec() != QDialog::Accepted)
        return;
    SetNames(txtRecipient, to);
    SetNames(txtCC, cc);
}

void TfrmMail::ChooseFont() {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, MessageText->currentFont(), this, "Font");
    if (ok)
        MessageText->setCurrentFont(font);
}

// The window closes only after the transport returns 0. Every earlier return leaves it open with
// its contents, so the user can correct the mail and try again.
bool TfrmMail::SendMail() {
    if (txtRecipient->text().isEmpty() && txtCC->text().isEmpty()) {
        ErrorBox("There must be at least one name in the To or CC box.");
        return false;
    }
    TMailMessage message;
    message.to = txtRecipient->text().toStdString();
    message.cc = txtCC->text().toStdString();
    // The cut is made before the conversion to UTF-8, so it counts UTF-16 units and not bytes: a
    // plain subject of 300 letters goes out with its first 255.
    message.subject = txtSubject->text().left(255).toStdString();
    message.body = MessageText->toPlainText().toStdString();
    message.attachments = Attachments();
    message.receipt = chkReceipt->isChecked();
    // The null test comes first, so Send is never called without a transport. The recipients go
    // along as split names besides the texts in the message.
    if (!transport_ ||
        transport_->Send(SplitNames(message.to), SplitNames(message.cc), message) != 0) {
        ErrorBox("MAPI Sendmail failed.");
        return false;
    }
    accept();
    return true;
}

TMailSettings ReadMailSettings(const TSettingsStore& store) {
    // A setting that is not in the store reads as empty text.
    auto text = [&](const char* name) { return store.ReadSetting(name).value_or(""); };
    TMailSettings settings;
    settings.server = text("Mail Server");
    const std::string port = text("Mail Port");
    int value = 0;
    auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    // The whole text has to be a number from 1 to 65535. "587" is taken, while "", "587x", "0" and
    // "70000" leave the port that TMailSettings starts with.
    if (error == std::errc() && end == port.data() + port.size() && value > 0 && value < 65536)
        settings.port = value;
    settings.tls = IsYesText(text("Mail TLS"));
    settings.user = text("Mail User");
    settings.from = text("Mail From");
    settings.addressBook = text("Address Book");
    return settings;
}

std::vector<std::string> MailAttachments(const TMainForm& main) {
    // The package is looked at first, so while one is open the active drawing is never attached,
    // whatever the mode.
    if (!main.PackagePath.empty()) {
        if (main.ZipMode == 2)
            return {main.Package().Engine().ArchiveA().Path()};
        return {};
    }
    if (TChildForm* child = main.ActiveDrawingWindow())
        return {child->FilePath()};
    return {};
}

// The wait cursor covers the slow steps and is lifted for the password question and again before
// the window runs. A password is looked up only when both server and user are set.
void ShowMailForm(TMainForm& main, const std::vector<std::string>& attachments) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TMailSettings settings = ReadMailSettings(main.Store());
    std::string password;
    if (!settings.server.empty() && !settings.user.empty()) {
        password = KeyringPassword(settings.server, settings.user);
        // The netrc file is read only to learn whether it has a password, so that the user is not
        // asked needlessly. This copy is overwritten at once, and the password given to the
        // transport stays empty.
        std::string netrc = NetrcPassword(settings.netrcFile, settings.server, settings.user);
        const bool inNetrc = !netrc.empty();
        std::fill(netrc.begin(), netrc.end(), '\0');
        if (password.empty() && !inNetrc) {
            // Asked once; the keyring keeps it for the next mails.
            QApplication::restoreOverrideCursor();
            bool ok = false;
            const QString asked = QInputDialog::getText(
                &main, "Mail Password",
                QString::fromStdString("Password of " + settings.user + " at " + settings.server +
                                       (HasKeyring() ? " (kept in the desktop's keyring):" : ":")),
                QLineEdit::Password, {}, &ok);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            // Cancel or an empty answer leaves the password empty, and the mail window still
            // opens. A typed password serves this mail even when the keyring does not take it.
            if (ok && !asked.isEmpty()) {
                password = asked.toStdString();
                StoreKeyringPassword(settings.server, settings.user, password);
            }
        }
    }
    std::vector<TAddressEntry> book;
    if (!settings.addressBook.empty())
        book = ReadAddressBook(settings.addressBook);
    // The form lives on the stack, so its destructor logs off when this function returns after
    // exec.
    TfrmMail form(&main, MakeMailTransport(settings, std::move(password)), std::move(book));
    for (const std::string& path : attachments)
        form.AddAttachment(path);
    QApplication::restoreOverrideCursor();
    form.exec();
}
