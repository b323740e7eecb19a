#pragma once
// A local SMTP sink for the mail tests: smtp_sink.py (python3-aiosmtpd) on a free port of
// 127.0.0.1, asking for a login with the given user and password and storing each message it
// takes as a file in its folder ("ready" appears there once it listens).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

class TSmtpSink {
public:
    TSmtpSink() = default;
    TSmtpSink(const TSmtpSink&) = delete;
    TSmtpSink& operator=(const TSmtpSink&) = delete;
    ~TSmtpSink() { Stop(); }

    // Starts the sink and waits until it listens; false when it did not come up.
    bool Start(const std::filesystem::path& folder, const std::string& user,
               const std::string& password) {
        port_ = FreePort();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::execl("/usr/bin/python3", "python3", SMTP_SINK, std::to_string(port_).c_str(),
                    folder.c_str(), user.c_str(), password.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        for (int i = 0; i < 200 && !std::filesystem::exists(folder / "ready"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return std::filesystem::exists(folder / "ready");
    }

    void Stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

    int Port() const { return port_; }

private:
    static int FreePort() {
        int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(s);
        return ntohs(address.sin_port);
    }

    int port_ = 0;
    pid_t pid_ = -1;
};
