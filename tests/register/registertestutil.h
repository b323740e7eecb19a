/*
 * Builds the input that the register tests read and cleans up after them. A test derives from
 * RegisterTest, makes a model folder below root, and writes a list file whose bytes come from TRec
 * through DatFile. The version given to MakeModel and to DatFile must agree, because one marks the
 * folder and the other sets the record size. Drawing files are added separately, so a test can
 * list a drawing that has no file. RunProgram stands apart and uses ReadAll to collect what a
 * child process printed.
 */
#pragma once
// Shared pieces of the register and package tests: a private folder, draw.dat records written
// byte by byte, small model folders, and running outside programs with an argument list.

#include "messages.h"
#include "modelpar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace regtest {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, the same as an empty file.
inline std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Missing parent folders are created and an existing file is replaced. Binary mode keeps the bytes
// exact.
inline void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// One draw.dat record, blank-padded, with the fields at their offsets.
struct TRec {
    // Every argument has a default, so {"B10"} is a full record with the other fields blank.
    TRec(std::string name_ = {}, std::string description_ = {}, std::string length_ = {},
         std::string quantity_ = {}, std::string form_ = {}, std::string revision_ = {},
         std::string date_ = {}, std::string issued_ = {}, std::string status_ = {},
         char nested_ = ' ')
        : name(std::move(name_)), description(std::move(description_)), length(std::move(length_)),
          quantity(std::move(quantity_)), form(std::move(form_)), revision(std::move(revision_)),
          date(std::move(date_)), issued(std::move(issued_)), status(std::move(status_)),
          nested(nested_) {}

    std::string name, description, length, quantity, form, revision, date, issued, status;
    char nested = ' ';
    std::vector<std::string> attributes; // from attribute 0

    // size must be at least 152, because the nested flag at 151 is written without a range check.
    std::string Bytes(std::size_t size) const {
        std::string r(size, ' ');
        auto put = [&](std::size_t offset, std::size_t width, const std::string& text) {
            // A field is written only when it fits whole. With size 356, attribute 19 ends at
            // exactly 356 and is kept, while attribute 20 would end at 366 and is dropped. Longer
            // text is cut to the width and shorter text keeps its blanks.
            if (offset + width <= size)
                std::memcpy(r.data() + offset, text.data(), std::min(width, text.size()));
        };
        put(0, 16, name);
        put(16, 30, description);
        put(46, 12, length);
        put(58, 6, quantity);
        put(64, 16, form);
        put(80, 2, revision);
        put(82, 12, date);
        put(94, 12, issued);
        put(128, 20, status);
        r[151] = nested;
        for (std::size_t i = 0; i < attributes.size(); ++i)
            put(156 + 10 * i, 10, attributes[i]);
        return r;
    }
};

// A whole draw.dat: a header record of NUL bytes, then the records.
inline std::string DatFile(const std::vector<TRec>& records, const std::string& version) {
    // The fixed part is 156 bytes and each attribute takes 10, so 20 attributes give 356 and 50
    // give 656.
    const std::size_t size = version == "98" ? 656 : 356;
    // The header is as long as a record, so record n starts at n * size and the first one is
    // number 1.
    std::string bytes(size, '\0');
    for (const TRec& r : records)
        bytes += r.Bytes(size);
    return bytes;
}

// Runs a program (no shell) in folder; stdout and stderr go to output. Gives the exit status.
inline int RunProgram(const std::vector<std::string>& argv, std::string* output = nullptr,
                      const std::vector<std::string>& environment = {},
                      const std::string& folder = {}) {
    char pattern[] = "/tmp/regtest-out-XXXXXX";
    int fd = ::mkstemp(pattern);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        // Exit status 126 means the folder could not be entered, 127 that the program could not be
        // started.
        if (!folder.empty() && ::chdir(folder.c_str()) != 0)
            ::_exit(126);
        // putenv keeps the pointer rather than a copy, so the strings must live until execvp
        // replaces the process.
        for (const std::string& e : environment)
            ::putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        // execvp finds the end of the list by this null pointer.
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(fd);
    // Read after waitpid, so everything the program itself wrote is there.
    if (output)
        *output = ReadAll(pattern);
    ::unlink(pattern);
    // A program ended by a signal gives 128 plus its number, for example 137 for signal 9.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class RegisterTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/regtest-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        // The guard refers to messages, which is declared before it and so is destroyed after it.
        guard = std::make_unique<TMessagesGuard>(messages);
        ModPar() = TModPar();
    }
    // ModPar is shared by the whole process, so it is reset here as well as in SetUp to keep one
    // test's settings out of the next. The error code keeps a failed removal from throwing.
    void TearDown() override {
        guard.reset();
        ModPar() = TModPar();
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // A model folder "name" below the test folder; version "98" gets "mod/memsticks.fe".
    fs::path MakeModel(const std::string& name, const std::string& version = "97") const {
        fs::path model = root / name;
        WriteFile(model / "par" / "model.par", "MODEL PARAMETERS\r\n");
        WriteFile(model / "log" / "version.txt", "v1\r\n");
        if (version == "98")
            WriteFile(model / "mod" / "memsticks.fe", "members");
        return model;
    }

    // A drawing file and its list record in the model.
    void AddDrawing(const fs::path& model, const std::string& key, const std::string& name,
                    const std::string& body = "drawing") const {
        // Key "fab" and name "B2" give kdw/fab/B2.kdw. The draw.dat beside it is not touched.
        WriteFile(model / "kdw" / key / (name + ".kdw"), body);
    }

    fs::path root;
    TRecordingMessages messages;
    std::unique_ptr<TMessagesGuard> guard;
};

} // namespace regtest
