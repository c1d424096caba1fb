#!/bin/sh
# Runs the SFTP test program against a private sshd. In its own mount namespace the test
# user is added to copies of passwd and shadow bound over the system's, and a tmpfs over
# /run holds sshd's privilege-separation folder; the machine's users never change.
# Exits 77 (skipped) when not root, when unshare is refused, or when sshd is missing.
test_program="$1"
if [ "$(id -u)" != 0 ]; then echo "SKIP: the sshd test needs root"; exit 77; fi
if [ ! -x /usr/sbin/sshd ]; then echo "SKIP: no /usr/sbin/sshd"; exit 77; fi
if ! unshare -m --propagation private true 2>/dev/null; then echo "SKIP: unshare -m is refused here"; exit 77; fi

exec unshare -m --propagation private sh -s "$test_program" <<'INNER'
set -e
test_program="$1"
work=$(mktemp -d)
chmod 755 "$work"
sshd_pid=
cleanup() {
    [ -n "$sshd_pid" ] && kill "$sshd_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

cp /etc/passwd "$work/passwd"
cp /etc/shadow "$work/shadow"
mkdir -p "$work/home" "$work/served/pub"
chown 4242 "$work/home"
echo "wutest:x:4242:4242:Wirelook test:$work/home:/bin/sh" >> "$work/passwd"
echo "wutest:$(openssl passwd -6 secret):19000:0:99999:7:::" >> "$work/shadow"
mount --bind "$work/passwd" /etc/passwd
mount --bind "$work/shadow" /etc/shadow
mount -t tmpfs -o mode=0755 tmpfs /run
mkdir -m 0755 /run/sshd

ssh-keygen -q -t ed25519 -N '' -f "$work/host_key"
port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat > "$work/sshd_config" <<CONFIG
Port $port
ListenAddress 127.0.0.1
HostKey $work/host_key
UsePAM no
PasswordAuthentication yes
KbdInteractiveAuthentication no
PubkeyAuthentication no
PermitRootLogin no
StrictModes no
MaxAuthTries 30
PidFile none
Subsystem sftp internal-sftp
CONFIG
/usr/sbin/sshd -D -e -f "$work/sshd_config" 2> "$work/sshd.log" &
sshd_pid=$!
for i in $(seq 1 100); do
    if /usr/bin/python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 1)" 2>/dev/null; then break; fi
    sleep 0.05
done
status=0
SFTP_PORT=$port SFTP_ROOT="$work/served" "$test_program" || status=$?
if [ "$status" != 0 ]; then cat "$work/sshd.log"; fi
exit "$status"
INNER
