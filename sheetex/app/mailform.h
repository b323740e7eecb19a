#pragma once
// The mail window (`TfrmMail`, "New Mail Message"): recipients, subject, body and attachments
// of one message, sent through the mail transport (SMTP when a server is set, else the
// desktop's mail program). Made for each use and destroyed afterwards.

#include "mail.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QSplitter;
class QTextEdit;
class TMainForm;
class TSettingsStore;

class TfrmMail : public QDialog {
    Q_OBJECT
public:
    // Logs on to the mail system ("MAPI Logon failed." when it cannot; the window still
    // shows). The book serves "Check Names" and the address book buttons.
    TfrmMail(QWidget* parent, std::unique_ptr<TMailTransport> transport,
             std::vector<TAddressEntry> book = {});
    // Logs off ("MAPI Logoff failed." when it cannot).
    ~TfrmMail() override;

    // Adds an existing file to the attachments and shows the attachment list.
    void AddAttachment(const std::string& path);
    std::vector<std::string> Attachments() const;

    // The tool bar's commands.
    // "Send Mail": true when the mail was sent (the window then closes).
    bool SendMail();
    void AttachFiles();
    void DeleteAttachment();
    void CheckNames();
    // The "..." buttons: both lists in the address book.
    void AddressBook();

    QLineEdit* txtRecipient;
    QLineEdit* txtCC;
    QLineEdit* txtSubject;
    QTextEdit* MessageText;
    QListWidget* lvAttachments;
    QCheckBox* chkReceipt;
    QAction* actSend;
    QAction* actAttach;
    QAction* actDelete;
    QAction* actCheck;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdateAttachmentArea();
    void ChooseFont();

    std::unique_ptr<TMailTransport> transport_;
    std::vector<TAddressEntry> book_;
    QSplitter* splitter_;
};

// The mail settings of the settings store: "Mail Server", "Mail Port", "Mail TLS" (Yes/No),
// "Mail User", "Mail From" and "Address Book" (a vCard file). The password is not among them.
TMailSettings ReadMailSettings(const TSettingsStore& store);

// What File > "Send &Mail ..." attaches: the package under review (mode 2), or without a
// package the active drawing's file; nothing for a review copy with its base (mode 3).
std::vector<std::string> MailAttachments(const TMainForm& main);
// The window with the settings' transport (the password from the keyring, else netrc), shown
// modally with the attachments.
void ShowMailForm(TMainForm& main, const std::vector<std::string>& attachments);
