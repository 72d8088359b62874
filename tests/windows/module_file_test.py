#!/usr/bin/env python3
"""The Windows module file as the host reads it: a 64-bit DLL whose export table names the module
and holds EntryPointFunc alone at ordinal 1, whose registration resource is the 142-byte "PIPL"
resource 16000 in US English, and which needs no DLL of the MinGW runtime.

Usage: module_file_test.py <Glanceway.aex> <objdump> <objcopy> [<Linux Glanceway.aex>] [-- unittest args]"""
import os
import struct
import subprocess
import sys
import tempfile
import unittest

import pefile

ARGS, UNITTEST_ARGS = (sys.argv[1:sys.argv.index("--")], sys.argv[sys.argv.index("--") + 1:]) \
    if "--" in sys.argv else (sys.argv[1:], [])
MODULE, OBJDUMP, OBJCOPY = ARGS[:3]
LINUX_MODULE = ARGS[3] if len(ARGS) > 3 and ARGS[3] else None

# The DLLs of Windows itself that the module may import; anything else would have to be shipped.
SYSTEM_DLLS = {
    "advapi32.dll", "comctl32.dll", "comdlg32.dll", "crypt32.dll", "d2d1.dll", "dwrite.dll", "dxgi.dll", "gdi32.dll",
    "imm32.dll", "kernel32.dll", "ksuser.dll", "msvcrt.dll", "ole32.dll", "oleaut32.dll", "opengl32.dll",
    "rpcrt4.dll", "secur32.dll", "setupapi.dll", "shell32.dll", "shlwapi.dll", "user32.dll", "version.dll", "winhttp.dll",
    "wininet.dll", "winmm.dll", "ws2_32.dll", "wsock32.dll",
}


def fourcc(code):
    """A four-character code as the resource stores it: a little-endian 32-bit integer."""
    return code.encode("ascii")[::-1]


def expected_pipl():
    """The registration resource, field by field: version 1, reserved 0, five properties, each of
    vendor "8BIM", key, id 0, data length and the data padded with zeros to 4 bytes."""
    def prop(key, data):
        padded = data + b"\0" * (-len(data) % 4)
        return fourcc("8BIM") + fourcc(key) + struct.pack("<II", 0, len(padded)) + padded

    version = (1 << 19) | (1 << 15) | (0 << 11) | (3 << 9) | 0     # 1.1.0, release, build 0
    assert version == 0x00088600
    return (struct.pack("<HII", 1, 0, 5)
            + prop("kind", fourcc("AEgx"))
            + prop("name", b"\x09Glanceway\0\0")
            + prop("catg", b"\x0eGeneral Plugin\0")
            + prop("vers", struct.pack("<I", version))
            + prop("8664", b"EntryPointFunc\0\0"))


class ModuleFile(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pe = pefile.PE(MODULE)

    def test_is_a_64_bit_windows_dll(self):
        header = self.pe.FILE_HEADER
        self.assertEqual(header.Machine, 0x8664)                      # x86-64
        self.assertEqual(self.pe.OPTIONAL_HEADER.Magic, 0x20B)        # PE32+
        self.assertTrue(header.Characteristics & 0x2000)              # IMAGE_FILE_DLL
        self.assertTrue(os.path.basename(MODULE) == "Glanceway.aex")

    def test_exports_entry_point_func_alone_at_ordinal_1(self):
        exports = self.pe.DIRECTORY_ENTRY_EXPORT
        self.assertEqual(exports.name, b"Glanceway.aex")
        self.assertEqual([(s.ordinal, s.name) for s in exports.symbols], [(1, b"EntryPointFunc")])
        self.assertEqual(exports.struct.Base, 1)
        # The export leads into the module's code.
        code = next(s for s in self.pe.sections if s.Name.rstrip(b"\0") == b".text")
        rva = exports.symbols[0].address
        self.assertTrue(code.VirtualAddress <= rva < code.VirtualAddress + code.Misc_VirtualSize)

    def pipl_resources(self):
        found = []
        for type_entry in self.pe.DIRECTORY_ENTRY_RESOURCE.entries:
            for name_entry in type_entry.directory.entries:
                for lang_entry in name_entry.directory.entries:
                    found.append((str(type_entry.name) if type_entry.name is not None else type_entry.id,
                                  name_entry.id, lang_entry.id, lang_entry.data.struct))
        return [r for r in found if r[0] == "PIPL"]

    def test_holds_the_registration_resource(self):
        resources = self.pipl_resources()
        self.assertEqual(len(resources), 1)
        _, resource_id, language, data = resources[0]
        self.assertEqual(resource_id, 16000)
        self.assertEqual(language, 1033)
        self.assertEqual(data.Size, 142)
        body = self.pe.get_data(data.OffsetToData, data.Size)
        self.assertEqual(body, expected_pipl())
        self.assertEqual(body[30 + 16:30 + 16 + 12], b"\x09Glanceway\0\0")

    @unittest.skipUnless(LINUX_MODULE, "no Linux module to compare with")
    def test_registration_resource_matches_the_linux_module(self):
        with tempfile.NamedTemporaryFile() as section:
            subprocess.run([OBJCOPY, "-O", "binary", "--only-section=.pipl", LINUX_MODULE, section.name], check=True)
            linux_bytes = open(section.name, "rb").read()
        _, _, _, data = self.pipl_resources()[0]
        self.assertEqual(self.pe.get_data(data.OffsetToData, data.Size), linux_bytes)

    def test_imports_only_system_dlls(self):
        listing = subprocess.run([OBJDUMP, "-p", MODULE], check=True, capture_output=True, text=True).stdout
        imported = {line.split("DLL Name:")[1].strip().lower() for line in listing.splitlines() if "DLL Name:" in line}
        self.assertIn("kernel32.dll", imported)
        runtime = {d for d in imported if d.startswith(("libstdc++", "libgcc", "libwinpthread", "libssp"))}
        self.assertEqual(runtime, set(), "MinGW runtime DLLs would have to be shipped beside the module")
        self.assertEqual(imported - SYSTEM_DLLS, set())


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + UNITTEST_ARGS, verbosity=2)
