#!/usr/bin/env python3
"""Loads an installed CLAP file as a host does and checks its factory.

  clap-entry.py CLAP_FILE VERSION [ID]

Opens the file with dlopen (ctypes), so that every library it needs must be
found on this system, reads its clap_entry (a CLAP 1.x version), calls init with
the file's path, asks it for the plug-in factory and checks that the factory
offers one plug-in, of the given version and (when given) id, whose id is not
empty; deinit ends. Prints the descriptor's id, name and version.
"""
import ctypes
import sys


class Version(ctypes.Structure):
    _fields_ = [("major", ctypes.c_uint32), ("minor", ctypes.c_uint32), ("revision", ctypes.c_uint32)]


class Descriptor(ctypes.Structure):
    _fields_ = [("clap_version", Version)] + [
        (name, ctypes.c_char_p)
        for name in ("id", "name", "vendor", "url", "manual_url", "support_url", "version", "description")
    ]


class Factory(ctypes.Structure):
    pass


Factory._fields_ = [
    ("get_plugin_count", ctypes.CFUNCTYPE(ctypes.c_uint32, ctypes.POINTER(Factory))),
    ("get_plugin_descriptor",
     ctypes.CFUNCTYPE(ctypes.POINTER(Descriptor), ctypes.POINTER(Factory), ctypes.c_uint32)),
]


class Entry(ctypes.Structure):
    _fields_ = [
        ("clap_version", Version),
        ("init", ctypes.CFUNCTYPE(ctypes.c_bool, ctypes.c_char_p)),
        ("deinit", ctypes.CFUNCTYPE(None)),
        ("get_factory", ctypes.CFUNCTYPE(ctypes.c_void_p, ctypes.c_char_p)),
    ]


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__.strip())
    path, expected_version = sys.argv[1:3]
    entry = Entry.in_dll(ctypes.CDLL(path), "clap_entry")
    if entry.clap_version.major != 1:
        sys.exit(f"{path}: clap_entry is of CLAP version {entry.clap_version.major}, not 1")
    if not entry.init(path.encode()):
        sys.exit(f"{path}: init failed")
    try:
        address = entry.get_factory(b"clap.plugin-factory")
        if not address:
            sys.exit(f"{path}: no plug-in factory")
        factory = ctypes.cast(address, ctypes.POINTER(Factory))
        count = factory.contents.get_plugin_count(factory)
        if count != 1:
            sys.exit(f"{path}: the factory offers {count} plug-ins, not 1")
        descriptor = factory.contents.get_plugin_descriptor(factory, 0).contents
        found = (descriptor.id or b"").decode(), (descriptor.version or b"").decode()
        print(f"{found[0]} \"{(descriptor.name or b'').decode()}\" {found[1]}")
        expected_id = sys.argv[3] if len(sys.argv) == 4 else None
        if not found[0] or expected_id not in (None, found[0]) or found[1] != expected_version:
            sys.exit(f"{path}: the plug-in is {found[0] or '(no id)'} {found[1]}, "
                     f"not {expected_id or 'one with an id'} {expected_version}")
    finally:
        entry.deinit()


main()
