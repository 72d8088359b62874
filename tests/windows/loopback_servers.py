#!/usr/bin/env python3
"""Loopback servers for the Windows transfer tests, started by the test programs under Wine (Wine
starts a Linux program as such). Each listens on 127.0.0.1 only, logs one JSON line per event to
the log file given and ends after its lifetime, or once a file named as the log with ".stop"
appended exists.

  tls PORT LOG FIXTURES KIND CRL_PORT [--max-tls] [--redirect URL]
      https: answers every request with a JSON body (or a 302 to URL), logging the TLS version
      and the request's line and body. Its certificate is made at start, of the KIND: "valid"
      (for localhost, from the test root in FIXTURES), "unknownroot" (from a root in no store),
      "selfsigned", "wrongname" (for another name), "expired", "revoked" (its issuer's list, served
      at http://127.0.0.1:CRL_PORT/root.crl, names it; for the other kinds it names another).
      --max-tls: only TLS 1.0 and 1.1.
  http PORT LOG
      plain http: answers every request with a JSON body, logging it.
  proxy-login PORT LOG
      a proxy that answers every request with 407, offering Negotiate and NTLM logins, logging
      the request line and the login each request carried.
  hostile PORT LOG MODE
      plain http, a reply that never ends: "continue" (interim 100 heads, one after the other),
      "drip" (a head, a byte at a time), "endless-body" (a 200 and a body with no end),
      "header-bomb" (a 200 head whose fields never end), "silent" (takes the request, never
      answers). Logs the bytes it sent and when the client hung up.
"""
import datetime
import json
import os
import socket
import ssl
import sys
import threading
import time

LIFETIME_S = 60


def log(path, **event):
    event["t"] = round(time.time(), 3)
    with open(path, "a") as f:
        f.write(json.dumps(event) + "\n")


def listen(port):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("127.0.0.1", port))
    s.listen(16)
    s.settimeout(0.5)
    return s


def read_request(conn):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = conn.recv(4096)
        if not chunk or len(data) > 65536:
            return None, b""
        data += chunk
    head, _, body = data.partition(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    length = 0
    # A CONNECT has no body, whatever its fields say (Wine's WinHTTP sends the tunnelled request's
    # Content-Length with it).
    for line in lines[1:] if not lines[0].startswith("CONNECT ") else []:
        name, _, value = line.partition(":")
        if name.strip().lower() == "content-length":
            length = int(value.strip() or "0")
    while len(body) < length:
        chunk = conn.recv(4096)
        if not chunk:
            break
        body += chunk
    return lines[0], body


def reply(body, status="200 OK", extra=""):
    return (f"HTTP/1.1 {status}\r\nContent-Type: application/json\r\nContent-Length: {len(body)}\r\n"
            f"{extra}Connection: close\r\n\r\n{body}").encode()


def serve(listener, handle, stop_file=None):
    end = time.time() + LIFETIME_S
    while time.time() < end and not (stop_file and os.path.exists(stop_file)):
        try:
            conn, _ = listener.accept()
        except socket.timeout:
            continue
        threading.Thread(target=handle, args=(conn,), daemon=True).start()


def make_leaf(fixtures, kind, crl_port, out_cert, out_key):
    """The server's certificate of the kind asked for, with the revocation list of its issuer at
    http://localhost:crl_port/root.crl (as every certificate of a real CA names one); the list's
    DER, which names the leaf only for the kind "revoked"."""
    from cryptography import x509
    from cryptography.hazmat.primitives import hashes, serialization
    from cryptography.hazmat.primitives.asymmetric import ec
    from cryptography.x509.oid import ExtendedKeyUsageOID, NameOID

    def load(stem):
        return (x509.load_pem_x509_certificate(open(f"{fixtures}/{stem}.pem", "rb").read()),
                serialization.load_pem_private_key(open(f"{fixtures}/{stem}.key", "rb").read(), None))

    root, root_key = load("unknownroot" if kind == "unknownroot" else "root")
    key = ec.generate_private_key(ec.SECP256R1())
    subject = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "glanceway test " + kind)])
    if kind == "selfsigned":
        root, root_key = None, key
    issuer = subject if root is None else root.subject
    now = datetime.datetime.now(datetime.timezone.utc)
    day = datetime.timedelta(days=1)
    begin, end = (now - 3 * day, now - day) if kind == "expired" else (now - day, now + day)
    serial = x509.random_serial_number()
    leaf = (x509.CertificateBuilder().subject_name(subject).issuer_name(issuer).public_key(key.public_key())
            .serial_number(serial).not_valid_before(begin).not_valid_after(end)
            .add_extension(x509.SubjectAlternativeName(
                [x509.DNSName("updates.invalid" if kind == "wrongname" else "localhost")]), False)
            .add_extension(x509.ExtendedKeyUsage([ExtendedKeyUsageOID.SERVER_AUTH]), False)
            .add_extension(x509.BasicConstraints(ca=False, path_length=None), True)
            .add_extension(x509.CRLDistributionPoints([x509.DistributionPoint(
                [x509.UniformResourceIdentifier(f"http://127.0.0.1:{crl_port}/root.crl")], None, None, None)]), False)
            .sign(root_key, hashes.SHA256()))
    revoked = (x509.RevokedCertificateBuilder().serial_number(serial if kind == "revoked" else serial ^ 1)
               .revocation_date(now - datetime.timedelta(minutes=30)).build())
    crl = (x509.CertificateRevocationListBuilder().issuer_name(issuer)
           .last_update(now - datetime.timedelta(hours=1)).next_update(now + day)
           .add_revoked_certificate(revoked).sign(root_key, hashes.SHA256()))
    open(out_cert, "wb").write(leaf.public_bytes(serialization.Encoding.PEM))
    open(out_key, "wb").write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                                serialization.NoEncryption()))
    return crl.public_bytes(serialization.Encoding.DER)


