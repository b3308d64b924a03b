#pragma once

// What the core needs of the operating system's files and console, in one place: opening
// by a path of any characters (wide functions on Windows, never the ANSI code page), writes
// forced to the disk, a rename that replaces, descriptors with advisory locks, reading what
// is there, the standard streams. Standard C++ and the system's C interfaces only.

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace qlr::system {

// A file name as the command line and our text carry it (UTF-8) as a path, and back: on
// Windows a path from a narrow string would be read in the ANSI code page, not UTF-8.
std::filesystem::path Utf8Path(std::string_view utf8);
std::string Utf8Name(const std::filesystem::path& path);

// fopen with a path of any characters; null with errno set.
std::FILE* OpenFile(const std::filesystem::path& path, const char* mode);

// Writes all of bytes to a new file (never an existing one) and forces them to the disk,
// so that a rename that follows can never publish an empty or short file after a power
// loss. false with the system's reason.
bool WriteNewFileDurably(const std::filesystem::path& path, std::string_view bytes,
                         std::string& why);

// Renames from over to, replacing to when it exists, and flushes the folder's entry.
bool RenameReplacing(const std::filesystem::path& from, const std::filesystem::path& to,
                     std::string& why);

// A file opened for appending, locked for one writer at a time. Failures set errno.
class Descriptor {
public:
    Descriptor() = default;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { Close(); }

    // create: a new file only (fails with EEXIST when the name is taken).
    bool Open(const std::filesystem::path& path, bool create);
    // Waits for the exclusive lock; the close releases it.
    bool Lock();
    long long Size() const;
    // Whether the descriptor still names a file in a folder (a creator that gave up may
    // have removed it between another writer's open and lock).
    bool Linked() const;
    bool StartsWith(const std::string& text) const;
    // The file's last byte, or -1 when it is empty or cannot be read.
    int LastByte() const;
    // Appends all of bytes.
    bool WriteAll(std::string_view bytes);
    bool Sync();
    void TruncateTo(long long length);
    bool Close();

private:
    int fd_ = -1;
};

// The system's words for an error code (strerror), in the user's language once the
// program has asked for that with UseUserLanguageForErrors.
const char* ErrorText(int code);
// The user's locale for the system's messages (character type and messages only: numbers
// keep C's conventions), loaded when the first error text is asked for: a run without an
// error never loads it, which is most of a short program's start-up.
void UseUserLanguageForErrors();

// Switches the calling thread to the C locale for the lifetime of the object, so that
// printf and scanf use a decimal point whatever locale the process has.
class CLocaleScope {
public:
    CLocaleScope();
    ~CLocaleScope();
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    void* previousLocale_ = nullptr; // POSIX: the thread's locale before
    int previousMode_ = 0;           // Windows: the per-thread locale mode before
    std::string previousName_;       // Windows: the locale's name before
    bool switched_ = false;          // Windows: false when the locale already had C's numbers
};

// Reads what the stream's file has now, at most size bytes (a pipe's rows as they come):
// the count, 0 at the end, -1 on an error or an interrupting signal.
long ReadSome(std::FILE* stream, char* buffer, std::size_t size);

// Whether the stream is a terminal.
bool IsTerminal(std::FILE* stream);

// Standard input, output and error without line-end translation (LF everywhere).
void UseBinaryStandardStreams();

// Calls handler on Ctrl+C and on a request to terminate (SIGTERM, as timeout(1) and
// service managers send it), or restores the defaults; a read waiting for input returns.
void CatchStopSignals(void (*handler)(int));

// Writes all of bytes to the stream's file, past partial writes and interrupting signals,
// bypassing the stream's buffer: what it wrote is whole. false with errno set.
bool WriteAll(std::FILE* stream, std::string_view bytes);

// Whether the open stream and the file at path (or the other open stream) are one regular
// file, whatever names or links lead to them. false when path does not exist, and for
// devices and pipes.
bool SameFile(std::FILE* stream, const std::filesystem::path& path);
bool SameFile(std::FILE* stream, std::FILE* other);

} // namespace qlr::system
