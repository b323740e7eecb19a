// Mail: recipient lists, Check Names, the window's steps, SMTP to a local sink through the
// command line, and the desktop mail program's argument list.
#include "mail.h"
#include "registertestutil.h"
#include "smtpsink.h"

#include <chrono>
#include <thread>

using namespace regtest;

namespace {

// Follows a mail from the typed recipient text to a server. SplitNames, the address book and
// CheckNames are tried on plain texts; MailFiles runs against a transport whose results the test
// chooses, which brings out the order log on, send, log off. The desktop transport starts a small
// shell script that writes down its arguments. The last tests run the command line as a separate
// program, with a home folder of their own, against a local SMTP sink.
TEST(MailNames, SplitAndJoin) {
    // Blanks round a name are trimmed and empty pieces dropped, while blanks inside a name stay.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
        {"a@x.org; b@y.org", {"a@x.org", "b@y.org"}},
        {" ; ;  ", {}},
        {"One Person;;  Two <two@x.org> ;", {"One Person", "Two <two@x.org>"}},
        {"", {}},
    };
    for (const auto& [text, names] : cases)
        EXPECT_EQ(SplitNames(text), names) << text;
    EXPECT_EQ(JoinNames({"a", "b c"}), "a;b c");
    // The part between angle brackets, or the trimmed text if there are none.
    EXPECT_EQ(AddressOf("Two <two@x.org>"), "two@x.org");
    EXPECT_EQ(AddressOf(" a@x.org "), "a@x.org");
}

TEST(MailNames, CheckNamesAgainstAVCardBook) {
    // The first card ends its lines with CR LF, the second with LF alone, and the second also has
    // a folded name and a grouped EMAIL property.
    const auto book =
        ParseAddressBook("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Archer\r\n"
                         "EMAIL;TYPE=work:ann@example.org\r\nEND:VCARD\r\n"
                         "BEGIN:VCARD\nFN:Bob\n Builder\nitem1.EMAIL:bob@example.org\n"
                         "END:VCARD\n"
                         "BEGIN:VCARD\nFN:No Mail\nEND:VCARD\n");
    ASSERT_EQ(book.size(), 2u);
    EXPECT_EQ(book[1].displayName, "BobBuilder"); // a folded line joins without its blank
    // A match on the name or on the address ignores case and gives both. An unknown text that is
    // an address passes unchanged; a name without an address gives an empty answer.
    EXPECT_EQ(ResolveName(book, "ann archer"), "Ann Archer <ann@example.org>");
    EXPECT_EQ(ResolveName(book, "BOB@example.org"), "BobBuilder <bob@example.org>");
    EXPECT_EQ(ResolveName(book, "carl@example.org"), "carl@example.org");
    EXPECT_EQ(ResolveName(book, "No Mail"), "");
    // Two unresolvable names in a row are both removed; the others keep their order.
    EXPECT_EQ(CheckNames(book, "Ann Archer; Nobody; No Mail; bob@example.org"),
              "Ann Archer <ann@example.org>;BobBuilder <bob@example.org>");
}

// Each step returns the number set beforehand, 0 for success, and Send keeps what the latest call
// gave it.
class FakeTransport : public TMailTransport {
public:
    int Logon() override { return logon; }
    int Logoff() override { return logoff; }
    int Send(const std::vector<std::string>& t, const std::vector<std::string>& c,
             const TMailMessage& m) override {
        ++sends;
        to = t;
        cc = c;
        subject = m.subject;
        return send;
    }
    int logon = 0, logoff = 0, send = 0, sends = 0;
    std::vector<std::string> to, cc;
    std::string subject;
};

