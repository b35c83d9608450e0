#pragma once
// A stand-in for the desktop's `xdg-open`: a script in a temporary folder put first on PATH (or the
// only folder on it), which keeps the address it was given and ends with the exit code the test
// chose, after writing that address to its standard error as a real one does when it fails. It may
// first hang for a while, as a hand-off that never answers does.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdlib>

namespace tarvo::test {

class FakeXdgOpen {
public:
    // exitCode < 0: no xdg-open at all on PATH. hangSeconds > 0: it waits that long before it ends.
    explicit FakeXdgOpen(int exitCode, int hangSeconds = 0)
        : savedPath_(qgetenv("PATH")), hadPath_(qEnvironmentVariableIsSet("PATH")) {
        if (exitCode >= 0) {
            QFile script(dir_.filePath(QStringLiteral("xdg-open")));
            script.open(QIODevice::WriteOnly);
            script.write("#!/bin/sh\n"
                         "printf '%s' \"$1\" > \"$(dirname \"$0\")/asked\"\n"
                         "echo \"xdg-open: no method available for opening '$1'\" >&2\n"
                         "sleep " +
                         QByteArray::number(hangSeconds) +
                         "\n"
                         "exit " +
                         QByteArray::number(exitCode) + "\n");
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv("PATH", dir_.path().toUtf8() + ":" + savedPath_);
        } else {
            qputenv("PATH", dir_.path().toUtf8()); // a folder without it, and nothing else
        }
    }
    ~FakeXdgOpen() {
        if (hadPath_)
            qputenv("PATH", savedPath_);
        else
            qunsetenv("PATH");
    }
    FakeXdgOpen(const FakeXdgOpen&) = delete;
    FakeXdgOpen& operator=(const FakeXdgOpen&) = delete;

    // The address the script was given, exactly ("" when it did not run).
    QString asked() const {
        QFile file(dir_.filePath(QStringLiteral("asked")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    QTemporaryDir dir_;
    QByteArray savedPath_;
    bool hadPath_;
};

} // namespace tarvo::test
