#include "FileIdentity.h"

#include <optional>
#include <sys/stat.h>

namespace sumfloor::render
{
namespace
{
struct Identity
{
    dev_t device;
    ino_t inode;
    juce::String name; // in the folder of that device and inode; empty for an existing file

    bool operator== (const Identity& other) const
    {
        return device == other.device && inode == other.inode && name == other.name;
    }
};

std::optional<Identity> identityOf (const juce::File& file)
{
    struct stat status {};

    if (::stat (file.getFullPathName().toRawUTF8(), &status) == 0)
        return Identity { status.st_dev, status.st_ino, {} };

    if (::stat (file.getParentDirectory().getFullPathName().toRawUTF8(), &status) == 0)
        return Identity { status.st_dev, status.st_ino, file.getFileName() };

    return std::nullopt;
}
} // namespace

bool isSameFile (const juce::File& a, const juce::File& b)
{
    const auto first = identityOf (a), second = identityOf (b);
    return first && second && *first == *second;
}

} // namespace sumfloor::render