TEST(MailWindow, StepsAndTheirTexts) {
    TRecordingMessages messages;
    TMessagesGuard guard(messages);
    FakeTransport t;
    TMailMessage m;
    // Both boxes are empty, so it stops before the transport is asked to send.
    EXPECT_FALSE(MailFiles(t, m));
    EXPECT_EQ(messages.messages,
              std::vector<std::string>{"There must be at least one name in the To or CC box."});
    EXPECT_EQ(t.sends, 0);

    // Only separators count as a name for the check but give no recipient.
    m.to = " ; ";
    m.cc = "c@x.org";
    m.subject = std::string(300, 's');
    EXPECT_TRUE(MailFiles(t, m));
    EXPECT_TRUE(t.to.empty());
    EXPECT_EQ(t.cc, std::vector<std::string>{"c@x.org"});
    EXPECT_EQ(t.subject.size(), 255u);

    messages.messages.clear();
    t.send = 1;
    t.logoff = 1;
    // Logoff is tried even after a failed send, so both messages appear.
    EXPECT_FALSE(MailFiles(t, m));
    EXPECT_EQ(messages.messages,
              (std::vector<std::string>{"MAPI Sendmail failed.", "MAPI Logoff failed."}));
    messages.messages.clear();
    t.logon = 1;
    // Send and Logoff are still set to fail, yet just the Logon message comes: a failed logon ends
    // the run.
    EXPECT_FALSE(MailFiles(t, m));
    EXPECT_EQ(messages.messages, std::vector<std::string>{"MAPI Logon failed."});
}

class DesktopMailTest : public RegisterTest {};

TEST_F(DesktopMailTest, HandsAnArgumentListToTheMailProgram) {
    const fs::path log = root / "args.txt";
    const fs::path program = root / "fake-xdg-email";
    // Prints a newline after each argument, so the log shows their number and order.
    WriteFile(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                           log.string() + "'\n");
    fs::permissions(program, fs::perms::owner_all);
    auto transport = MakeDesktopTransport(program.string());
    ASSERT_EQ(transport->Logon(), 0);
    TMailMessage m;
    m.to = "Ann <ann@x.org>; b@y.org";
    m.cc = "c@z.org";
    // A shell would run the touch command in this text; as a plain argument it stays text, and the
    // file is not made.
    m.subject = "Drawings; $(touch " + (root / "pwned").string() + ")";
    m.body = "line 1\nline 2";
    m.attachments = {(root / "a b.kdz").string()};
    ASSERT_TRUE(SendMailMessage(*transport, m));
    // Options come first, the To addresses last and without display names. The newline in the body
    // stays inside one argument, which gives two lines in the log.
    EXPECT_EQ(ReadAll(log), "--cc\nc@z.org\n--subject\n" + m.subject +
                                "\n--body\nline 1\nline 2\n--attach\n" + m.attachments[0] +
                                "\nann@x.org\nb@y.org\n");
    EXPECT_FALSE(fs::exists(root / "pwned"));

    // Addresses that would read as options or change the mailto: URL are refused.
    for (const char* hostile : {"--attach=/etc/passwd", "a@x.org?attach=/etc/passwd"}) {
        // The log of the earlier run has to go, as its presence is the proof that the program ran.
        fs::remove(log);
        m.to = hostile;
        EXPECT_FALSE(SendMailMessage(*transport, m)) << hostile;
        EXPECT_FALSE(fs::exists(log));
    }
    EXPECT_NE(MakeDesktopTransport((root / "missing").string())->Logon(), 0);
}

// The command line's mail against a local SMTP sink that asks for a login.
class SmtpMailTest : public RegisterTest {
protected:
    void SetUp() override {
        // The base class comes first because sink and home lie below its root.
        RegisterTest::SetUp();
        sink = root / "sink";
        home = root / "home";
        fs::create_directories(sink);
        ASSERT_TRUE(smtp.Start(sink, "tester", secret));
        port = smtp.Port();
        // User and sender come from this settings file, where the blank in a key is written %20;
        // the password is kept apart in .netrc.
        WriteFile(home / ".config/QUARRIK/Sheetex.conf",
                  "[General]\nMail%20User=tester\nMail%20From=sender@example.org\n");
    }
    void TearDown() override {
        smtp.Stop();
        RegisterTest::TearDown();
    }

    void WriteNetrc(const std::string& password) const {
        WriteFile(home / ".netrc", "machine 127.0.0.1 login tester password " + password + "\n");
        fs::permissions(home / ".netrc", fs::perms::owner_read | fs::perms::owner_write);
    }

