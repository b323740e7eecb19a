/*
 * Prepares mail addresses and hands messages to a transport. CheckNames splits a typed list,
 * resolves each name against an address book parsed from vCard text, and joins what was found.
 * MailFiles brackets SendMailMessage between Logon and Logoff and reports failures to the user
 * through Messages. A transport signals success with 0, while the functions here return true. The
 * remaining two functions stand alone: one looks up a password in a netrc file, the other formats
 * a date for a mail header.
 */
#include "mail.h"

#include "messages.h"
#include "stringutils.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

std::vector<std::string> SplitNames(std::string_view text) {
    std::vector<std::string> names;
    std::size_t start = 0;
    // The last name has end equal to the text's size, so start becomes size + 1 and the loop
    // stops. "a; ;b;" gives "a" and "b", as blank parts are dropped.
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string name = Trim(text.substr(start, end - start));
        if (!name.empty())
            names.push_back(name);
        start = end + 1;
    }
    return names;
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& n : names)
        text += (text.empty() ? "" : ";") + n;
    return text;
}

std::string AddressOf(std::string_view name) {
    // The last brackets count, so "Office <x>" gives "x". Without a proper pair the whole trimmed
    // text is taken as the address.
    std::size_t open = name.rfind('<');
    std::size_t close = name.rfind('>');
    if (open != std::string_view::npos && close != std::string_view::npos && close > open)
        return Trim(name.substr(open + 1, close - open - 1));
    return Trim(name);
}

std::vector<TAddressEntry> ParseAddressBook(std::string_view text) {
    // Unfold: a line starting with a blank or a tab continues the previous one.
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string line(text.substr(pos, end - pos));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Just the first blank is removed, so "EMAIL:dra" followed by " wing" joins to
        // "EMAIL:drawing". A continuation with no line before it is stored as a line of its own.
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !lines.empty())
            lines.back() += line.substr(1);
        else
            lines.push_back(line);
        pos = end + 1;
    }
    std::vector<TAddressEntry> book;
    TAddressEntry entry;
    bool inCard = false;
    for (const std::string& line : lines) {
        std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        // Cutting at the first ';' or ':' leaves out parameters: "item1.EMAIL;TYPE=work:x" gives
        // "ITEM1.EMAIL", then "EMAIL", with the value "x".
        std::string property = UpperCase(line.substr(0, line.find_first_of(";:")));
        // Group prefixes ("item1.EMAIL") are dropped.
        if (std::size_t dot = property.rfind('.'); dot != std::string::npos)
            property = property.substr(dot + 1);
        std::string value = Trim(line.substr(colon + 1));
        if (property == "BEGIN" && UpperCase(value) == "VCARD") {
            // Starting afresh discards a previous card that never reached its END.
            entry = {};
            inCard = true;
        } else if (property == "END" && inCard) {
            // Cards without an address are left out. ResolveName relies on this when it takes the
            // first address of an entry.
            if (!entry.addresses.empty())
                book.push_back(entry);
            inCard = false;
        } else if (inCard && property == "FN") {
            entry.displayName = value;
        } else if (inCard && property == "EMAIL" && !value.empty()) {
            entry.addresses.push_back(value);
        }
    }
    return book;
}

std::vector<TAddressEntry> ReadAddressBook(const std::string& path) {
    // A file that cannot be opened gives an empty book, the same as one without cards.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::stringstream text;
    text << in.rdbuf();
    return ParseAddressBook(text.str());
}

namespace {

std::string DisplayForm(const TAddressEntry& entry, const std::string& address) {
    return entry.displayName.empty() ? address : entry.displayName + " <" + address + ">";
}

} // namespace

std::string ResolveName(const std::vector<TAddressEntry>& book, std::string_view name) {
    // Two keys are compared: the whole text against display names, and the part in brackets
    // against addresses. Both are lower case, so letter case does not matter.
    const std::string wanted = LowerCase(Trim(name));
    const std::string address = LowerCase(AddressOf(name));
    if (wanted.empty())
        return {};
    // Display names are tried through the entire book before any address, and the first entry that
    // matches wins with its first address.
    for (const TAddressEntry& entry : book)
        if (!entry.displayName.empty() && LowerCase(entry.displayName) == wanted)
            return DisplayForm(entry, entry.addresses.front());
    // The address that matched is kept, even if it is not the entry's first. A name already in the
    // form "Office <x>" is found this way.
    for (const TAddressEntry& entry : book)
        for (const std::string& a : entry.addresses)
            if (LowerCase(a) == address)
                return DisplayForm(entry, a);
    // An address unknown to the book is accepted as typed if it has an '@' and no blank inside;
    // anything else counts as unresolved.
    if (address.find('@') != std::string::npos && address.find(' ') == std::string::npos)
        return Trim(name);
    return {};
}

