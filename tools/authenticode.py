#!/usr/bin/env python3
"""Signs Windows binaries with Authenticode (osslsigncode) and verifies the signatures.

    authenticode.py --cert CERT --key KEY [--ca CA] [--timestamp URL] BINARY...

CERT is the signer's certificate (PEM or DER, its chain after it where there is one), KEY
its private key. Each binary is signed in place with SHA-256, then verified against CA (by
default the system's certificate authorities): a signature that does not verify fails the
run. With --timestamp the signature is countersigned by that time-stamping server, so
that it stays valid after the certificate expires; without it, it is valid as long as the
certificate is. A signature holds the time of signing, so signed binaries differ from one
signing to the next; unsigned ones stay reproducible.
"""
import argparse
import subprocess
import sys
from pathlib import Path

SYSTEM_AUTHORITIES = "/etc/ssl/certs/ca-certificates.crt"
DESCRIPTION = "vlxnum"


class SigningFailed(Exception):
    pass


def osslsigncode(*arguments):
    done = subprocess.run(["osslsigncode", *[str(a) for a in arguments]], capture_output=True, text=True)
    if done.returncode != 0:
        raise SigningFailed(f"osslsigncode {arguments[0]} {arguments[-1]}: "
                            f"{(done.stdout + done.stderr).strip()[-2000:]}")
    return done.stdout


def verify(binary, authorities=SYSTEM_AUTHORITIES):
    """Raises SigningFailed unless binary carries a signature that verifies against the
    authorities and matches the binary's contents."""
    report = osslsigncode("verify", "-CAfile", authorities, "-in", binary)
    if "Signature verification: ok" not in report:
        raise SigningFailed(f"{binary}: the signature does not verify:\n{report[-2000:]}")


def sign(binary, certificate, key, authorities=SYSTEM_AUTHORITIES, timestamp=None):
    """Signs binary in place, then verifies it."""
    binary = Path(binary)
    signed = binary.with_name(binary.name + ".signed")
    extra = ["-ts", timestamp] if timestamp else []
    try:
        osslsigncode("sign", "-certs", certificate, "-key", key, "-h", "sha256", "-n", DESCRIPTION,
                     *extra, "-in", binary, "-out", signed)
        verify(signed, authorities)
    except SigningFailed:
        signed.unlink(missing_ok=True)
        raise
    signed.replace(binary)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--ca", default=SYSTEM_AUTHORITIES)
    parser.add_argument("--timestamp")
    parser.add_argument("binaries", nargs="+", type=Path)
    options = parser.parse_args()
    try:
        for binary in options.binaries:
            sign(binary, options.cert, options.key, options.ca, options.timestamp)
            print(f"{binary}: signed, and the signature verifies")
    except SigningFailed as failure:
        print(f"authenticode: {failure}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
