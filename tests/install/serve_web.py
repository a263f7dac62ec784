"""scripts/serve-web, as a browser meets it: each file in the encoding the request allows (brotli
before gzip, none where neither is allowed or the file has no precompressed form), with the type
browsers insist on and Vary: Accept-Encoding; folders served by their index.html; nothing outside
the folder.

    serve_web.py SOURCE-DIRECTORY
"""

import gzip
import http.client
import os
import subprocess
import sys
import tempfile

source = sys.argv[1]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what, file=sys.stderr)


with tempfile.TemporaryDirectory() as site:
    wasm = bytes(range(256)) * 64
    with open(os.path.join(site, "index.html"), "wb") as out:
        out.write(b"<!DOCTYPE html><title>x</title>")
    with open(os.path.join(site, "game.wasm"), "wb") as out:
        out.write(wasm)
    with open(os.path.join(site, "game.wasm.gz"), "wb") as out:
        out.write(gzip.compress(wasm, mtime=0))
    with open(os.path.join(site, "game.wasm.br"), "wb") as out:
        out.write(b"brotli bytes")
    with open(os.path.join(site, "face.jpg"), "wb") as out:
        out.write(b"\xff\xd8 a picture")
    os.mkdir(os.path.join(site, "fonts"))
    with open(os.path.join(site, "fonts", "a.woff2"), "wb") as out:
        out.write(b"wOF2")
    with open(os.path.join(os.path.dirname(site), "outside-" + os.path.basename(site)), "wb") as out:
        out.write(b"secret")

    server = subprocess.Popen(
        [sys.executable, os.path.join(source, "scripts", "serve-web"), "--port", "0", "--quiet", site],
        stdout=subprocess.PIPE, text=True)
    try:
        first = server.stdout.readline().split()
        check(len(first) == 2 and first[0] == "serving", "the first line names the address: %r" % first)
        host, port = first[1][len("http://"):].rstrip("/").split(":")

        def get(path, accept=None):
            connection = http.client.HTTPConnection(host, int(port), timeout=30)
            headers = {} if accept is None else {"Accept-Encoding": accept}
            connection.request("GET", path, headers=headers)
            response = connection.getresponse()
            body = response.read()
            connection.close()
            return response, body

        # (Accept-Encoding, the encoding served, the body)
        cases = [
            ("br, gzip", "br", b"brotli bytes"),
            ("gzip, deflate, br;q=0.5", "br", b"brotli bytes"),
            ("gzip", "gzip", gzip.compress(wasm, mtime=0)),
            ("br;q=0, gzip", "gzip", gzip.compress(wasm, mtime=0)),
            ("*", "br", b"brotli bytes"),
            ("*, br;q=0", "gzip", gzip.compress(wasm, mtime=0)),
            ("identity", None, wasm),
            ("br;q=0, gzip;q=0", None, wasm),
            (None, None, wasm),
        ]
        for accept, encoding, body in cases:
            response, got = get("/game.wasm", accept)
            what = "Accept-Encoding %r" % accept
            check(response.status == 200, what + ": status %d" % response.status)
            check(response.getheader("Content-Encoding") == encoding,
                  what + ": served as %r, not %r" % (response.getheader("Content-Encoding"), encoding))
            check(got == body, what + ": not the file's bytes in that encoding")
            check(response.getheader("Content-Type") == "application/wasm",
                  what + ": type %r" % response.getheader("Content-Type"))
            check(response.getheader("Vary") == "Accept-Encoding", what + ": no Vary")
            check(response.getheader("Content-Length") == str(len(body)), what + ": length")

        response, got = get("/face.jpg", "br, gzip")
        check(response.getheader("Content-Encoding") is None and got == b"\xff\xd8 a picture",
              "a file without a precompressed form is served as it is")
        check(response.getheader("Content-Type") == "image/jpeg", "a JPEG's type")
        response, got = get("/fonts/a.woff2", "br")
        check(response.getheader("Content-Type") == "font/woff2", "a font's type")
        response, got = get("/", "br")
        check(response.status == 200 and got.startswith(b"<!DOCTYPE html>"),
              "the folder is served by its index.html")
        check(response.getheader("Content-Type", "").startswith("text/html"), "the page's type")
        response, got = get("/fonts", None)
        check(response.status == 301, "a folder without its slash is sent to the address with one")
        for path in ("/../outside-" + os.path.basename(site), "/%2e%2e/outside-" + os.path.basename(site)):
            response, got = get(path)
            check(response.status == 404 and b"secret" not in got, "nothing outside the folder: " + path)
        response, got = get("/missing.js", "br")
        check(response.status == 404, "a missing file is 404")
    finally:
        server.terminate()
        server.wait(timeout=30)
        os.remove(os.path.join(os.path.dirname(site), "outside-" + os.path.basename(site)))

if failures:
    sys.exit("%d check(s) failed" % len(failures))
print("all checks passed")
