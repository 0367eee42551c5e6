#!/usr/bin/env bash
# Makes a throw-away CA and a certificate for localhost/127.0.0.1 signed by it, for the fake
# HTTPS server of the tests. Nothing here is ever trusted outside a test process.
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"
[[ -s ca.pem && -s server.pem && -s server.key ]] && exit 0
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 3650 -subj "/CN=Quorvel Test CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj "/CN=localhost" 2>/dev/null
printf '%s\n' "basicConstraints=CA:FALSE" "keyUsage=critical,digitalSignature,keyEncipherment" \
  "extendedKeyUsage=serverAuth" "subjectAltName=DNS:localhost,IP:127.0.0.1" > server.ext
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 3650 \
  -extfile server.ext 2>/dev/null
rm -f server.csr server.ext ca.srl
