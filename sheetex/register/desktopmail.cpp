// The desktop's mail program: "xdg-email" started with an argument list (never a shell), the
// message composed there for the user to send.
#include "mail.h"

#include <cerrno>
#include <cstdlib>
#include <spawn.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawnp so that the mail program inherits this process's environment.
extern char** environ;

namespace {

// An address is handed on only when it cannot be read as an option or change the mailto: URL
// the program builds from it.
bool IsPlainAddress(std::string_view address) {
    if (address.empty() || address[0] == '-')
        return false;
    // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative and be
    // refused as control characters.
    for (char c : address)
        if (static_cast<unsigned char>(c) <= ' ' ||
            std::string_view("?&%<>\"'\\,;:").find(c) != std::string_view::npos)
            return false;
    return true;
}

bool OnPath(const std::string& program) {
    // A name containing a slash is tested as a path and PATH is not searched, matching how
    // posix_spawnp treats it.
    if (program.find('/') != std::string::npos)
        return ::access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/bin:/bin";
    while (!dirs.empty()) {
        std::size_t colon = dirs.find(':');
        // For the last entry colon is npos, and substr then takes the whole remainder.
        std::string dir(dirs.substr(0, colon));
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0)
            return true;
        if (colon == std::string_view::npos)
            break;
        dirs.remove_prefix(colon + 1);
    }
    return false;
}

// Logon tests that the program can be found; Send builds its argument list, runs it and waits for
// it to end. Both return 0 for success, and Send leaves the reason for a failure in lastError.
class TDesktopTransport : public TMailTransport {
public:
    explicit TDesktopTransport(std::string program) : program_(std::move(program)) {}

    int Logon() override { return OnPath(program_) ? 0 : 1; }

    int Send(const std::vector<std::string>& to, const std::vector<std::string>& cc,
             const TMailMessage& message) override {
        // The first element becomes argv[0], the program's own name.
        std::vector<std::string> args{program_};
        for (const std::string& name : cc) {
            std::string address = AddressOf(name);
            // One refused address abandons the whole message. No process has been started at this
            // point, so nothing has to be undone.
            if (!IsPlainAddress(address)) {
                lastError = "refused address";
                return 1;
            }
            // Option and value are separate arguments, so blanks or quotes in a later subject or
            // body need no quoting.
            args.insert(args.end(), {"--cc", address});
        }
        if (!message.subject.empty())
            args.insert(args.end(), {"--subject", message.subject});
        if (!message.body.empty())
            args.insert(args.end(), {"--body", message.body});
        for (const std::string& path : message.attachments)
            args.insert(args.end(), {"--attach", path});
        // The To addresses go last, as plain arguments without an option name.
        for (const std::string& name : to) {
            std::string address = AddressOf(name);
            if (!IsPlainAddress(address)) {
                lastError = "refused address";
                return 1;
            }
            args.push_back(address);
        }
        // These pointers refer into the strings of args, so args must not be changed between here
        // and the spawn. The list has to end with a null pointer.
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        // posix_spawnp returns the error number itself, so any nonzero result means no program was
        // started.
        if (::posix_spawnp(&pid, program_.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
            lastError = "cannot start the mail program";
            return 1;
        }
        int status = 0;
        // A signal can interrupt the wait before the child ends; the call is then repeated.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // Death by a signal counts as failure, as does a nonzero exit code.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            lastError = "the mail program failed";
            return 1;
        }
        return 0;
    }

private:
    std::string program_;
};

} // namespace

std::unique_ptr<TMailTransport> MakeDesktopTransport(std::string program) {
    return std::make_unique<TDesktopTransport>(std::move(program));
}
