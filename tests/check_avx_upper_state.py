#!/usr/bin/env python3
"""Checks a built module's machine code for functions that leave the AVX upper state dirty.

A function that writes a 256- or 512-bit register and then returns, or jumps to code outside
itself (a tail call), without VZEROUPPER leaves the upper halves of the vector registers dirty:
every legacy-SSE instruction that runs afterwards anywhere in the host's process then pays a
false dependency or a state transition. The module runs inside the host, so none of its
functions may do that.

The module is disassembled with the given objdump (the Linux one for the Linux module,
x86_64-w64-mingw32-objdump for the Windows one) and split into functions at its symbols. In every
function that names a ymm or zmm register, the state is followed along the function's own control
flow (fall-through and direct jumps within it): an instruction that names ymm or zmm makes it
dirty, VZEROUPPER or VZEROALL makes it clean, and a call is taken to return it as it was given.
At every RET, every jump out of the function and every indirect jump the state must be clean on
all paths. The check fails when it finds no such function at all, since then it looked at
nothing.

usage: check_avx_upper_state.py OBJDUMP MODULE_OR_OBJECT...
"""
import re
import subprocess
import sys

FUNCTION = re.compile(r"^([0-9a-f]+) <(.+)>:$")
INSTRUCTION = re.compile(r"^\s+([0-9a-f]+):\s+(.*)$")
WIDE_REGISTER = re.compile(r"%[yz]mm\d+")
DIRECT_TARGET = re.compile(r"^([0-9a-f]+)\b")
PREFIXES = {"bnd", "notrack", "rep", "repz", "repnz", "repe", "repne", "lock", "data16", "cs", "ds"}


class Instruction:
    def __init__(self, address, text):
        self.address = address
        self.text = text
        words = text.split()
        while words and words[0] in PREFIXES:
            words = words[1:]
        self.mnemonic = words[0] if words else ""
        self.operands = " ".join(words[1:])
        self.wide = bool(WIDE_REGISTER.search(text))

    def jump_target(self):
        match = DIRECT_TARGET.match(self.operands)
        return int(match.group(1), 16) if match and not self.operands.startswith("*") else None


def group_of(symbol):
    """The function a symbol belongs to: GCC puts a function's cold part under "name.cold" and
    NASM's local labels are "name.label"; both are code of the function "name"."""
    return symbol.split(".", 1)[0] if not symbol.startswith(".") else symbol


def listing_of(objdump, path):
    process = subprocess.Popen([objdump, "-d", "-w", "--no-show-raw-insn", path], stdout=subprocess.PIPE,
                               universal_newlines=True, errors="replace")
    yield from process.stdout
    if process.wait() != 0:
        raise SystemExit("%s failed on %s" % (objdump, path))


def functions_of(objdump, path):
    """(name, [Instruction], entries, fallthrough) for every function of the file that names a
    ymm or zmm register. The listing is read twice (first for the functions' names) so that only
    those functions are kept. entries: the indices where the function's own symbols begin;
    fallthrough[i]: whether instruction i+1 follows instruction i in memory."""
    wide, symbol = set(), None
    for line in listing_of(objdump, path):
        function = FUNCTION.match(line)
        if function:
            symbol = group_of(function.group(2))
        elif symbol is not None and WIDE_REGISTER.search(line) and INSTRUCTION.match(line):
            wide.add(symbol)

    functions = {}
    current, previous = None, None   # the function being filled; the group of the symbol before
    for line in listing_of(objdump, path):
        function = FUNCTION.match(line)
        if function:
            name = function.group(2)
            group = group_of(name)
            current = functions.setdefault(group, ([], [], [])) if group in wide else None
            if current is not None:
                if name == group:
                    current[1].append(len(current[0]))
                if current[0] and previous != group:
                    current[2][-1] = False   # this piece lies elsewhere: nothing falls into it
            previous = group
            continue
        instruction = INSTRUCTION.match(line)
        if instruction and current is not None:
            text = instruction.group(2).split("#")[0].strip()
            if text:
                current[0].append(Instruction(int(instruction.group(1), 16), text))
                current[2].append(True)

    for group, (body, entries, fallthrough) in functions.items():
        if body:
            fallthrough[-1] = False
            yield group, body, entries or [0], fallthrough


