#!/bin/bash
# Starts and stops the mail servers the tests talk to, all on 127.0.0.1:
#   Dovecot (POP3 and IMAP, each on a plain port offering STLS/STARTTLS and
#   on an implicit-TLS port)
#   and an aiosmtpd SMTP server (plain port offering STARTTLS, and an
#   implicit-TLS port), sharing one Maildir per test user.
#
#   scripts/test-services.sh start STATE_DIR   # writes STATE_DIR/env
#   scripts/test-services.sh stop STATE_DIR
#   scripts/test-services.sh status STATE_DIR
#
# STATE_DIR/env holds KEY=VALUE lines for the tests (source it with set -a).
# Starting again while the servers run only rewrites the env file.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
helpers="$here/test-services"
mail_uid=5000
# The last two mailboxes number their UIDLs as many servers do (1, 2, ...),
# so that the same UIDL names a mail in each of them.
numbered_uidl_users="orvo10 orvo11"
users="orvo orvo1 orvo2 orvo3 orvo4 orvo5 orvo6 orvo7 orvo8 orvo9 orvo12 orvo13 $numbered_uidl_users"
password="orvo-test-pass"
domain="orvo.test"

usage() {
    echo "usage: $0 start|stop|status STATE_DIR" >&2
    exit 2
}

[ $# -eq 2 ] || usage
action="$1"
mkdir -p "$2"
state="$(cd "$2" && pwd)"

pid_alive() { [ -f "$1" ] && kill -0 "$(cat "$1")" 2>/dev/null; }
dovecot_pidfile() { echo "$state/dovecot/run/master.pid"; }
smtpd_pidfile() { echo "$state/smtpd.pid"; }

running() { pid_alive "$(dovecot_pidfile)" && pid_alive "$(smtpd_pidfile)"; }

free_ports() {
    /usr/bin/python3 - "$1" <<'PY'
import socket, sys
socks = []
for _ in range(int(sys.argv[1])):
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    socks.append(s)
print(" ".join(str(s.getsockname()[1]) for s in socks))
PY
}

wait_for_port() {
    local port="$1" name="$2"
    for _ in $(seq 1 100); do
        if /usr/bin/python3 -c "import socket,sys; socket.create_connection(('127.0.0.1', $port), 0.2).close()" 2>/dev/null; then
            return 0
        fi
        sleep 0.1
    done
    echo "test-services: $name did not start listening on port $port" >&2
    return 1
}

make_certificates() {
    local tls="$state/tls"
    [ -s "$tls/server.crt" ] && [ -s "$tls/ca.crt" ] && return 0
    mkdir -p "$tls"
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 3650 \
        -subj "/CN=Orvo Test CA" -keyout "$tls/ca.key" -out "$tls/ca.crt" \
        -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
    openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
        -subj "/CN=127.0.0.1" -keyout "$tls/server.key" -out "$tls/server.csr" 2>/dev/null
    printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' >"$tls/server.ext"
    openssl x509 -req -in "$tls/server.csr" -CA "$tls/ca.crt" -CAkey "$tls/ca.key" -CAcreateserial \
        -days 3650 -extfile "$tls/server.ext" -out "$tls/server.crt" 2>/dev/null
    chmod 0644 "$tls/server.crt" "$tls/ca.crt"
}

make_mailboxes() {
    local user
    mkdir -p "$state/mail"
    : >"$state/dovecot/users.new"
    for user in $users; do
        mkdir -p "$state/mail/$user/Maildir/"{cur,new,tmp}
        chown -R "$mail_uid:$mail_uid" "$state/mail/$user"
        extra=""
        case " $numbered_uidl_users " in *" $user "*) extra="userdb_pop3_uidl_format=%%u" ;; esac
        echo "$user:{PLAIN}$password:$mail_uid:$mail_uid::$state/mail/$user::$extra" >>"$state/dovecot/users.new"
    done
    # The auth process reads the user list as the dovecot user.
    chgrp dovecot "$state/dovecot/users.new"
    chmod 0640 "$state/dovecot/users.new"
    mv "$state/dovecot/users.new" "$state/dovecot/users"
}

