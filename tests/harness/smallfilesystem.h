#pragma once

#include <QString>
#include <QTemporaryDir>

// A real file system of a few hundred KiB for full-disk tests: a tmpfs mounted in a mount
// namespace of the test process's own, so nothing outside the test ever sees it.
namespace smallfs {

// Call first thing in main(), while the process has a single thread. As root the process gets a
// private mount namespace; otherwise it becomes root of a user namespace of its own (as
// `unshare --user --map-root-user --mount` does). When neither is possible the process goes on
// unchanged and every SmallFileSystem says why it could not be mounted.
void enterPrivateMounts();

} // namespace smallfs

class SmallFileSystem {
public:
    explicit SmallFileSystem(qint64 bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    QString whyNot() const { return whyNot_; }
    QString path() const { return dir_.path(); }

    // Takes the free space with a filler file until no more than `leave` bytes are left (whole
    // pages: the file system counts in pages).
    void fill(qint64 leave = 0);
    // Gives the filler's space back.
    void release();
    qint64 freeBytes() const;

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    QString whyNot_;
};

// Skips the test case when the small file system could not be mounted.
#define QUILLET_REQUIRE_MOUNTED(fs)                                                                                    \
    do {                                                                                                               \
        if (!(fs).mounted())                                                                                           \
            QSKIP(qPrintable((fs).whyNot()));                                                                          \
    } while (false)
