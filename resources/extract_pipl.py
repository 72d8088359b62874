#!/usr/bin/env python3
"""Writes the registration resource's bytes, taken from the ".pipl" section of the object compiled
from GlancewayPiPL.cpp, for the Windows resource script. A COFF section is padded to its
alignment, so the resource's own length is read from its layout: a 10-byte header (version,
reserved, number of properties), then per property 16 bytes (vendor, key, id, data length) and
the data. Usage: extract_pipl.py <objcopy> <object> <output>"""
import struct
import subprocess
import sys
import tempfile

objcopy, obj, out = sys.argv[1:4]
with tempfile.NamedTemporaryFile() as section:
    subprocess.run([objcopy, "-O", "binary", "--only-section=.pipl", obj, section.name], check=True)
    data = open(section.name, "rb").read()

if len(data) < 10:
    sys.exit("extract_pipl: no .pipl section in " + obj)
(count,) = struct.unpack_from("<I", data, 6)
end = 10
for _ in range(count):
    if end + 16 > len(data):
        sys.exit("extract_pipl: a property runs past the section")
    (length,) = struct.unpack_from("<I", data, end + 12)
    end += 16 + length
if end > len(data) or any(data[end:]):
    sys.exit("extract_pipl: the section holds more than the resource")

with open(out, "wb") as f:
    f.write(data[:end])
