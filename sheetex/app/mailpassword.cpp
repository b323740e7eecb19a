#include "mailpassword.h"

#ifdef SHEETEX_HAVE_KEYCHAIN
#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>

namespace {

constexpr const char* Service = "Sheetex";
// A keyring that does not answer does not hold the mail window for long.
constexpr int KeyringTimeoutMs = 10000;

// Runs a keyring job to its end (or the time-out).
bool RunJob(QKeychain::Job& job) {
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(KeyringTimeoutMs, &loop, &QEventLoop::quit);
    job.setAutoDelete(false);
    // Never fall back to storing the secret in a plain settings file.
    job.setInsecureFallback(false);
    job.start();
    if (!finished)
        loop.exec();
    return finished && job.error() == QKeychain::NoError;
}

QString Key(const std::string& server, const std::string& user) {
    return QString::fromStdString(user + "@" + server);
}

} // namespace

bool HasKeyring() {
    return true;
}

std::string KeyringPassword(const std::string& server, const std::string& user) {
    if (server.empty() || user.empty())
        return {};
    QKeychain::ReadPasswordJob job(Service);
    job.setKey(Key(server, user));
    if (!RunJob(job))
        return {};
    return job.textData().toStdString();
}

bool StoreKeyringPassword(const std::string& server, const std::string& user,
                          const std::string& password) {
    if (server.empty() || user.empty())
        return false;
    QKeychain::WritePasswordJob job(Service);
    job.setKey(Key(server, user));
    job.setTextData(QString::fromStdString(password));
    return RunJob(job);
}

#else

bool HasKeyring() {
    return false;
}

std::string KeyringPassword(const std::string&, const std::string&) {
    return {};
}

bool StoreKeyringPassword(const std::string&, const std::string&, const std::string&) {
    return false;
}

#endif
