// The mail window: the recipient check, Check Names, attachments, the failure texts of the
// mail system, and a send to a local SMTP sink (right and wrong password).
#include "packageui_fixture.h"

#include "mailform.h"
#include "mailpassword.h"
#include "smtpsink.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTextEdit>

#include <chrono>
#include <thread>

using namespace pkgtest;

namespace {

// Records what the window asks of the mail system; answers with the given codes.
class TFakeTransport : public TMailTransport {
public:
    // Kept apart from the transport because the window takes ownership of that and destroys it.
    // The log stays with the test and can still be read once the window is gone.
    struct TLog {
        int logons = 0;
        int logoffs = 0;
        std::vector<std::vector<std::string>> to, cc;
        std::vector<TMailMessage> sent;
    };
    // The codes are fixed for the life of the object; 0 stands for success and the tests use 1 for
    // a failure.
    TFakeTransport(TLog& log, int logon = 0, int send = 0, int logoff = 0)
        : log_(log), logon_(logon), send_(send), logoff_(logoff) {}
    int Logon() override {
        ++log_.logons;
        return logon_;
    }
    int Send(const std::vector<std::string>& to, const std::vector<std::string>& cc,
             const TMailMessage& message) override {
        // Logged before the answer is given, so a send that is told to fail is recorded too.
        log_.to.push_back(to);
        log_.cc.push_back(cc);
        log_.sent.push_back(message);
        return send_;
    }
    int Logoff() override {
        ++log_.logoffs;
        return logoff_;
    }

private:
    // A reference, so the log must outlive the window that holds this transport.
    TLog& log_;
    int logon_, send_, logoff_;
};

TEST_F(PackageUiTest, MailFormRecipientsAttachmentsAndFailureTexts) {
    TFakeTransport::TLog log;
    {
        // The window lives in this inner block, so that its end, and the logoff that comes with
        // it, can be checked after the block.
        const auto book = ParseAddressBook("BEGIN:VCARD\nFN:Ann Smith\nEMAIL:ann@example.org\n"
                                           "END:VCARD\n");
        TfrmMail form(nullptr, std::make_unique<TFakeTransport>(log), book);
        form.show();
        EXPECT_EQ(form.windowTitle(), "New Mail Message");
        EXPECT_EQ(log.logons, 1);
        EXPECT_FALSE(form.lvAttachments->isVisible());

        // Nothing in To or Cc: the message and no send.
        EXPECT_FALSE(form.SendMail());
        EXPECT_EQ(dialogs.messages,
                  std::vector<std::string>{
                      "Error: There must be at least one name in the To or CC box."});
        EXPECT_TRUE(log.sent.empty());

        // Check Names: unresolvable names go, resolved ones take their display form.
        form.txtRecipient->setText("nobody; ann@example.org ; ghost;  Ann Smith");
        // This address is not in the book but is complete in itself, so it stays as typed.
        // "nobody" and "ghost" are neither addresses nor names in the book and are dropped.
        form.txtCC->setText("zed@example.org");
        form.CheckNames();
        // The address and the name lead to the same card, and both entries are kept: names are
        // resolved, not merged. The result is joined by ";" without a blank.
        EXPECT_EQ(form.txtRecipient->text(),
                  "Ann Smith <ann@example.org>;Ann Smith <ann@example.org>");
        EXPECT_EQ(form.txtCC->text(), "zed@example.org");

        // Attachments: a missing file is not added; deleting the last hides the list.
        WriteFile(root / "a.kdz", "package");
        form.AddAttachment((root / "a.kdz").string());
        form.AddAttachment((root / "missing.kdw").string());
        EXPECT_TRUE(form.lvAttachments->isVisible());
        EXPECT_EQ(form.Attachments(), std::vector<std::string>{(root / "a.kdz").string()});
        // The list shows the bare file name, while Attachments() gives the full path needed for
        // sending.
        EXPECT_EQ(form.lvAttachments->item(0)->text(), "a.kdz");
        // Deleting needs a selected entry; an attachment in the list is not enough.
        EXPECT_FALSE(form.actDelete->isEnabled());
        form.lvAttachments->item(0)->setSelected(true);
        EXPECT_TRUE(form.actDelete->isEnabled());
        form.DeleteAttachment();
        EXPECT_FALSE(form.lvAttachments->isVisible());
        EXPECT_FALSE(form.actDelete->isEnabled());
        // Added again so that the send below has an attachment to pass on.
        form.AddAttachment((root / "a.kdz").string());

        // Only ";" and blanks counts as a name for the check but gives no recipient.
        form.txtRecipient->setText(" ; ;");
        form.txtCC->clear();
        form.txtSubject->setText(QString(300, 'S'));
        form.MessageText->setPlainText("Please review.");
        form.chkReceipt->setChecked(true);
        EXPECT_TRUE(form.SendMail());
        ASSERT_EQ(log.sent.size(), 1u);
        EXPECT_TRUE(log.to[0].empty() && log.cc[0].empty());
        // The subject of 300 characters is cut to 255 before it reaches the transport.
        EXPECT_EQ(log.sent[0].subject.size(), 255u);
        EXPECT_EQ(log.sent[0].body, "Please review.");
        EXPECT_TRUE(log.sent[0].receipt);
        EXPECT_EQ(log.sent[0].attachments, std::vector<std::string>{(root / "a.kdz").string()});
    }
    EXPECT_EQ(log.logoffs, 1);

    // The mail system's failures, each with its text; a failed send keeps the window open.
    dialogs.messages.clear();
    {
        // All three steps fail. A failed logon does not keep the window from trying to send, which
        // is why one window can yield all three texts.
        TfrmMail form(nullptr, std::make_unique<TFakeTransport>(log, 1, 1, 1));
        form.show();
        form.txtRecipient->setText("ann@example.org");
        EXPECT_FALSE(form.SendMail());
        EXPECT_TRUE(form.isVisible());
    }
    // Compared after the block because the logoff, and so the third message, comes when the window
    // is destroyed.
    EXPECT_EQ(dialogs.messages,
              (std::vector<std::string>{"Error: MAPI Logon failed.", "Error: MAPI Sendmail failed.",
                                        "Error: MAPI Logoff failed."}));
}

TEST_F(PackageUiTest, MailSettingsComeFromTheStoreWithoutAPassword) {
    TMainForm& main = Main();
    settings["Mail Server"] = "smtp.example.org";
    settings["Mail Port"] = "587";
    settings["Mail TLS"] = "Yes";
    settings["Mail User"] = "ann";
    settings["Address Book"] = "/home/ann/contacts.vcf";
    const TMailSettings mail = ReadMailSettings(main.Store());
    EXPECT_EQ(mail.server, "smtp.example.org");
    EXPECT_EQ(mail.port, 587);
    EXPECT_TRUE(mail.tls);
    EXPECT_EQ(mail.user, "ann");
    EXPECT_EQ(mail.addressBook, "/home/ann/contacts.vcf");
    settings["Mail Port"] = "99999";
    // 99999 is above 65535, the highest port number, so the reader falls back to 25.
    EXPECT_EQ(ReadMailSettings(main.Store()).port, 25);
    main.SaveSettings();
    // Searching without the first letter matches both "Password" and "password" in the names of
    // the stored settings.
    for (const auto& [name, value] : settings)
        EXPECT_EQ(name.find("assword"), std::string::npos) << name;
    // Without a keyring service the lookup gives nothing (the transport then reads netrc).
    EXPECT_EQ(KeyringPassword("127.0.0.1", "nobody-here"), "");
}

// Gives each test its own SMTP server on this machine, which writes the mail it accepts into a
// folder below root. The base is set up first and torn down last, so that the sink runs entirely
// within its lifetime.
class MailSinkTest : public PackageUiTest {
protected:
    void SetUp() override {
        PackageUiTest::SetUp();
        sink = root / "sink";
        fs::create_directories(sink);
        ASSERT_TRUE(smtp.Start(sink, "tester", secret));
        // The port is known once the sink has started, so it is read after Start and not fixed in
        // advance.
        port = smtp.Port();
    }
    void TearDown() override {
        smtp.Stop();
        PackageUiTest::TearDown();
    }

