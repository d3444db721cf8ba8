/*
 * Asks stat for a path's device and inode, falling back to its folder's plus the file name, so
 * that isSameFile compares places on disk, not spellings.
 */
#include "FileIdentity.h"

#include <sys/stat.h>

namespace sumfloor::render
{

std::optional<FileIdentity> identityOf (const juce::File& file)
{
    struct stat status {};

    if (::stat (file.getFullPathName().toRawUTF8(), &status) == 0)
        return FileIdentity { status.st_dev, status.st_ino, {} };

    if (::stat (file.getParentDirectory().getFullPathName().toRawUTF8(), &status) == 0)
        return FileIdentity { status.st_dev, status.st_ino, file.getFileName() };

    return std::nullopt;
}

bool isSameFile (const juce::File& a, const juce::File& b)
{
    const auto first = identityOf (a), second = identityOf (b);
    // Two paths without an identity count as different, even when spelled alike.
    return first && second && *first == *second;
}

} // namespace sumfloor::render
