#include "StagedFile.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sumfloor::render
{
namespace
{
const juce::String stagedInfix = ".sumfloor-", stagedSuffix = ".partial";

// A stream onto a file descriptor in which every call's outcome is checked.
// Data goes straight to the system, so nothing waits in a buffer whose loss
// could go unseen.
class CheckedFileStream : public juce::OutputStream
{
public:
    CheckedFileStream (int descriptor, int& firstError) : fd (descriptor), error (firstError) {}

    ~CheckedFileStream() override
    {
        if (::close (fd) != 0)
            keep (errno);
    }

    void flush() override {}

    bool setPosition (juce::int64 newPosition) override
    {
        if (error != 0)
            return false;

        if (::lseek (fd, (off_t) newPosition, SEEK_SET) < 0)
            return keep (errno);

        position = newPosition;
        return true;
    }

    juce::int64 getPosition() override { return position; }

    bool write (const void* data, size_t numBytes) override
    {
        for (auto* bytes = static_cast<const char*> (data); numBytes > 0 && error == 0;)
        {
            const auto written = ::write (fd, bytes, numBytes);

            if (written < 0 && errno == EINTR)
                continue;

            if (written <= 0)
                return keep (written < 0 ? errno : EIO);

            bytes += written;
            numBytes -= (size_t) written;
            position += written;
        }

        return error == 0;
    }

private:
    bool keep (int errorNumber)
    {
        if (error == 0)
            error = errorNumber;

        return false;
    }

    const int fd;
    int& error;
    juce::int64 position = 0;
};

// The state letter of a process in /proc/PID/stat, after its name in
// parentheses (which may hold any character), or nothing where it cannot be read.
std::optional<char> processState (int pid)
{
    const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();
    const auto afterName = stat.fromLastOccurrenceOf (")", false, false).trimStart();
    return afterName.isNotEmpty() ? std::optional<char> ((char) afterName[0]) : std::nullopt;
}

// A zombie (Z) or a dying process (X) has ended: only its exit status waits for
// its parent to collect it.
bool isRunning (int pid)
{
    if (::kill (pid, 0) != 0 && errno == ESRCH)
        return false;

    const auto state = processState (pid);
    return ! state || (*state != 'Z' && *state != 'X');
}

// The permission bits of an existing regular file, or nothing.
std::optional<mode_t> permissionsOf (const juce::File& file)
{
    struct stat existing {};

    if (::stat (file.getFullPathName().toRawUTF8(), &existing) != 0 || ! S_ISREG (existing.st_mode))
        return std::nullopt;

    return existing.st_mode & 07777;
}

// Flushes a folder's entries to the disk, so that a rename in it survives a
// crash of the system; false, with errno, when it fails.
bool flushFolder (const juce::File& folder)
{
    const auto fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (fd < 0)
        return false;

    const auto flushed = ::fsync (fd) == 0;
    const auto savedError = errno;
    ::close (fd);
    errno = savedError;
    return flushed;
}

// The id of the process that wrote a staged file, from its name, or 0 when the
// name is not one of a staged file.
int writerOf (const juce::String& name)
{
    if (! name.startsWithChar ('.') || ! name.endsWith (stagedSuffix) || ! name.contains (stagedInfix))
        return 0;

    const auto digits = name.dropLastCharacters (stagedSuffix.length()).fromLastOccurrenceOf (stagedInfix, false, false);
    return digits.isNotEmpty() && digits.containsOnly ("0123456789") && digits.length() < 10 ? digits.getIntValue() : 0;
}
} // namespace

StagedFile::StagedFile (const juce::File& targetFile)
    : target (targetFile),
      staged (stagedFileFor (targetFile, (int) ::getpid()))
{
}

StagedFile::~StagedFile()
{
    if (! committed)
        ::unlink (staged.getFullPathName().toRawUTF8());
}

std::unique_ptr<juce::OutputStream> StagedFile::createStream()
{
    // A leftover of an earlier process that had this id is no one's any more.
    ::unlink (staged.getFullPathName().toRawUTF8());
    const auto fd = ::open (staged.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

    if (fd < 0)
    {
        error = errno;
        return nullptr;
    }

    return std::make_unique<CheckedFileStream> (fd, error);
}

juce::Result StagedFile::status() const
{
    if (error == 0)
        return juce::Result::ok();

    return juce::Result::fail ("cannot write " + target.getFullPathName() + ": " + juce::String (std::strerror (error)));
}

juce::Result StagedFile::commit (bool overwrite)
{
    if (overwrite)
        keepPermissionsOfTarget();

    flushToDisk();

    if (const auto written = status(); written.failed())
        return written;

    const auto from = staged.getFullPathName(), to = target.getFullPathName();
    const auto moved = overwrite ? std::rename (from.toRawUTF8(), to.toRawUTF8())
                                 : ::renameat2 (AT_FDCWD, from.toRawUTF8(), AT_FDCWD, to.toRawUTF8(), RENAME_NOREPLACE);

    if (moved != 0)
        return juce::Result::fail (errno == EEXIST ? existingFileRefusal (target)
                                                   : "cannot write " + to + ": " + juce::String (std::strerror (errno)));

    committed = true;

    // The file is complete and in place; what may still fail is that its name
    // reaches the disk.
    if (! flushFolder (target.getParentDirectory()))
        return juce::Result::fail ("cannot write " + to + ": " + juce::String (std::strerror (errno)));

    return juce::Result::ok();
}

// A file replaced keeps its permission bits, as an editor that saves in place
// keeps them: a read-only output stays read-only.
void StagedFile::keepPermissionsOfTarget()
{
    if (error != 0)
        return;

    if (const auto permissions = permissionsOf (target))
        if (::chmod (staged.getFullPathName().toRawUTF8(), *permissions) != 0)
            error = errno;
}

// Only a file about to be committed is flushed: one that fails or is
// interrupted is removed, and waiting for its data to reach the disk would
// only delay the end.
void StagedFile::flushToDisk()
{
    if (error != 0)
        return;

    const auto fd = ::open (staged.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);

    if (fd < 0 || ::fsync (fd) != 0)
        error = errno;

    if (fd >= 0 && ::close (fd) != 0 && error == 0)
        error = errno;
}

juce::File stagedFileFor (const juce::File& target, int pid)
{
    return target.getSiblingFile ("." + target.getFileName() + stagedInfix + juce::String (pid) + stagedSuffix);
}

void removeStaleStagedFiles (const juce::File& folder)
{
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, ".*" + stagedSuffix, juce::File::findFiles))
    {
        const auto pid = writerOf (entry.getFile().getFileName());

        if (pid > 0 && ! isRunning (pid))
            entry.getFile().deleteFile();
    }
}

juce::String existingFileRefusal (const juce::File& target)
{
    return "cannot write " + target.getFullPathName() + ": the file exists (--overwrite replaces it)";
}

} // namespace sumfloor::render
