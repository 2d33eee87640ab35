#!/usr/bin/env bash
# Signing the built program with scripts/sign.sh, with a throwaway
# code-signing certificate made here by openssl (these machines have no
# network, so no time-stamp server is asked):
#   - without a certificate nothing is signed, and the script says so;
#   - a signature made with the password from the environment, and one made
#     with it from a file, are accepted by osslsigncode verify, SHA-256;
#   - a wrong password signs nothing and leaves the file as it was;
#   - one byte changed after signing is rejected;
#   - a file signed twice, its signature then taken off, is byte for byte the
#     unsigned build.
#   sign-test.sh UNINSTALL_EXE
set -uo pipefail
program=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
sign="$root/scripts/sign.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
run() { "$@" >"$work/out" 2>&1; }

# The throwaway signer: a self-signed certificate for code signing.
printf 'throwaway pass' >"$work/password"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" -days 2 \
  -subj "/CN=Uninstall test signer/O=ORVANTIS" -addext "keyUsage=critical,digitalSignature" \
  -addext "extendedKeyUsage=codeSigning" >/dev/null 2>&1 || { echo "openssl could not make the test certificate"; exit 1; }
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -out "$work/signer.p12" \
  -passout "file:$work/password" >/dev/null 2>&1 || { echo "openssl could not make the PKCS#12 file"; exit 1; }
verify() { osslsigncode verify -CAfile "$work/cert.pem" -in "$1" >"$work/verify" 2>&1; }

# Without a certificate: nothing signed, one line that says so.
cp "$program" "$work/plain.exe"
(unset UNINSTALL_SIGN_PKCS12; run "$sign" "$work/plain.exe") || fail "sign.sh without a certificate ended with an error"
grep -q "nothing is signed" "$work/out" || fail "sign.sh without a certificate did not say that nothing is signed: $(cat "$work/out")"
cmp -s "$program" "$work/plain.exe" || fail "sign.sh without a certificate changed the file"

# The password from the environment, then from a file.
export UNINSTALL_SIGN_PKCS12="$work/signer.p12"
cp "$program" "$work/env.exe"
UNINSTALL_SIGN_PASSWORD='throwaway pass' run "$sign" "$work/env.exe" || fail "signing with the password from the environment: $(cat "$work/out")"
cp "$program" "$work/file.exe"
UNINSTALL_SIGN_PASSWORD_FILE="$work/password" run "$sign" "$work/file.exe" || fail "signing with the password from a file: $(cat "$work/out")"
for signed in env file; do
  verify "$work/$signed.exe" || fail "osslsigncode verify rejects the file signed with the password from the $signed: $(cat "$work/verify")"
  grep -qi "digest algorithm *: *SHA256" "$work/verify" || fail "the $signed-password signature is not SHA-256: $(cat "$work/verify")"
done
ls "$work" | grep -q '\.signing$' && fail "sign.sh left a half-written file behind"

# A wrong password: refused, with osslsigncode's reason, and nothing written.
cp "$program" "$work/wrong.exe"
UNINSTALL_SIGN_PASSWORD='not it' run "$sign" "$work/wrong.exe" && fail "sign.sh signed with a wrong password"
grep -q "could not be signed" "$work/out" || fail "a wrong password is not reported: $(cat "$work/out")"
cmp -s "$program" "$work/wrong.exe" || fail "a failed signing changed the file"

# One byte changed inside the signed code (past the headers, before the signature).
cp "$work/env.exe" "$work/tampered.exe"
offset=$(($(stat -c %s "$program") / 2))
byte=$(od -An -tu1 -j "$offset" -N1 "$work/tampered.exe" | tr -d ' ')
printf "$(printf '\\%03o' $(((byte + 1) % 256)))" | dd of="$work/tampered.exe" bs=1 seek="$offset" conv=notrunc 2>/dev/null
cmp -s "$work/env.exe" "$work/tampered.exe" && fail "the byte was not changed"
verify "$work/tampered.exe" && fail "osslsigncode verify accepts a signed file with one byte changed"

# Signed twice (the second signature replaces the first), then unsigned:
# the unsigned build again.
UNINSTALL_SIGN_PASSWORD='throwaway pass' run "$sign" "$work/env.exe" || fail "signing a signed file again: $(cat "$work/out")"
verify "$work/env.exe" || fail "a file signed twice does not verify: $(cat "$work/verify")"
[[ $(grep -c "Signer's certificate:" "$work/verify") -le 1 ]] || fail "signing again added a second signature: $(cat "$work/verify")"
osslsigncode remove-signature -in "$work/env.exe" -out "$work/unsigned.exe" >/dev/null 2>&1 || fail "osslsigncode could not remove the signature"
cmp "$program" "$work/unsigned.exe" || fail "the signed file without its signature is not the unsigned build"

if ((failures)); then
  echo "$failures signing checks failed"
  exit 1
fi
echo "Signing: every check passed"