def run_tls(port, log_path, fixtures, kind, crl_port, options):
    listener = listen(port)
    cert, key = log_path + ".leaf.pem", log_path + ".leaf.key"
    crl = make_leaf(fixtures, kind, crl_port, cert, key)
    crl_listener = listen(crl_port)

    def handle_crl(conn):
        with conn:
            line, _ = read_request(conn)
            log(log_path, event="crl", request=line)
            conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: application/pkix-crl\r\nContent-Length: "
                         + str(len(crl)).encode() + b"\r\nConnection: close\r\n\r\n" + crl)

    threading.Thread(target=serve, args=(crl_listener, handle_crl, log_path + ".stop"), daemon=True).start()

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    if "--max-tls" in options:
        context.set_ciphers("DEFAULT:@SECLEVEL=0")
        context.minimum_version = ssl.TLSVersion.TLSv1
        context.maximum_version = ssl.TLSVersion.TLSv1_1
    redirect = options[options.index("--redirect") + 1] if "--redirect" in options else None

    def handle(conn):
        conn.settimeout(10)
        try:
            with context.wrap_socket(conn, server_side=True) as tls:
                line, body = read_request(tls)
                log(log_path, event="request", tls=tls.version(), request=line, body=body.decode("latin-1"))
                if line is None:
                    return
                if redirect and "/final" not in line:
                    tls.sendall(reply("", "302 Found", f"Location: {redirect}\r\n"))
                else:
                    tls.sendall(reply('{"served":"tls"}'))
        except (ssl.SSLError, OSError) as e:
            log(log_path, event="refused", why=str(e)[:200])

    log(log_path, event="listening")
    serve(listener, handle, log_path + ".stop")


def run_http(port, log_path):
    listener = listen(port)

    def handle(conn):
        with conn:
            line, body = read_request(conn)
            log(log_path, event="request", request=line, body=body.decode("latin-1"))
            if line is not None:
                conn.sendall(reply('{"served":"http"}'))

    log(log_path, event="listening")
    serve(listener, handle, log_path + ".stop")


def run_proxy_login(port, log_path):
    def handle(conn):
        with conn:
            conn.settimeout(10)
            try:
                data = b""
                while b"\r\n\r\n" not in data and len(data) < 65536:
                    chunk = conn.recv(4096)
                    if not chunk:
                        return
                    data += chunk
                lines = data.partition(b"\r\n\r\n")[0].decode("latin-1").split("\r\n")
                login = [l.split(":", 1)[1].strip() for l in lines[1:] if l.lower().startswith("proxy-authorization:")]
                log(log_path, event="request", request=lines[0], login=login[0] if login else "")
                conn.sendall(b"HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Negotiate\r\n"
                             b"Proxy-Authenticate: NTLM\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
            except OSError:
                pass

    listener = listen(port)
    log(log_path, event="listening")
    serve(listener, handle, log_path + ".stop")


def run_hostile(port, log_path, mode):
    listener = listen(port)
    pieces = {
        "continue": (b"", b"HTTP/1.1 100 Continue\r\n\r\n"),
        "drip": (b"", None),
        "endless-body": (b"HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n", b"z" * 16384),
        "header-bomb": (b"HTTP/1.1 200 OK\r\n", b"X-Filler: " + b"f" * 1000 + b"\r\n"),
        "silent": (b"", None),
    }

    def handle(conn):
        sent, hung_up = 0, False
        log(log_path, event="connected")
        with conn:
            line, _ = read_request(conn)
            if line is None:
                return
            log(log_path, event="request", request=line)
            first, piece = pieces[mode]
            try:
                conn.sendall(first)
                sent += len(first)
                drip = b"HTTP/1.1 200 OK\r\nX-Slow: " + b"d" * 1000000
                end = time.time() + LIFETIME_S - 5
                while time.time() < end and not os.path.exists(log_path + ".stop"):
                    if mode == "silent":
                        conn.settimeout(0.05)
                        try:
                            if conn.recv(4096) == b"":
                                hung_up = True
                                break
                        except socket.timeout:
                            pass
                    elif mode == "drip":
                        conn.sendall(drip[sent % len(drip):][:1])
                        sent += 1
                        time.sleep(0.05)
                    else:
                        conn.sendall(piece)
                        sent += len(piece)
            except OSError:
                hung_up = True
        log(log_path, event="ended", sent=sent, hung_up=hung_up)

    log(log_path, event="listening")
    serve(listener, handle, log_path + ".stop")


def main():
    kind, port, log_path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    if kind == "tls":
        run_tls(port, log_path, sys.argv[4], sys.argv[5], int(sys.argv[6]), sys.argv[7:])
    elif kind == "http":
        run_http(port, log_path)
    elif kind == "proxy-login":
        run_proxy_login(port, log_path)
    else:
        run_hostile(port, log_path, sys.argv[4])


if __name__ == "__main__":
    main()
