# Sourced by the signing tests: a code-signing key in a SoftHSM2 token and a local RFC 3161
# time-stamping authority (`openssl ts` behind a small HTTP server on 127.0.0.1), both in the
# folder FIXTURE, so signing is tested as a product team signs, without a network.
#   start_signing_fixture FIXTURE CERT KEY     (CERT and KEY: the code-signing pair, PEM)
# Sets SIGN_ENVIRONMENT (TAXLINK_SIGN_* and TAXLINK_TIMESTAMP_URL for pack-folder.sh, the key
# in the token), SOFTHSM2_CONF and TSA_CERT; stop_signing_fixture ends the server.
tsa_pid=
start_signing_fixture() {
    local fixture=$1 cert=$2 key=$3 module
    module=$(find /usr/lib -name libsofthsm2.so -print -quit 2>/dev/null)
    [ -n "$module" ] || { echo "FAIL: no SoftHSM2 module (scripts/setup.sh installs softhsm2)" >&2; return 1; }
    mkdir -p "$fixture/tokens" "$fixture/tsa"
    export SOFTHSM2_CONF=$fixture/softhsm2.conf
    printf 'directories.tokendir = %s\nobjectstore.backend = file\n' "$fixture/tokens" >"$SOFTHSM2_CONF"
    softhsm2-util --init-token --free --label taxlink-test --pin 4711 --so-pin 0815 >/dev/null &&
        openssl pkcs8 -topk8 -nocrypt -in "$key" -out "$fixture/key.p8" &&
        softhsm2-util --import "$fixture/key.p8" --token taxlink-test --label signing --id 01 \
            --pin 4711 >/dev/null || { echo "FAIL: the key could not be put into a token" >&2; return 1; }
    rm -f -- "$fixture/key.p8"

    # The time-stamping authority: its own certificate, critical timeStamping usage.
    local tsa=$fixture/tsa
    openssl req -x509 -newkey rsa:2048 -nodes -keyout "$tsa/key.pem" -out "$tsa/cert.pem" \
        -days 3650 -subj "/CN=TaxLink test time-stamping authority" \
        -addext "extendedKeyUsage=critical,timeStamping" -addext "keyUsage=critical,digitalSignature" \
        >/dev/null 2>&1 || { echo "FAIL: openssl made no TSA certificate" >&2; return 1; }
    cat >"$tsa/tsa.cnf" <<CNF
[ tsa ]
default_tsa = tsa_config
[ tsa_config ]
dir = $tsa
serial = $tsa/serial
signer_cert = $tsa/cert.pem
signer_key = $tsa/key.pem
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha1, sha256, sha384, sha512
accuracy = secs:1
ess_cert_id_chain = no
ess_cert_id_alg = sha256
CNF
    echo 01 >"$tsa/serial"
    cat >"$tsa/server.py" <<'PY'
import http.server, subprocess, sys, tempfile, os
tsa = sys.argv[1]
class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        if not 0 < length <= 65536:
            self.send_error(400)
            return
        with tempfile.TemporaryDirectory() as work:
            query = os.path.join(work, "query.tsq")
            reply = os.path.join(work, "reply.tsr")
            with open(query, "wb") as f:
                f.write(self.rfile.read(length))
            done = subprocess.run(["openssl", "ts", "-reply", "-config", os.path.join(tsa, "tsa.cnf"),
                                   "-queryfile", query, "-out", reply], capture_output=True)
            if done.returncode != 0:
                self.send_error(500)
                return
            with open(reply, "rb") as f:
                body = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
with open(os.path.join(tsa, "port"), "w") as f:
    f.write(str(server.server_address[1]))
server.serve_forever()
PY
    python3 "$tsa/server.py" "$tsa" >/dev/null 2>&1 &
    tsa_pid=$!
    local waited=0
    while [ ! -s "$tsa/port" ] && [ $waited -lt 100 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    [ -s "$tsa/port" ] || { echo "FAIL: the time-stamping server did not start" >&2; return 1; }
    TSA_CERT=$tsa/cert.pem
    SIGN_ENVIRONMENT=(TAXLINK_SIGN_CERT="$cert" TAXLINK_SIGN_KEY="pkcs11:token=taxlink-test;object=signing;type=private"
        TAXLINK_SIGN_PKCS11_MODULE="$module" TAXLINK_SIGN_PIN=4711
        TAXLINK_TIMESTAMP_URL="http://127.0.0.1:$(cat "$tsa/port")/")
}
stop_signing_fixture() {
    [ -z "$tsa_pid" ] || kill "$tsa_pid" 2>/dev/null || true
    tsa_pid=
}
