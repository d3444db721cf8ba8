#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace sumfloor::render
{

// A file written under a hidden name beside its target, ".NAME.sumfloor-PID.partial"
// with the id of the writing process, and moved onto the target by commit() only
// once every write, the flush to the disk and the close have succeeded. A staged
// file not committed is removed when this object goes; one whose process died
// first is removed by the parent (stagedFileFor) or by a later run
// (removeStaleStagedFiles).
class StagedFile
{
public:
    explicit StagedFile (const juce::File& targetFile);
    ~StagedFile();

    // Creates the staged file and returns a stream onto it, or nullptr with the
    // reason in status(). Every write and position change of the stream is
    // checked; the first failure is kept, and the stream takes no more data.
    // Destroying the stream closes the file, checked too.
    std::unique_ptr<juce::OutputStream> createStream();

    // Why writing failed: the system's text for the first failure ("No space left
    // on device"), or ok. Complete only once the stream has been destroyed.
    juce::Result status() const;

    // Flushes the staged file to the disk (checked), moves it onto the target in
    // one step and flushes the folder (checked), so that the new name is on the
    // disk too. An existing target is replaced only when `overwrite` is true,
    // keeping its permission bits, and refused otherwise, even one that appeared
    // while the file was written. When only the folder's flush fails, the file
    // stays in place, complete, and the failure is returned.
    juce::Result commit (bool overwrite);

    const juce::File& file() const { return staged; }

private:
    void keepPermissionsOfTarget();
    void flushToDisk();

    juce::File target;
    juce::File staged;
    int error = 0; // errno of the first failure
    bool committed = false;
};

// The staged file that process `pid` writes for `target`.
juce::File stagedFileFor (const juce::File& target, int pid);

// Removes the staged files in the folder whose writing process no longer runs;
// those of running processes, this one's among them, are left alone.
void removeStaleStagedFiles (const juce::File& folder);

// The refusal of an existing target that --overwrite would replace.
juce::String existingFileRefusal (const juce::File& target);

} // namespace sumfloor::render
