"""The kiosk's end-to-end trees: the demo tree with My Page on and a pupil's account, and a My Page file as
the kiosk writes and reads it (UTF-16LE units, each but NUL, LF, CR, "," and "_" replaced by the kiosk's
fixed substitution, one LF after each line)."""
import os
import subprocess

KEPT = (0x00, 0x0A, 0x0D, 0x2C, 0x5F)
MAPPED = 0x10000 - len(KEPT)
FACTOR, OFFSET = 40503, 12345
_UNSCRAMBLE = {}


def scramble(unit):
    if unit in KEPT:
        return unit
    rank = (unit - sum(1 for k in KEPT if k < unit)) * FACTOR + OFFSET
    mapped = rank % MAPPED
    for k in KEPT:
        if k <= mapped:
            mapped += 1
    return mapped


def unscramble(unit):
    if not _UNSCRAMBLE:
        for u in range(0x10000):
            _UNSCRAMBLE[scramble(u)] = u
    return _UNSCRAMBLE[unit]


def page_bytes(lines):
    units = []
    for line in lines:
        units += [scramble(ord(c)) for c in line] + [0x0A]
    return b"".join(u.to_bytes(2, "little") for u in units)


def page_lines(data):
    """The lines in clear; lines of two units or fewer are dropped, as the kiosk reads them."""
    units = [int.from_bytes(data[i:i + 2], "little") for i in range(0, len(data) - 1, 2)]
    text = "".join(chr(unscramble(u)) for u in units)
    return [line for line in text.split("\n") if len(line) > 2]


def demo_tree_with_account(e2e, tree, log_line):
    """The demo tree, the log settings line of the kiosk's menu, My Page switched on, and the first pupil
    given the account "hanako" (no page). Returns the pupil's number."""
    env = dict(os.environ, SHELVIX_DRIVE_C=tree.drive_c)
    subprocess.run([os.path.join(e2e.bin_dir(), "sx41demotree"), "--", tree.data], check=True, env=env,
                   stdout=subprocess.DEVNULL)
    tree.write("SHELVXGYO/SXI/logenv41.txt", "0,0\r\n" + log_line + "\r\n")
    with open(os.path.join(tree.drive_c, "SX41LENV", "wtanmatu_infoB.txt"), "wb") as f:
        f.write("5,1\r\n".encode("cp932"))
    folders = sorted(f for f in os.listdir(tree.path("SHELVXGYO/KASIDASI")) if f.startswith("S"))
    pupil = sorted(os.listdir(tree.path("SHELVXGYO/KASIDASI/" + folders[0])))[0]
    user_file = "SHELVXGYO/KASIDASI/%s/%s" % (folders[0], pupil)
    lines = [line for line in tree.read(user_file).split("\r\n") if line and not line.startswith("81,")]
    tree.write(user_file, "\r\n".join(lines + ["81,hanako"]) + "\r\n")
    return pupil
