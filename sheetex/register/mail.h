#pragma once
// Sending a drawing or a package by mail: the message, the recipients' texts, the transports
// (SMTP through libcurl, or the desktop's mail program) and the steps of the mail window.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct TMailMessage {
    std::string to;                       // names separated by semicolons
    std::string cc;                       // same
    std::string subject;                  // at most 255 characters are sent
    std::string body;                     // plain text, UTF-8
    std::vector<std::string> attachments; // full paths
    bool receipt = false;                 // delivery receipt requested
};

// Mail settings (the password is never among them: it comes from the desktop's keyring or a
// netrc file).
struct TMailSettings {
    std::string server; // empty: hand the message to the desktop's mail program
    int port = 25;
    bool tls = false;        // STARTTLS required (port 465: TLS from the start)
    std::string user;        // empty: no login
    std::string from;        // sender address; empty: user, or the login name at this host
    std::string netrcFile;   // empty: the default ~/.netrc
    std::string addressBook; // vCard file used by Check Names
};

// Cut at every ";", pieces trimmed of blanks, empty pieces dropped.
std::vector<std::string> SplitNames(std::string_view text);
// Names joined with ";" (no blanks).
std::string JoinNames(const std::vector<std::string>& names);
// The address of a name: the part in angle brackets of "Name <address>", else the name.
std::string AddressOf(std::string_view name);

// One vCard entry.
struct TAddressEntry {
    std::string displayName;
    std::vector<std::string> addresses;
};

// Entries of a vCard file (FN and EMAIL properties; folded lines joined).
std::vector<TAddressEntry> ReadAddressBook(const std::string& path);
std::vector<TAddressEntry> ParseAddressBook(std::string_view text);
// The display form ("Name <address>") of a name found in the book by display name or
// address (letter case ignored); a bare address not in the book stays as it is; empty when
// the name cannot be resolved.
std::string ResolveName(const std::vector<TAddressEntry>& book, std::string_view name);
// "Check Names" on one edit's text: resolved names replaced, unresolved ones removed.
std::string CheckNames(const std::vector<TAddressEntry>& book, std::string_view text);

// The password of user at host in a netrc file (empty file name: $HOME/.netrc); a "default"
// entry serves any host. Empty when none is found.
std::string NetrcPassword(const std::string& file, const std::string& host,
                          const std::string& user);

// The mail system behind the window. Codes: 0 success.
class TMailTransport {
public:
    virtual ~TMailTransport() = default;
    virtual int Logon() = 0;
    virtual int Send(const std::vector<std::string>& to, const std::vector<std::string>& cc,
                     const TMailMessage& message) = 0;
    virtual int Logoff() { return 0; }
    // A short reason for the last failure (never holds a secret).
    std::string lastError;
};

// SMTP through libcurl. The password, when given, is held only in memory; without one a login
// takes its password from the netrc file.
std::unique_ptr<TMailTransport> MakeSmtpTransport(const TMailSettings& settings,
                                                  std::string password = {});
// The desktop's mail program ("xdg-email", started with an argument list).
std::unique_ptr<TMailTransport> MakeDesktopTransport(std::string program = "xdg-email");
// SMTP when a server is set, else the desktop's mail program.
std::unique_ptr<TMailTransport> MakeMailTransport(const TMailSettings& settings,
                                                  std::string password = {});

// The mail window's "Send Mail": the "at least one name" check, the recipients split, the
// subject cut to 255 characters, the send. Failures are shown with the window's texts. True
// when the mail was sent.
bool SendMailMessage(TMailTransport& transport, const TMailMessage& message);

// The whole use of the window without the window: log on, send, log off, each failure shown.
bool MailFiles(TMailTransport& transport, const TMailMessage& message);

// An RFC 5322 date ("Tue, 15 Dec 2026 15:04:05 +0000") of a Unix time, in UTC.
std::string FormatMailDate(long long unixTime);
