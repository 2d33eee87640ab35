#!/usr/bin/env bash
# Signs the program with Authenticode (SHA-256) through osslsigncode, when a
# certificate is given; without one it signs nothing and says so once.
#
#   scripts/sign.sh [-t URL | -ts URL] [FILE...]
#
# FILE: the programs to sign in place; by default both builds' uninstall.exe
# (build/x86/bin and build/x64/bin), those that are built. A file that is
# signed already gets its signature replaced.
#
# The certificate and its key come as a PKCS#12 file, and never on the command
# line, where other users of the machine can read it:
#   UNINSTALL_SIGN_PKCS12          the PKCS#12 file
#   UNINSTALL_SIGN_PASSWORD_FILE   a file that holds its password, or
#   UNINSTALL_SIGN_PASSWORD        the password itself (none: an empty one)
# -t URL asks an Authenticode time-stamp server, -ts URL an RFC 3161 one, to
# countersign, so that the signature outlives the certificate.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
timestamp=()
while (($#)); do
  case "$1" in
    -t | -ts)
      (($# >= 2)) || { echo "sign.sh: $1 needs the time-stamp server's URL" >&2; exit 2; }
      timestamp+=("$1" "$2")
      shift 2 ;;
    --) shift; break ;;
    -*) echo "sign.sh: unknown option $1 (usage: scripts/sign.sh [-t URL | -ts URL] [FILE...])" >&2; exit 2 ;;
    *) break ;;
  esac
done
files=("$@")
if ((${#files[@]} == 0)); then
  for form in x86 x64; do
    [[ -f "$root/build/$form/bin/uninstall.exe" ]] && files+=("$root/build/$form/bin/uninstall.exe")
  done
  ((${#files[@]})) || { echo "sign.sh: neither build has an uninstall.exe yet (scripts/build.sh x86|x64 uninstall)" >&2; exit 1; }
fi

if [[ -z "${UNINSTALL_SIGN_PKCS12:-}" ]]; then
  echo "No certificate given (UNINSTALL_SIGN_PKCS12): nothing is signed."
  exit 0
fi
[[ -r "$UNINSTALL_SIGN_PKCS12" ]] || { echo "sign.sh: the PKCS#12 file $UNINSTALL_SIGN_PKCS12 cannot be read" >&2; exit 1; }
for file in "${files[@]}"; do
  [[ -f "$file" ]] || { echo "sign.sh: $file is not a file: nothing is signed" >&2; exit 1; }
done

# The password reaches osslsigncode through a file only it reads: from the
# environment it is written to a private one, removed however the script ends.
work=$(umask 077 && mktemp -d)
trap 'rm -rf "$work"' EXIT
# (osslsigncode reads no empty password from a file: a PKCS#12 file without
# one is opened without the option.)
password=()
if [[ -n "${UNINSTALL_SIGN_PASSWORD_FILE:-}" ]]; then
  [[ -r "$UNINSTALL_SIGN_PASSWORD_FILE" ]] || { echo "sign.sh: the password file $UNINSTALL_SIGN_PASSWORD_FILE cannot be read" >&2; exit 1; }
  password=(-readpass "$UNINSTALL_SIGN_PASSWORD_FILE")
elif [[ -n "${UNINSTALL_SIGN_PASSWORD:-}" ]]; then
  (umask 077 && printf '%s' "$UNINSTALL_SIGN_PASSWORD" >"$work/password")
  password=(-readpass "$work/password")
fi

for file in "${files[@]}"; do
  unsigned="$work/unsigned.exe" signed="$work/signed.exe"
  # A signed file is signed again from its unsigned bytes, not countersigned.
  if ! osslsigncode remove-signature -in "$file" -out "$unsigned" >/dev/null 2>&1; then
    cp "$file" "$unsigned"
  fi
  if ! osslsigncode sign -pkcs12 "$UNINSTALL_SIGN_PKCS12" "${password[@]}" -h sha256 \
      -n "Uninstall" "${timestamp[@]}" -in "$unsigned" -out "$signed" >"$work/log" 2>&1; then
    echo "sign.sh: $file could not be signed:" >&2
    cat "$work/log" >&2
    exit 1
  fi
  # Replaced in one step, so that the file is never half written.
  cp "$signed" "$file.signing" && mv -f "$file.signing" "$file"
  rm -f "$unsigned" "$signed"
  echo "Signed $file"
done