start_dovecot() {
    local pop3="$1" pop3s="$2" imap="$3" imaps="$4"
    mkdir -p "$state/dovecot/run" "$state/dovecot/state"
    sed -e "s|@STATE@|$state|g" -e "s|@POP3_PORT@|$pop3|g" -e "s|@POP3S_PORT@|$pop3s|g" \
        -e "s|@IMAP_PORT@|$imap|g" -e "s|@IMAPS_PORT@|$imaps|g" \
        "$helpers/dovecot.conf.in" >"$state/dovecot/dovecot.conf"
    make_mailboxes
    if ! runuser -u dovecot -- test -r "$state/dovecot/users"; then
        echo "test-services: the dovecot user cannot read $state/dovecot/users;" \
            "STATE_DIR and its parents must be searchable by others" >&2
        return 1
    fi
    dovecot -c "$state/dovecot/dovecot.conf"
    wait_for_port "$pop3" "Dovecot POP3"
    wait_for_port "$pop3s" "Dovecot POP3S"
    wait_for_port "$imap" "Dovecot IMAP"
    wait_for_port "$imaps" "Dovecot IMAPS"
}

start_smtpd() {
    local smtp="$1" smtps="$2"
    nohup /usr/bin/python3 "$helpers/smtpd.py" --port "$smtp" --tls-port "$smtps" \
        --mail-root "$state/mail" --users "$users" --password "$password" \
        --cert "$state/tls/server.crt" --key "$state/tls/server.key" --uid "$mail_uid" \
        >"$state/smtpd.log" 2>&1 </dev/null &
    echo $! >"$(smtpd_pidfile)"
    wait_for_port "$smtp" "SMTP" && wait_for_port "$smtps" "SMTPS"
}

write_env() {
    cat >"$state/env.new" <<ENV
ORVO_TEST_MAIL_HOST=127.0.0.1
ORVO_TEST_POP3_PORT=$1
ORVO_TEST_POP3S_PORT=$2
ORVO_TEST_SMTP_PORT=$3
ORVO_TEST_SMTPS_PORT=$4
ORVO_TEST_IMAP_PORT=$5
ORVO_TEST_IMAPS_PORT=$6
ORVO_TEST_MAIL_USER=orvo
ORVO_TEST_MAIL_USERS="$users"
ORVO_TEST_NUMBERED_UIDL_USERS="$numbered_uidl_users"
ORVO_TEST_MAIL_PASSWORD=$password
ORVO_TEST_MAIL_DOMAIN=$domain
ORVO_TEST_MAIL_ROOT=$state/mail
ORVO_TEST_MAILDIR=$state/mail/orvo/Maildir
ORVO_TEST_MAIL_UID=$mail_uid
ORVO_TEST_CA_CERT=$state/tls/ca.crt
ENV
    mv "$state/env.new" "$state/env"
}

stop_all() {
    if pid_alive "$(smtpd_pidfile)"; then
        kill "$(cat "$(smtpd_pidfile)")" 2>/dev/null || true
    fi
    if [ -f "$state/dovecot/dovecot.conf" ] && pid_alive "$(dovecot_pidfile)"; then
        dovecot -c "$state/dovecot/dovecot.conf" stop 2>/dev/null || kill "$(cat "$(dovecot_pidfile)")" 2>/dev/null || true
    fi
    for _ in $(seq 1 50); do
        pid_alive "$(smtpd_pidfile)" || pid_alive "$(dovecot_pidfile)" || break
        sleep 0.1
    done
    rm -f "$(smtpd_pidfile)" "$state/env"
}

case "$action" in
start)
    if running && [ -f "$state/ports" ]; then
        read -r pop3 pop3s smtp smtps imap imaps <"$state/ports"
        write_env "$pop3" "$pop3s" "$smtp" "$smtps" "$imap" "$imaps"
        exit 0
    fi
    stop_all
    chmod a+rx "$state"
    make_certificates
    read -r pop3 pop3s smtp smtps imap imaps <<<"$(free_ports 6)"
    echo "$pop3 $pop3s $smtp $smtps $imap $imaps" >"$state/ports"
    start_dovecot "$pop3" "$pop3s" "$imap" "$imaps"
    start_smtpd "$smtp" "$smtps"
    write_env "$pop3" "$pop3s" "$smtp" "$smtps" "$imap" "$imaps"
    echo "test-services: POP3 $pop3, POP3S $pop3s, IMAP $imap, IMAPS $imaps, SMTP $smtp, SMTPS $smtps; env in $state/env"
    ;;
stop)
    stop_all
    ;;
status)
    if running; then echo "running"; else echo "stopped"; exit 1; fi
    ;;
*)
    usage
    ;;
esac
