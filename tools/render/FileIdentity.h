#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <tuple>

namespace sumfloor::render
{

// What a path names on disk, however it is spelled: through symbolic links,
// "..", or another hard link of the same file. An existing file is its device
// and inode; a file that does not exist yet is the name it would take in its
// folder, by the folder's device and inode.
struct FileIdentity
{
    std::uint64_t device = 0, inode = 0;
    juce::String name; // empty for an existing file

    bool operator== (const FileIdentity& other) const { return tie() == other.tie(); }
    bool operator< (const FileIdentity& other) const { return tie() < other.tie(); }

private:
    std::tuple<std::uint64_t, std::uint64_t, const juce::String&> tie() const { return { device, inode, name }; }
};

// Nothing when neither the file nor its folder exists.
std::optional<FileIdentity> identityOf (const juce::File& file);

// Whether two paths name one file.
bool isSameFile (const juce::File& a, const juce::File& b);

} // namespace sumfloor::render
