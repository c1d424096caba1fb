#pragma once
// A shared library loaded at its first use, with the functions its wrapper calls.
//
// The program links only what it needs to show its window; libraries that serve later
// actions (libcurl for downloads, libssh2 for SFTP, libmspack for cabinets) are opened by
// their wrapper in this folder when first called, so that loading them and everything they
// pull in is off the start-up path.
//
// A wrapper declares its table of functions as members typed after the library's own
// declarations (decltype(&curl_easy_init)), and fills it in Load's resolver. Load opens the
// library once per process; when the file cannot be opened or a function is missing, the
// library stays unavailable and ErrorText() says why, naming the file ("libcurl.so.4 cannot
// be loaded: ..."), for the wrapper to report as its own failure.
//
// Thread-safety: Load may be called from any thread, several at once; the table is complete
// before any caller of Load sees true.
#include <QString>

#include <functional>
#include <mutex>

class TSharedLibrary {
public:
    // fileName: the library's file name with its ABI version ("libcurl.so.4").
    explicit TSharedLibrary(const char* fileName);
    TSharedLibrary(const TSharedLibrary&) = delete;
    TSharedLibrary& operator=(const TSharedLibrary&) = delete;

    // Hands out a function of the open library (nullptr when it has none).
    class TResolver {
    public:
        template <class Function>
        void operator()(Function*& target, const char* name)
        {
            target = reinterpret_cast<Function*>(Symbol(name));
        }

    private:
        friend class TSharedLibrary;
        explicit TResolver(TSharedLibrary& owner) : FOwner(owner) {}
        void* Symbol(const char* name);
        TSharedLibrary& FOwner;
    };

    // Opens the library and runs resolve on it, once; true when the library is open and
    // every function resolve asked for exists.
    bool Load(const std::function<void(TResolver&)>& resolve);
    // Why Load failed; empty when it did not.
    QString ErrorText() const { return FErrorText; }
    const char* FileName() const { return FFileName; }

private:
    const char* FFileName;
    std::once_flag FOnce;
    void* FHandle = nullptr;
    bool FReady = false;
    QString FErrorText;
};

// Tests: the library fileName is looked for under replacement in every later first load
// of this process (a name that does not exist makes its wrapper fail as on a machine
// without the library).
void ReplaceSharedLibraryForTest(const char* fileName, const char* replacement);
