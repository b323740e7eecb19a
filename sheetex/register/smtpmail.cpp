// SMTP transport on libcurl: one connection per message, MIME parts for the body and each
// attachment. Nothing is logged; curl's verbose output stays off so no credential is printed.
#include "mail.h"

#include "winpath.h"

#include <curl/curl.h>

#include <chrono>
#include <random>
#include <unistd.h>

namespace {

// CR and LF count as not ASCII here, although HeaderValue has already removed them when it asks.
bool IsAscii(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80 || c == '\r' || c == '\n')
            return false;
    return true;
}

std::string Base64(std::string_view data) {
    static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Three bytes become four characters: "Man" gives "TWFu". Writing the test as i + 2 < size
    // avoids the unsigned wrap that size - 2 would have on input shorter than two bytes.
    for (; i + 2 < data.size(); i += 3) {
        // The casts matter where char is signed: a byte such as 0xC3 would otherwise widen to a
        // negative number and spoil the bits above it.
        unsigned v = (static_cast<unsigned char>(data[i]) << 16) |
                     (static_cast<unsigned char>(data[i + 1]) << 8) |
                     static_cast<unsigned char>(data[i + 2]);
        out += table[v >> 18];
        out += table[(v >> 12) & 63];
        out += table[(v >> 6) & 63];
        out += table[v & 63];
    }
    // One or two bytes are left over; the missing ones count as zero bits and are marked with "=".
    // "M" gives "TQ==" and "Ma" gives "TWE=".
    if (i < data.size()) {
        unsigned v = static_cast<unsigned char>(data[i]) << 16;
        if (i + 1 < data.size())
            v |= static_cast<unsigned char>(data[i + 1]) << 8;
        out += table[v >> 18];
        out += table[(v >> 12) & 63];
        out += i + 1 < data.size() ? table[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// A header value: plain when it is ASCII, else an RFC 2047 encoded word. Line breaks are
// removed so a value cannot add headers.
std::string HeaderValue(std::string_view text) {
    std::string clean;
    for (char c : text)
        if (c != '\r' && c != '\n')
            clean += c;
    if (IsAscii(clean))
        return clean;
    // The two UTF-8 bytes C3 A9 of an accented e, for example, become "=?UTF-8?B?w6k=?=".
    return "=?UTF-8?B?" + Base64(clean) + "?=";
}

std::string HostName() {
    // The zeroed buffer and the size less one keep the name terminated even when gethostname cuts
    // it.
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || !host[0])
        return "localhost";
    return host;
}

std::string JoinAddresses(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& n : names)
        text += (text.empty() ? "" : ", ") + HeaderValue(n);
    return text;
}

class TCurlGlobal {
public:
    TCurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~TCurlGlobal() { curl_global_cleanup(); }
};

// Keeps its own copy of the settings, so later changes to the caller's settings have no effect.
// Nothing of a connection is kept between two Send calls; only a password found by the first can
// be reused by the next.
class TSmtpTransport : public TMailTransport {
public:
    TSmtpTransport(TMailSettings settings, std::string password)
        : settings_(std::move(settings)), password_(std::move(password)) {}
    ~TSmtpTransport() override {
        // Overwrite the password before the memory is given back.
        for (char& c : password_)
            c = 0;
    }

    int Logon() override {
        // The static sets libcurl up once, at the first Logon, and cleans it up at program exit.
        // No connection is made here, so an unreachable server or a refused login shows up only in
        // Send.
        static TCurlGlobal global;
        return settings_.server.empty() ? 1 : 0;
    }

    int Send(const std::vector<std::string>& to, const std::vector<std::string>& cc,
             const TMailMessage& message) override;

private:
    TMailSettings settings_;
    std::string password_;
};

// Builds the envelope, the headers and the MIME tree first, then hands them to libcurl for one
// blocking transfer. Returns 0, or 1 with the reason in lastError.
int TSmtpTransport::Send(const std::vector<std::string>& to, const std::vector<std::string>& cc,
                         const TMailMessage& message) {
    lastError.clear();
    if (to.empty() && cc.empty()) {
        lastError = "no recipients";
        return 1;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        lastError = "cannot start the mail connection";
        return 1;
    }
    // Port 465 speaks TLS from the first byte and needs the smtps scheme. Other ports start in
    // plain text and may be upgraded further down.
    const bool implicitTls = settings_.port == 465;
    const std::string url = std::string(implicitTls ? "smtps://" : "smtp://") + settings_.server +
                            ":" + std::to_string(settings_.port);
    // Without a sender address, a user holding "@" is taken as it is; a plain user "plot" on host
    // "cad1" becomes "plot@cad1". With no user either, the login name, or "sheetex" when there is
    // none, stands before the host.
    std::string from = settings_.from;
    if (from.empty())
        from = settings_.user.find('@') != std::string::npos
                   ? settings_.user
                   : (settings_.user.empty() ? std::string(getlogin() ? getlogin() : "sheetex")
                                             : settings_.user) +
                         "@" + HostName();

    // The SMTP envelope knows no difference between To and Cc, so both go into one list; only the
    // headers below tell them apart. The append copies its text, so the temporary string may go.
    curl_slist* recipients = nullptr;
    for (const auto* list : {&to, &cc})
        for (const std::string& name : *list)
            recipients = curl_slist_append(recipients, ("<" + AddressOf(name) + ">").c_str());

    const long long now = std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    // The random number keeps two messages sent within the same second from sharing an ID.
    std::random_device random;
    const std::string messageId =
        "<" + std::to_string(now) + "." + std::to_string(random()) + "@" + HostName() + ">";
    curl_slist* headers = nullptr;
    auto header = [&](const std::string& text) {
        headers = curl_slist_append(headers, text.c_str());
    };
    header("Date: " + FormatMailDate(now));
    header("Message-ID: " + messageId);
    header("From: <" + from + ">");
    if (!to.empty())
        header("To: " + JoinAddresses(to));
    if (!cc.empty())
        header("Cc: " + JoinAddresses(cc));
    header("Subject: " + HeaderValue(message.subject));
    if (message.receipt)
        header("Disposition-Notification-To: <" + from + ">");

    curl_mime* mime = curl_mime_init(curl);
    curl_mimepart* text = curl_mime_addpart(mime);
    // The body is copied up to its first zero byte.
    curl_mime_data(text, message.body.c_str(), CURL_ZERO_TERMINATED);
    curl_mime_type(text, "text/plain; charset=UTF-8");
    curl_mime_encoder(text, "quoted-printable");
    int result = 0;
    for (const std::string& path : message.attachments) {
        curl_mimepart* part = curl_mime_addpart(mime);
        // A file that cannot be read stops the whole message, so no mail leaves with an attachment
        // missing. The transfer is skipped, but the clean-up at the end still runs.
        if (curl_mime_filedata(part, path.c_str()) != CURLE_OK) {
            lastError = "cannot read attachment";
            result = 1;
            break;
        }
        // This has to follow curl_mime_filedata, which sets a file name of its own on the part.
        curl_mime_filename(part, ExtractFileName(path).c_str());
        curl_mime_type(part, "application/octet-stream");
        curl_mime_encoder(part, "base64");
    }

    // libcurl writes here during the transfer, so the buffer must outlive it. It starts empty so
    // that an unfilled buffer can be told apart and the general text for the code used instead.
    char errorText[CURL_ERROR_SIZE] = {};
    if (result == 0) {
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_MAIL_FROM, ("<" + from + ">").c_str());
        curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
        // Keeps libcurl from using signals for its timeouts, which could disturb the rest of the
        // program.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
        // A server that stops answering ends the send instead of holding the window.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // The limit is less than 1 byte per second over 60 seconds, so a slow but moving upload of
        // a large attachment goes on.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
        // CURLUSESSL_ALL makes the transfer fail when the server offers no STARTTLS, instead of
        // going on in plain text.
        if (settings_.tls && !implicitTls)
            curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        if (!settings_.user.empty()) {
            curl_easy_setopt(curl, CURLOPT_USERNAME, settings_.user.c_str());
            // The netrc file is read only for a login without a password. What it yields stays in
            // password_, so a later Send finds it there.
            if (password_.empty())
                password_ = NetrcPassword(settings_.netrcFile, settings_.server, settings_.user);
            curl_easy_setopt(curl, CURLOPT_PASSWORD, password_.c_str());
        }
        CURLcode code = curl_easy_perform(curl);
        if (code != CURLE_OK) {
            lastError = errorText[0] ? errorText : curl_easy_strerror(code);
            result = 1;
        }
    }
    // The handle only borrows the MIME tree and the lists, so they may be freed only once the
    // transfer is over.
    curl_mime_free(mime);
    curl_slist_free_all(headers);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    return result;
}

} // namespace

std::unique_ptr<TMailTransport> MakeSmtpTransport(const TMailSettings& settings,
                                                  std::string password) {
    return std::make_unique<TSmtpTransport>(settings, std::move(password));
}

std::unique_ptr<TMailTransport> MakeMailTransport(const TMailSettings& settings,
                                                  std::string password) {
    // Logon of the SMTP transport fails on an empty server, so that case is sent to the desktop
    // program, which gets no password.
    if (settings.server.empty())
        return MakeDesktopTransport();
    return MakeSmtpTransport(settings, std::move(password));
}
