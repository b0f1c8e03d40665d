#!/bin/sh
# An independent Modbus RTU master (mbpoll) reads and writes the holding
# registers of zelt-sim over a pseudo-terminal. Exit 77 (skipped) without mbpoll.
set -u
SIM="$1"
if ! command -v mbpoll >/dev/null 2>&1; then
    echo "SKIP: mbpoll is not installed (Debian package mbpoll); the peer check needs it"
    exit 77
fi

WORK=$(mktemp -d)
SIM_PID=
cleanup() {
    [ -n "$SIM_PID" ] && kill "$SIM_PID" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

"$SIM" --pty --address 5 >"$WORK/out" 2>"$WORK/err" &
SIM_PID=$!
PTY=
for _ in $(seq 50); do
    PTY=$(sed -n 's/^PTY //p' "$WORK/out")
    [ -n "$PTY" ] && break
    sleep 0.1
done
[ -n "$PTY" ] || { echo "FAIL: zelt-sim printed no PTY line"; cat "$WORK/err"; exit 1; }

FAILED=0
# poll [address] options... [-- values...]: the device goes before the values.
poll() {
    address=5
    case "$1" in [0-9]*) address=$1; shift ;; esac
    options=
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do options="$options $1"; shift; done
    [ $# -gt 0 ] && shift
    # shellcheck disable=SC2086
    mbpoll -m rtu -a "$address" -b 9600 -P none -s 2 -o 1 -1 $options "$PTY" "$@" 2>&1
}
expect() { # description, pattern, command...
    what=$1; pattern=$2; shift 2
    output=$("$@")
    if printf '%s\n' "$output" | grep -Eq "$pattern"; then
        echo "ok: $what"
    else
        echo "FAIL: $what"; printf '%s\n' "$output"; FAILED=1
    fi
}
values() { # the register lines of an mbpoll read, as "n=v" words
    "$@" | sed -n 's/^\[\([0-9]*\)\]:[[:space:]]*\(-\{0,1\}[0-9]*\)$/\1=\2/p' | tr '\n' ' '
}

expect "read five defaults from 0" "^0=15 1=10 2=10 3=0 4=70 $" values poll -0 -r 0 -c 5
expect "1-based reference 1 is register 0" "^1=15 $" values poll -r 1 -c 1
expect "write one register" "Written 1 references" poll -0 -r 36 -- 55
expect "write two registers" "Written 2 references" poll -0 -r 45 -- 20 30
expect "read the written values back" "^36=55 $" values poll -0 -r 36 -c 1
expect "read the written pair back" "^45=20 46=30 $" values poll -0 -r 45 -c 2
expect "register 105 is refused" "Illegal data address" poll -0 -r 105 -c 1
expect "another slave address gets no answer" "[Tt]imed out" poll 6 -0 -r 0 -o 0.2

kill -TERM "$SIM_PID"
wait "$SIM_PID"
STATUS=$?
SIM_PID=
if [ "$STATUS" -ne 0 ]; then
    echo "FAIL: zelt-sim ended with status $STATUS on SIGTERM"; FAILED=1
fi
exit $FAILED
