#!/bin/sh
# The certificates of the secure-transfer tests, made with Debian's openssl into the folder given
# (made atomically, so that test processes running in parallel never see half of it), valid for
# two days from now and made again when a day old, each with its key (.key) beside it:
#   unknownroot.pem  for 127.0.0.1, issued by a root of the script's own that nobody trusts
#   selfsigned.pem   for 127.0.0.1, issued by itself
set -eu
out="$(realpath -m "$1")"
[ -n "$(find "$out/.complete" -mmin -1440 2>/dev/null)" ] && exit 0

mkdir -p "$(dirname "$out")"
tmp=$(mktemp -d "$out.XXXXXX")
chmod 755 "$tmp"
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
ssl() { openssl "$@" 2>/dev/null; }

ssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj "/CN=Glanceway test root" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"

issue() {  # name subject-alt-name
    ssl req -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.csr" -subj "/CN=glanceway test $1"
    printf 'subjectAltName=%s\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n' "$2" > "$1.ext"
    ssl x509 -req -in "$1.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile "$1.ext" -out "$1.pem"
}
issue unknownroot "IP:127.0.0.1"
ssl req -x509 -newkey rsa:2048 -nodes -keyout selfsigned.key -out selfsigned.pem -days 2 \
    -subj "/CN=glanceway test selfsigned" -addext "subjectAltName=IP:127.0.0.1" -addext "extendedKeyUsage=serverAuth"
rm -f ./*.csr ./*.ext ca.key ca.pem ca.srl

touch .complete
rm -rf "$out"
mv "$tmp" "$out"
trap - EXIT
