#!/bin/sh
# The certificates of the Linux secure-transfer tests, made with Debian's openssl into the folder
# given (made atomically, so that test processes running in parallel never see half of it), made
# again when a day old. All are for the name "localhost" unless said otherwise, each with its key:
#   root.pem         the test root that the tests trust (and the only one)
#   valid.pem        issued by the test root
#   wrongname.pem    issued by the test root for "elsewhere.example"
#   expired.pem      issued by the test root, valid only in 2020
#   revoked.pem      issued by the test root and revoked in root.crl
#   unknownroot.pem  issued by another root, which nobody trusts (sent alone, without it)
#   selfsigned.pem   issued by itself
#   root.crl         the test root's revocation list
#   legacy-openssl.cnf  an OpenSSL configuration that lets TLS 1.0 and 1.1 be spoken at all, so
#                    that refusing them is the client's own choice
set -eu
out="$(realpath -m "$1")"
[ -n "$(find "$out/.complete" -mmin -1440 2>/dev/null)" ] && exit 0

mkdir -p "$(dirname "$out")"
tmp=$(mktemp -d "$out.XXXXXX")
chmod 755 "$tmp"
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
ssl() { openssl "$@" 2>/dev/null; }

root() {  # name
    ssl req -x509 -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.pem" -days 3 -subj "/CN=Glanceway test $1" \
        -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
}
root root
root otherroot

mkdir ca
: > ca/index.txt
echo 1000 > ca/serial
echo 1000 > ca/crlnumber
cat > ca.cnf <<CNF
[ ca ]
default_ca = test
[ test ]
dir = ./ca
database = \$dir/index.txt
serial = \$dir/serial
crlnumber = \$dir/crlnumber
new_certs_dir = \$dir
default_md = sha256
policy = anything
copy_extensions = none
default_crl_days = 3
unique_subject = no
[ anything ]
commonName = supplied
[ leaf ]
basicConstraints = CA:FALSE
extendedKeyUsage = serverAuth
subjectAltName = \$ENV::SAN
CNF

issue() {  # name issuer subject-alt-name [start end]
    ssl req -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.csr" -subj "/CN=glanceway test $1"
    if [ $# -gt 3 ]; then dates="-startdate $4 -enddate $5"; else dates="-days 3"; fi
    # shellcheck disable=SC2086
    SAN="$3" ssl ca -batch -config ca.cnf -cert "$2.pem" -keyfile "$2.key" -extensions leaf $dates \
        -in "$1.csr" -out "$1.pem" -notext
}
issue valid root "DNS:localhost"
issue wrongname root "DNS:elsewhere.example"
issue expired root "DNS:localhost" 20200101000000Z 20200102000000Z
issue revoked root "DNS:localhost"
issue unknownroot otherroot "DNS:localhost"
SAN=x ssl ca -config ca.cnf -cert root.pem -keyfile root.key -revoke revoked.pem
SAN=x ssl ca -config ca.cnf -cert root.pem -keyfile root.key -gencrl -out root.crl
ssl req -x509 -newkey rsa:2048 -nodes -keyout selfsigned.key -out selfsigned.pem -days 3 \
    -subj "/CN=glanceway test selfsigned" -addext "subjectAltName=DNS:localhost" -addext "extendedKeyUsage=serverAuth"

cat > legacy-openssl.cnf <<CNF
openssl_conf = init
[ init ]
ssl_conf = ssl
[ ssl ]
system_default = legacy
[ legacy ]
MinProtocol = TLSv1
CipherString = DEFAULT:@SECLEVEL=0
CNF

for f in valid wrongname expired revoked unknownroot selfsigned root.crl; do
    [ -s "${f%.crl}.pem" ] || [ -s "$f" ] || { echo "make_tls_fixtures: $f not made" >&2; exit 1; }
done
rm -rf ca ca.cnf ./*.csr otherroot.key otherroot.pem root.key
touch .complete
rm -rf "$out"
mv "$tmp" "$out"
trap - EXIT
