#!/usr/bin/env python3
"""Compares host exports with the renderer's output, sample for sample.

  compare-exports.py EXPECTED EXPORT...

EXPECTED is sumfloor-render's output for the unprocessed export; each EXPORT
must equal it, 32-bit float stereo WAV data, over everything after the test
signal's silent start, at exactly one lag of 0 to 4096 samples (the host's
latency figures are not relied on for the alignment). Prints the lag found.
"""
import pathlib
import struct
import sys

FRAME = 8  # two 32-bit floats
SILENT = 24000  # samples of silence before the test signal starts
LARGEST_LAG = 4096


def audio(path):
    data = path.read_bytes()
    position = 12
    while position + 8 <= len(data):
        chunk = data[position:position + 4]
        size = struct.unpack("<I", data[position + 4:position + 8])[0]
        if chunk == b"data":
            return memoryview(data)[position + 8:position + 8 + size]
        position += 8 + size + (size & 1)
    sys.exit(f"no audio data in {path}")


def lags(exported, expected):
    compared = len(expected) - (SILENT + LARGEST_LAG) * FRAME
    if compared <= 0:
        sys.exit("the expected audio is shorter than the test signal's silence")
    reference = expected[SILENT * FRAME:SILENT * FRAME + compared]
    return [lag for lag in range(LARGEST_LAG + 1)
            if exported[(SILENT + lag) * FRAME:(SILENT + lag) * FRAME + compared] == reference]


def main():
    expected = audio(pathlib.Path(sys.argv[1]))
    good = True
    for name in sys.argv[2:]:
        found = lags(audio(pathlib.Path(name)), expected)
        print(f"{name}: equal to the renderer's output at the lags {found}")
        good = good and len(found) == 1
    return 0 if good and len(sys.argv) > 2 else 1


if __name__ == "__main__":
    sys.exit(main())