    // HOME and XDG_CONFIG_HOME point into the test folder, so the child reads the files written
    // here and not those of the user running the tests.
    int Mail(const std::vector<std::string>& args, std::string& output) const {
        std::vector<std::string> argv{SHEETEX_CLI, "mail"};
        argv.insert(argv.end(), args.begin(), args.end());
        argv.insert(argv.end(), {"--smtp", "127.0.0.1:" + std::to_string(port)});
        return RunProgram(
            argv, &output,
            {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / ".config").string()});
    }

    static constexpr const char* secret = "s3cret-Pa55word";
    fs::path sink, home;
    int port = 0;
    TSmtpSink smtp;
};

TEST_F(SmtpMailTest, SendsToEveryRecipientWithExactAttachments) {
    WriteNetrc(secret);
    std::string bytes;
    // 7919 is odd, so 256 steps in a row give every byte value once, line ends and zero among
    // them, which text handling would damage. The largest product, 69999 x 7919, still fits in a
    // 32-bit int.
    for (int i = 0; i < 70000; ++i)
        bytes += static_cast<char>((i * 7919) & 0xFF);
    WriteFile(root / "pkg.kdz", bytes);
    WriteFile(root / "body.txt", "Please review.\nThanks\n");
    std::string output;
    ASSERT_EQ(
        Mail({(root / "pkg.kdz").string(), "--to", "a@example.org; Bee <b@example.org>", "--cc",
              "c@example.org", "--subject", "Review", "--body-file", (root / "body.txt").string()},
             output),
        0)
        << output;
    EXPECT_NE(output.find("\"sent\": true"), std::string::npos) << output;
    // The sink may still be writing when the command returns, so this waits up to 100 x 50 ms = 5
    // seconds.
    for (int i = 0; i < 100 && !fs::exists(sink / "message1.eml"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string mail = ReadAll(sink / "message1.eml");
    // The sink puts this line before the message: bare addresses, To before CC. The Python script
    // below cuts it off before parsing.
    EXPECT_EQ(mail.substr(0, mail.find("\r\n")),
              "X-Rcpt: a@example.org,b@example.org,c@example.org");

    // The attachment, decoded by Python's email package, is the file byte for byte.
    const std::string script =
        "import email,sys\n"
        "m=email.message_from_bytes(open(sys.argv[1],'rb').read().split(b'\\r\\n',1)[1])\n"
        "print(m['Subject'])\n"
        "for p in m.walk():\n"
        "  if p.get_filename():\n"
        "    open(sys.argv[2],'wb').write(p.get_payload(decode=True)); print(p.get_filename())\n"
        "  elif p.get_content_type()=='text/plain':\n"
        "    sys.stdout.write(p.get_payload(decode=True).decode())\n";
    std::string decoded;
    ASSERT_EQ(RunProgram({"/usr/bin/python3", "-c", script, (sink / "message1.eml").string(),
                          (root / "decoded.bin").string()},
                         &decoded),
              0)
        << decoded;
    EXPECT_EQ(decoded, "Review\nPlease review.\nThanks\npkg.kdz\n");
    EXPECT_EQ(ReadAll(root / "decoded.bin"), bytes);
}

TEST_F(SmtpMailTest, WrongPasswordFailsWithTheSendTextAndLeavesNoSecret) {
    const std::string wrong = "wrong-Secret-77";
    WriteNetrc(wrong);
    WriteFile(root / "d.kdw", "drawing");
    std::string output;
    EXPECT_EQ(Mail({(root / "d.kdw").string(), "--to", "a@example.org"}, output), 1);
    EXPECT_NE(output.find("MAPI Sendmail failed."), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(sink / "message1.eml"));
    EXPECT_EQ(output.find(wrong), std::string::npos);

    // Neither password is in any file but the netrc file.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // The .netrc file has to hold the password, so it is not searched.
        if (!entry.is_regular_file() || entry.path().filename() == ".netrc")
            continue;
        const std::string text = ReadAll(entry.path());
        EXPECT_EQ(text.find(wrong), std::string::npos) << entry.path();
        EXPECT_EQ(text.find(secret), std::string::npos) << entry.path();
    }

    std::string usage;
    EXPECT_EQ(RunProgram({SHEETEX_CLI, "mail", "--bogus"}, &usage), 2);
    EXPECT_EQ(Mail({(root / "d.kdw").string()}, output), 1);
    EXPECT_NE(output.find("There must be at least one name in the To or CC box."),
              std::string::npos);
}

} // namespace
