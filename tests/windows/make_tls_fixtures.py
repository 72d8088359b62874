#!/usr/bin/env python3
"""The certificates of the secure-transfer tests, made into the folder given (atomically, so that
test processes running in parallel never see half of it), made again when a day old:
  root.pem, root.der, root.key  the test root, which the tests trust in the user's Root store
  unknownroot.pem, .key         a root in no store
The test servers make their own certificates from these (loopback_servers.py)."""
import datetime
import hashlib
import os
import shutil
import sys
import tempfile
import time

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import ExtendedKeyUsageOID, NameOID

out = os.path.abspath(sys.argv[1])
# The folder is made again when this script changes, so an old build folder never tests against
# certificates of another kind.
with open(os.path.abspath(__file__), "rb") as f:
    version = hashlib.sha256(f.read()).hexdigest()[:16]
stamp = os.path.join(out, ".complete")
try:
    with open(stamp) as f:
        current = f.read().strip() == version
except OSError:
    current = False
if current and time.time() - os.path.getmtime(stamp) < 86400:
    sys.exit(0)

now = datetime.datetime.now(datetime.timezone.utc)
day = datetime.timedelta(days=1)


def name(text):
    return x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, text)])


def certificate(subject, key, issuer, issuer_key, ca, dns=None, begin=now - day, end=now + 2 * day):
    builder = (x509.CertificateBuilder().subject_name(name(subject)).issuer_name(issuer)
               .public_key(key.public_key()).serial_number(x509.random_serial_number())
               .not_valid_before(begin).not_valid_after(end)
               .add_extension(x509.BasicConstraints(ca=ca, path_length=None), True))
    if ca:
        builder = builder.add_extension(x509.KeyUsage(False, False, False, False, False, True, True, False, False), True)
    if dns:
        builder = (builder.add_extension(x509.SubjectAlternativeName([x509.DNSName(dns)]), False)
                   .add_extension(x509.ExtendedKeyUsage([ExtendedKeyUsageOID.SERVER_AUTH]), False))
    return builder.sign(issuer_key, hashes.SHA256())


tmp = tempfile.mkdtemp(prefix=os.path.basename(out) + ".", dir=os.path.dirname(out) or ".")
os.chmod(tmp, 0o755)


def write(stem, cert, key=None):
    with open(os.path.join(tmp, stem + ".pem"), "wb") as f:
        f.write(cert.public_bytes(serialization.Encoding.PEM))
    if key is not None:
        with open(os.path.join(tmp, stem + ".key"), "wb") as f:
            f.write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                      serialization.NoEncryption()))


root_key, unknown_key = ec.generate_private_key(ec.SECP256R1()), ec.generate_private_key(ec.SECP256R1())
# A name of its own for each root made: the user's Root store keeps the roots of earlier runs, and
# a chain must not be built to one of those.
root_name = "Glanceway test root " + now.strftime("%Y%m%d%H%M%S")
root = certificate(root_name, root_key, name(root_name), root_key, True)
unknown = certificate("Glanceway unknown root", unknown_key, name("Glanceway unknown root"), unknown_key, True)
write("root", root, root_key)
with open(os.path.join(tmp, "root.der"), "wb") as f:
    f.write(root.public_bytes(serialization.Encoding.DER))

write("unknownroot", unknown, unknown_key)

with open(os.path.join(tmp, ".complete"), "w") as f:
    f.write(version + "\n")
shutil.rmtree(out, ignore_errors=True)
os.rename(tmp, out)
