#!/usr/bin/env bash
# Two desks lending to one pupil at once, as two PCs on one shared folder,
# then an account of every unit of every count (run by hand, not a test).
#
#   tools/desk-soak.sh [options] WORK
#     --rounds N        rounds (50); each desk lends BOOKS books and takes them back
#     --books K         books a desk lends a round (10)
#     --wait S          the lock wait of the system settings, seconds (5)
#     --pause-ms MS     the pause between two checks of a lock (1000, as the desks)
#     --bin DIR         where sx41lendtree and sx41desksoak are (build/bin)
#     --sshfs TARGET    the desks see the share through two sshfs mounts of
#                       TARGET:WORK/share (e.g. root@127.0.0.1), mounted here
#                       under WORK/m1 and WORK/m2 and unmounted at the end
#     --sshfs-options O options of both mounts (e.g. "port=2222,IdentityFile=K,
#                       dir_cache=no,entry_timeout=0,attr_timeout=0,negative_timeout=0")
#     --mounts A B      the desks see the share through folders A and B, mounted
#                       by hand (another client, another PC's mount)
# WORK/share holds the tree (made afresh), WORK/C1 and WORK/C2 the desks'
# drives C, WORK/desk1.journal and WORK/desk2.journal what each desk did and
# showed. Without --sshfs or --mounts both desks use WORK/share itself.
# Exit status: 0 when every count agrees with what the desks reported.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
rounds=50 books=10 wait=5 pause=1000 bin="$here/build/bin" target="" options="" mount1="" mount2=""
while [ $# -gt 1 ]; do
    case "$1" in
    --rounds) rounds="$2"; shift 2 ;;
    --books) books="$2"; shift 2 ;;
    --wait) wait="$2"; shift 2 ;;
    --pause-ms) pause="$2"; shift 2 ;;
    --bin) bin="$2"; shift 2 ;;
    --sshfs) target="$2"; shift 2 ;;
    --sshfs-options) options="$2"; shift 2 ;;
    --mounts) mount1="$2"; mount2="$3"; shift 3 ;;
    *) break ;;
    esac
done
[ $# -eq 1 ] || { sed -n '2,22p' "$0" >&2; exit 2; }
work="$(mkdir -p "$1" && cd "$1" && pwd)"
share="$work/share"

unmount() {
    for m in "$work/m1" "$work/m2"; do
        mountpoint -q "$m" 2>/dev/null && fusermount -u "$m" || true
    done
}
[ -n "$target" ] && trap unmount EXIT

rm -rf "$share" "$work/C0" "$work/C1" "$work/C2" "$work/C3"
mkdir -p "$share"
SHELVIX_DRIVE_C="$work/C0" "$bin/sx41lendtree" --titles $((rounds * 2 * books)) --users 10 --lock-mode 3 "$share" >/dev/null

if [ -n "$target" ]; then
    unmount
    mkdir -p "$work/m1" "$work/m2"
    for m in "$work/m1" "$work/m2"; do
        sshfs "$target:$share" "$m" -o "StrictHostKeyChecking=no${options:+,$options}"
    done
    mount1="$work/m1" mount2="$work/m2"
fi
mount1="${mount1:-$share}" mount2="${mount2:-$share}"

rm -rf "$work/sync" && mkdir -p "$work/sync"
t0=$(date +%s.%N)
for t in 1 2; do
    m=$mount1; [ $t -eq 2 ] && m=$mount2
    (cd "$m" && SHELVIX_DRIVE_C="$work/C$t" exec "$bin/sx41desksoak" desk $t "$rounds" "$books" \
        "$work/desk$t.journal" --wait "$wait" --pause-ms "$pause" --sync "$work/sync" --base 1000) &
done
status=0
wait %1 || status=1
wait %2 || status=1
t1=$(date +%s.%N)
[ $status -eq 0 ] || echo "a desk did not run to its end" >&2
echo "two desks, $rounds rounds of $books books each, lock wait ${wait} s, pause ${pause} ms:" \
    "$(echo "$t1 - $t0" | bc) s"
# The account reads the folder as the server holds it.
cd "$share" && SHELVIX_DRIVE_C="$work/C3" "$bin/sx41desksoak" account "$rounds" "$books" 1000 \
    "$work/desk1.journal" "$work/desk2.journal"
