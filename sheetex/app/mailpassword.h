#pragma once
// The SMTP password, kept in the desktop's keyring (service "Sheetex", key user + "@" + server)
// when the program is built with QtKeychain. It is never written into the settings, a log or a
// message.

#include <string>

// Whether the program was built with the keyring.
bool HasKeyring();
// The password of user at server, or empty when there is none (or no keyring): the mail
// transport then takes it from the netrc file.
std::string KeyringPassword(const std::string& server, const std::string& user);
// Stores the password in the keyring; false when there is no keyring or it refused.
bool StoreKeyringPassword(const std::string& server, const std::string& user,
                          const std::string& password);