TABLE_LOAD = re.compile(r"^movs?lq\s+(-?0x[0-9a-f]+)?\(%\w+,%\w+,4\),(%\w+)$")


def is_table_jump(body, i):
    """`jmp *%reg` right after the register was loaded from a table of 32-bit offsets (GCC's
    switch in position-independent code): a jump within the function, not a tail call."""
    register = re.match(r"^\*(%\w+)$", body[i].operands)
    if not register:
        return False
    for ins in body[max(0, i - 4):i]:
        load = TABLE_LOAD.match(ins.mnemonic + " " + ins.operands)
        if load and load.group(2) == register.group(1):
            return True
    return False


def falls_through(ins):
    m = ins.mnemonic
    return not (m.startswith("jmp") or m.startswith("ret") or m in ("iret", "iretq", "ud2", "hlt", "int3"))


def dirty_exits(body, entries, fallthrough):
    """The exits of the function that can be reached with the upper state dirty."""
    index = {ins.address: i for i, ins in enumerate(body)}
    dirty_before = [False] * len(body)
    seen = [False] * len(body)
    work = [(entry, False) for entry in entries]
    bad = []

    # A switch's targets are read from a table that the listing does not show. They are among
    # the instructions that nothing falls into and no direct jump reaches; the state at a switch
    # is taken to reach all of those.
    reached = set(index[t] for t in (ins.jump_target() for ins in body) if t in index)
    table_targets = [k for k in range(1, len(body))
                     if k not in reached and not (fallthrough[k - 1] and falls_through(body[k - 1]))]

    def next_of(i, after):
        if fallthrough[i]:
            work.append((i + 1, after))

    while work:
        i, dirty = work.pop()
        if i >= len(body) or (seen[i] and (dirty_before[i] or not dirty)):
            continue
        seen[i] = True
        dirty_before[i] = dirty_before[i] or dirty
        ins = body[i]
        if ins.mnemonic in ("vzeroupper", "vzeroall"):
            after = False
        else:
            after = dirty_before[i] or ins.wide
        m = ins.mnemonic

        if m.startswith("ret") or m in ("iret", "iretq"):
            if after:
                bad.append(ins)
            continue
        if m in ("ud2", "hlt", "int3"):
            continue
        if m.startswith("jmp") and is_table_jump(body, i):
            work.extend((k, after) for k in table_targets)
            continue
        if m.startswith("jmp"):
            target = ins.jump_target()
            if target is not None and target in index:
                work.append((index[target], after))
            elif after:
                bad.append(ins)
            continue
        if m.startswith("j") or m.startswith("loop"):
            target = ins.jump_target()
            if target is not None and target in index:
                work.append((index[target], after))
            elif after:
                bad.append(ins)
            next_of(i, after)
            continue
        next_of(i, after)

    return sorted(set(bad), key=lambda ins: ins.address)


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 64
    objdump, paths = argv[1], argv[2:]
    wide_functions, failures = 0, []

    for path in paths:
        for name, body, entries, fallthrough in functions_of(objdump, path):
            wide_functions += 1
            for ins in dirty_exits(body, entries, fallthrough):
                failures.append("%s: %s at %x: %s" % (path, name, ins.address, ins.text))

    print("%d functions use ymm or zmm registers" % wide_functions)
    if wide_functions == 0:
        print("FAILED: no function uses ymm or zmm registers; the check looked at nothing")
        return 1
    if failures:
        print("FAILED: %d exits with the AVX upper state dirty (no vzeroupper on the way):" % len(failures))
        for failure in failures:
            print("  " + failure)
        return 1
    print("every exit of them clears the upper state")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