std::string CheckNames(const std::vector<TAddressEntry>& book, std::string_view text) {
    std::vector<std::string> kept;
    for (const std::string& name : SplitNames(text)) {
        // Unresolved names drop out without a message, so a caller has to compare the result with
        // the input to notice them.
        std::string resolved = ResolveName(book, name);
        if (!resolved.empty())
            kept.push_back(resolved);
    }
    return JoinNames(kept);
}

bool SendMailMessage(TMailTransport& transport, const TMailMessage& message) {
    if (message.to.empty() && message.cc.empty()) {
        Messages().Message("There must be at least one name in the To or CC box.", "");
        return false;
    }
    // The caller's message is const, so the subject is cut to 255 bytes in a copy.
    TMailMessage sent = message;
    if (sent.subject.size() > 255)
        sent.subject.resize(255);
    if (transport.Send(SplitNames(message.to), SplitNames(message.cc), sent) != 0) {
        Messages().Message("MAPI Sendmail failed.", "");
        return false;
    }
    return true;
}

bool MailFiles(TMailTransport& transport, const TMailMessage& message) {
    // After a failed Logon there is no session to end, so Logoff is not called.
    if (transport.Logon() != 0) {
        Messages().Message("MAPI Logon failed.", "");
        return false;
    }
    bool sent = SendMailMessage(transport, message);
    // Logoff runs whether or not the sending worked. Its failure is reported but does not change
    // the result, since the message may already be sent.
    if (transport.Logoff() != 0)
        Messages().Message("MAPI Logoff failed.", "");
    return sent;
}

std::string NetrcPassword(const std::string& file, const std::string& host,
                          const std::string& user) {
    std::string path = file;
    // An empty file name means ".netrc" in the home folder; without HOME there is no password to
    // find. A file that cannot be read gives no tokens and so an empty result.
    if (path.empty()) {
        const char* home = std::getenv("HOME");
        if (!home)
            return {};
        path = std::string(home) + "/.netrc";
    }
    std::ifstream in(path);
    std::vector<std::string> tokens;
    for (std::string token; in >> token;)
        tokens.push_back(token);
    // Entries: "machine NAME" or "default", followed by "login X", "password Y", ...
    std::string found;
    bool inEntry = false;
    bool hostMatches = false;
    std::string login;
    std::string password;
    // Judges the entry just completed, so it runs when the next entry begins and once more after
    // the loop for the last one. The first fitting entry with a password wins, and an entry
    // without a login fits any user.
    auto finish = [&]() {
        if (inEntry && hostMatches && found.empty() && (login.empty() || login == user))
            found = password;
        login.clear();
        password.clear();
    };
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string& t = tokens[i];
        if (t == "machine" || t == "default") {
            finish();
            inEntry = true;
            // "default" fits every host, so an entry for the host placed after it is not reached
            // once the default has supplied a password.
            hostMatches = t == "default" || (i + 1 < tokens.size() && tokens[i + 1] == host);
            // Skipping the host name keeps a machine called "login" from being read as a keyword.
            if (t == "machine")
                ++i;
        } else if ((t == "login" || t == "password") && i + 1 < tokens.size()) {
            (t == "login" ? login : password) = tokens[++i];
        } else if (t == "account" && i + 1 < tokens.size()) {
            ++i;
        }
    }
    finish();
    // found is a separate copy, so clearing the tokens leaves the result intact.
    for (std::string& t : tokens)
        std::fill(t.begin(), t.end(), '\0');
    return found;
}

std::string FormatMailDate(long long unixTime) {
    std::time_t t = static_cast<std::time_t>(unixTime);
    std::tm utc{};
    // The time is broken down in UTC, which is what the fixed "+0000" states. The name tables keep
    // days and months English whatever the locale; time 0 gives "Thu, 01 Jan 1970 00:00:00 +0000".
    gmtime_r(&t, &utc);
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s, %02d %s %04d %02d:%02d:%02d +0000", days[utc.tm_wday],
                  utc.tm_mday, months[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min,
                  utc.tm_sec);
    return buffer;
}