    // The window's send through SMTP with a password as the keyring would give it.
    bool Send(const std::string& password, const std::string& attachment) {
        TMailSettings settings;
        settings.server = "127.0.0.1";
        settings.port = port;
        settings.user = "tester";
        settings.from = "sender@example.org";
        // Points to a file that does not exist, so that a netrc of the user running the tests
        // cannot supply a password in place of the one given here.
        settings.netrcFile = (root / "no-netrc").string();
        TfrmMail form(nullptr, MakeMailTransport(settings, password));
        form.show();
        // One bare address and one with a display name; the sink should see just the address of
        // each.
        form.txtRecipient->setText("a@example.org; Bee <b@example.org>");
        form.txtSubject->setText("Review");
        form.AddAttachment(attachment);
        return form.SendMail();
    }

    // Used both to start the sink and to search the files afterwards, so the two cannot drift
    // apart.
    static constexpr const char* secret = "s3cret-Pa55word";
    fs::path sink;
    int port = 0;
    TSmtpSink smtp;
};

TEST_F(MailSinkTest, SendsThroughSmtpAndAWrongPasswordShowsNoSecret) {
    // As 31 is odd, i * 31 runs through all 256 byte values before it repeats. The attachment thus
    // holds zeros and line ends as well as text.
    std::string bytes;
    for (int i = 0; i < 5000; ++i)
        bytes += static_cast<char>((i * 31) & 0xFF);
    WriteFile(root / "p.kdz", bytes);
    ASSERT_TRUE(Send(secret, (root / "p.kdz").string()));
    // The message file may appear a little after the send returns. The loop looks every 50 ms, for
    // about 5 seconds at most, and ends as soon as the file is there.
    for (int i = 0; i < 100 && !fs::exists(sink / "message1.eml"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string mail = ReadAll(sink / "message1.eml");
    // The first line of the stored file lists the recipients the sink was given, with the display
    // name of the second one gone.
    EXPECT_EQ(mail.substr(0, mail.find("\r\n")), "X-Rcpt: a@example.org,b@example.org");
    EXPECT_NE(mail.find("Subject: Review"), std::string::npos);
    EXPECT_NE(mail.find("filename=\"p.kdz\""), std::string::npos);
    EXPECT_TRUE(dialogs.messages.empty());

    const std::string wrong = "wrong-Secret-77";
    EXPECT_FALSE(Send(wrong, (root / "p.kdz").string()));
    // The list was empty after the good send, so this one general text comes from the rejected
    // login.
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{"Error: MAPI Sendmail failed."});
    for (const std::string& text : dialogs.messages)
        EXPECT_EQ(text.find(wrong), std::string::npos);
    // The numbers count on per mail, so a second file would mean that the refused send was
    // delivered after all.
    EXPECT_FALSE(fs::exists(sink / "message2.eml"));
    // Reads each regular file below root, the sink's own folder included, and expects neither the
    // right nor the wrong password in it.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file())
            continue;
        const std::string text = ReadAll(entry.path());
        EXPECT_EQ(text.find(wrong), std::string::npos) << entry.path();
        EXPECT_EQ(text.find(secret), std::string::npos) << entry.path();
    }
}

} // namespace
