"""How much of the translated game code the whole-run tests reach (the counting of tools/whole-run-coverage).

Usage: tools/whole-run-coverage [--build DIR] [--jobs N] [--reuse | --records FOLDER] [--missing PLACE]

Runs the whole-run tests (ctest -L whole_run in the build folder, N at once, default 4; under a virtual display
when there is none) with RECOMP_COVERAGE set, so that each run of the program writes the record of the functions
it ran, a file of its own (functions-PID.txt, or functions-PID-N.txt when a process id comes round again; every
such file is read; one that does not end with its end line, cut short as the run wrote it, stops the tool with
its name), into a records folder of this run of the tool: a new folder DIR/whole-run-coverage/run-DATE-TIME-XXXX,
made for it alone, so that two runs of the tool on one build (or one run and a reader of older records) never
touch each other's records; the folder is marked complete once the tests have ended (older folders stay until
removed, about 20 MB each). --reuse counts the records of the newest complete folder instead of running the
tests again, --records FOLDER those of the given folder.

Prints one line per source folder of the translated modules, "FOLDER RAN ENTRIES": of the entries of the guest
function table whose code lies in that folder (ENTRIES), those whose own translated code ran in at least one
whole run (RAN). Then one line per group of functions that no player can reach on this system
(tools/whole-run-coverage.unreachable gives each group and why), "apart:GROUP RAN ENTRIES", counted apart from
the folders (an entry of a group that ran in a whole run all the same is reachable and counts in its folder, so
a group's RAN is 0); then "total RAN ENTRIES" of the folders; then "in-place N", the entries of the folders
whose effect callers performed in place (an inlined callee) while their own code never ran, which count as not
run; and "replacements RAN ALL", the hand-written replacements of mods/ that ran, not counted in the folders.
With --missing PLACE (a folder, a module for all its folders, or apart:GROUP) it lists instead the entries of
that place that never ran, "ADDRESS NAME FILE", with " (performed in place)" after those whose effect callers
performed in place.

What counts: every entry of the guest function table whose code lies in a module folder of the game (sporewake,
wendlock, oskval, engine, pyrvane, holmrik), once, by its guest address: entries of one name at several
addresses (the rasterizer's span tails) are several entries, and a routine of engine/, one source registered at
its address in each engine build, is two entries, one per build. A folder is the module and its first subfolder.
Our own C runtime layer (msvcrt, msvcirt), the runtime, mods/ and the tests' code are not counted. An entry ran
when its own code was entered (the trace entry of the function, cpu/kit.h's enter); a caller that performs a
small callee's effect in place makes a trace entry of another kind (enter_in_place), which does not count as a
run of the callee. At an address that a hand-written replacement of mods/ takes, the entry counted in its folder
is the translation the replacement takes the place of, as run when the translation itself was entered (the
replacement falls back to it); the replacement's own entries count on the replacements line.
"""
import argparse
import fnmatch
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from collections import defaultdict, namedtuple

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MODULES = ("sporewake", "wendlock", "oskval", "engine", "pyrvane", "holmrik")
OTHER_TOP = MODULES + ("mods", "msvcrt", "msvcirt", "runtime", "program", "tests", "fuzz", "bench")
KINDS = ("function", "replacement", "replaced")
COMPLETE = "complete"
END = "end"  # the last line of every record (runtime/src/host/script/functions_run.h)

# One function of the record: its guest address, its kind (function: the table entry of its address; replacement:
# a hand-written replacement, the table entry of its address; replaced: the translation a replacement takes the
# place of), whether its own code ran, whether callers performed its effect in place, the program file and the
# offset of its code there, and its name.
Entry = namedtuple("Entry", "address kind ran in_place program offset name")


# --- The records -------------------------------------------------------------------------------------------------

def new_records_folder(records_root):
    """A new folder of its own for one run of the tool's records, in records_root."""
    os.makedirs(records_root, exist_ok=True)
    return tempfile.mkdtemp(prefix="run-" + time.strftime("%Y%m%d-%H%M%S-"), dir=records_root)


def mark_complete(folder):
    with open(os.path.join(folder, COMPLETE), "w") as f:
        f.write(time.strftime("%Y-%m-%d %H:%M:%S\n"))


def latest_records(records_root):
    """The newest complete records folder in records_root, or None."""
    if not os.path.isdir(records_root):
        return None
    done = [os.path.join(records_root, n) for n in os.listdir(records_root)
            if os.path.isfile(os.path.join(records_root, n, COMPLETE))]
    return max(done, key=lambda d: (os.path.getmtime(os.path.join(d, COMPLETE)), d)) if done else None


def run_tests(build, jobs, records):
    env = dict(os.environ, RECOMP_COVERAGE=records, SDL_AUDIO_DRIVER=os.environ.get("SDL_AUDIO_DRIVER", "dummy"),
               LIBGL_ALWAYS_SOFTWARE="1")
    command = ["ctest", "-L", "whole_run", "-j", str(jobs), "--timeout", "1200"]
    if not env.get("DISPLAY") and shutil.which("xvfb-run"):
        command = ["xvfb-run", "-a", "-s", "-screen 0 1600x1200x24"] + command
    result = subprocess.run(command, cwd=build, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    with open(os.path.join(records, "ctest.log"), "w") as log:
        log.write(result.stdout)
    mark_complete(records)
    if result.returncode != 0:
        tail = "\n".join(result.stdout.splitlines()[-15:])
        print("whole-run-coverage: some whole-run tests failed (" + os.path.join(records, "ctest.log") +
              "); the figures count the runs as they went\n" + tail, file=sys.stderr)


def parse_record(lines):
    """The entries of one record's lines ("program PATH", then "ADDRESS KIND RAN IN_PLACE OFFSET NAME", then the
    end line). A record without its end line was cut short (a full disk as the run wrote it), where the cut fell at
    the end of a line or in the middle of one (the record's last line then has no line feed), and is refused, so
    that a capture that lost part of a record never counts it as whole."""
    program, entries, ended = None, [], False
    lines = list(lines)
    for number, line in enumerate(lines, 1):
        cut = number == len(lines) and not line.endswith("\n")
        line = line.rstrip("\n")
        if ended:
            raise ValueError("line %d comes after the record's end line %r" % (number, END))
        if line == END:
            ended = True
            continue
        if cut:
            raise ValueError("the record ends in the middle of its line %d, %r: it was cut short (a full disk as "
                             "the run wrote it?); run the tests again" % (number, line))
        if line.startswith("program "):
            program = line[len("program "):]
            continue
        parts = line.split(" ", 5)
        if len(parts) < 6 or parts[1] not in KINDS:
            raise ValueError("line %d is not \"ADDRESS KIND RAN IN_PLACE OFFSET NAME\": %r (a record of an older "
                             "program? run the tests again)" % (number, line))
        entries.append(Entry(int(parts[0], 16), parts[1], parts[2] == "1", parts[3] == "1", program,
                             int(parts[4], 16), parts[5]))
    if not ended:
        raise ValueError("the record does not end with the line %r: it was cut short (a full disk as the run wrote "
                         "it?) or written by an older program; run the tests again" % END)
    return entries


def read_records(records):
    """The functions of all the records in a folder, one Entry per (address, kind): run or performed in place when
    it was in any record. Answers the entries and the number of records."""
    merged = {}
    names = sorted(n for n in os.listdir(records) if n.startswith("functions-")) if os.path.isdir(records) else []
    for name in names:
        with open(os.path.join(records, name)) as f:
            try:
                entries = parse_record(f)
            except ValueError as e:
                sys.exit("whole-run-coverage: %s: %s" % (os.path.join(records, name), e))
        for e in entries:
            key = (e.address, e.kind)
            old = merged.get(key)
            merged[key] = e if old is None else old._replace(ran=old.ran or e.ran, in_place=old.in_place or e.in_place)
    return list(merged.values()), len(names)


# --- Where each entry's code lies -------------------------------------------------------------------------------

def load_base(program):
    """The address an offset from the program's load address is added to (0 for a position-independent one)."""
    header = subprocess.run(["readelf", "-hlW", program], stdout=subprocess.PIPE, text=True).stdout
    if "EXEC (" not in header:
        return 0
    for line in header.splitlines():
        fields = line.split()
        if fields and fields[0] == "LOAD":
            return int(fields[2], 16)
    return 0


def addr2line():
    """An addr2line that reads the split debug information (-gsplit-dwarf) of our builds: binutils' answers "??"
    for every function whose unit keeps its details in a .dwo file, so only LLVM's will do."""
    for name in ("llvm-addr2line", "llvm-addr2line-16", "llvm-addr2line-14"):
        if shutil.which(name):
            return name
    sys.exit("whole-run-coverage: needs llvm-addr2line to read the build's split debug information "
             "(tools/install-deps installs it with llvm-16)")


def source_files(program, offsets):
    """The source file of each code offset of a program: the outermost function of addr2line's inline chain."""
    base = load_base(program)
    tool = addr2line()
    files = {}
    ordered = sorted(set(offsets))
    for start in range(0, len(ordered), 2000):
        chunk = ordered[start:start + 2000]
        out = subprocess.run([tool, "-a", "-i", "-e", program] + [hex(base + o) for o in chunk],
                             stdout=subprocess.PIPE, text=True).stdout
        current = None
        for line in out.splitlines():
            if line.startswith("0x"):
                current = int(line, 16) - base
            elif current is not None:
                files[current] = line.rsplit(":", 1)[0]
    return files


def relative(path, root=ROOT):
    path = os.path.normpath(path)
    if path.startswith(root + os.sep):
        return os.path.relpath(path, root)
    parts = path.split(os.sep)
    for i in range(len(parts) - 1, -1, -1):
        if parts[i] in OTHER_TOP and i + 1 < len(parts):
            return os.sep.join(parts[i:])
    return path


def folder_of(rel, modules=MODULES):
    """The counted folder of a source file: its module and the module's first subfolder (None: not counted)."""
    for module in modules:
        if rel.startswith(module + os.sep):
            parts = rel[len(module) + 1:].split(os.sep)
            return module if len(parts) == 1 else module + "/" + parts[0]
    return None


def sources_of(root, modules):
    """(relative path, text) of every .cpp and .h file of the module folders."""
    for module in modules:
        for folder, dirs, names in os.walk(os.path.join(root, module)):
            dirs.sort()
            for name in sorted(names):
                if name.endswith((".cpp", ".h")):
                    path = os.path.join(folder, name)
                    with open(path, errors="replace") as f:
                        yield os.path.relpath(path, root), f.read()


def registrations(root=ROOT, modules=MODULES):
    """The registrations in the module folders' sources: (address, name) -> file for MACRO(0xADDRESS, name, ...),
    and name -> file for ENGINE_FUNCTION(name)."""
    by_address, engine = {}, {}
    entry = re.compile(r"\b[A-Z][A-Z_0-9]*\(\s*0x([0-9a-fA-F]+)[uU]?\s*,\s*([A-Za-z_][A-Za-z_0-9]*)")
    engine_entry = re.compile(r"\bENGINE_FUNCTION\(\s*([A-Za-z_][A-Za-z_0-9]*)\s*\)")
    for rel, text in sources_of(root, modules):
        for m in entry.finditer(text):
            by_address.setdefault((int(m.group(1), 16), m.group(2)), rel)
        for m in engine_entry.finditer(text):
            engine.setdefault(m.group(1), rel)
    return by_address, engine


def base_name(name):
    """An engine routine's name without the build its entry is of."""
    return re.sub(r" \((software|3dfx) build\)$", "", name)


def locate(entries, root=ROOT, modules=MODULES, quiet=False):
    """The source file of each entry's code, by (address, kind): its registration in the sources (MACRO(0xADDRESS,
    name) or ENGINE_FUNCTION(name)), else the program's debug information."""
    by_address, engine = registrations(root, modules)
    files = {}
    unknown = defaultdict(list)  # program -> [entry]
    for e in entries:
        name = base_name(e.name)
        rel = engine.get(name) if name != e.name else by_address.get((e.address, e.name))
        if rel is not None:
            files[(e.address, e.kind)] = rel
        else:
            unknown[e.program].append(e)
    lost = []
    for program, items in unknown.items():
        found = source_files(program, [e.offset for e in items]) if program else {}
        for e in items:
            path = found.get(e.offset, "??")
            if path.startswith("??"):
                lost.append(e.name)
            else:
                files[(e.address, e.kind)] = relative(path, root)
    if lost and not quiet:
        # An entry whose source the debug information does not give would fall out of every figure, run or not.
        print("whole-run-coverage: %d entries have no source file and are not counted: %s" %
              (len(lost), ", ".join(sorted(lost)[:10]) + (", ..." if len(lost) > 10 else "")), file=sys.stderr)
    return files, by_address


# --- The groups counted apart -----------------------------------------------------------------------------------

def read_groups(lines):
    groups = []  # (name, why, [(kind, glob)])
    for line in lines:
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        kind, _, rest = line.partition(" ")
        if kind == "group":
            name, _, why = rest.partition(":")
            groups.append((name.strip(), why.strip(), []))
        elif kind in ("path", "name", "macro", "unreferenced") and groups:
            groups[-1][2].append((kind, rest.strip()))
    return groups


def module_sources(root=ROOT, modules=MODULES):
    return "\n".join(text for _, text in sources_of(root, modules))


# A hexadecimal literal of C++, with the suffixes that make it unsigned or long.
HEX_LITERAL = re.compile(r"\b0[xX]0*([0-9a-fA-F]+)(?:[uU](?:ll|LL|l|L)?|(?:ll|LL|l|L)[uU]?)?\b")


def registered_by(macros, text, computed=None):
    """(address, name) of every function that one of the given macros registers in the sources' text, under a
    literal address or (computed) under a pasted name."""
    found = set()
    entry = re.compile(r"\b([A-Z][A-Z_0-9]*)\(\s*0x([0-9a-fA-F]+)[uU]?\s*,\s*([A-Za-z_][A-Za-z_0-9]*)")
    for m in entry.finditer(text):
        if m.group(1) in macros:
            found.add((int(m.group(2), 16), m.group(3)))
    for key, (macro, _) in (computed or {}).items():
        if macro in macros:
            found.add(key)
    return found


def unreferenced(functions, by_address, text, computed=None):
    """The (address, name) pairs among functions registered by a literal MACRO(0xADDRESS, name) whose address and
    name appear nowhere else in the sources' text: no call, constant or table of ours names them (an address is
    named by a hexadecimal literal of any suffix, 0x4a5470 or 0x4a5470u). A function that a macro registers under
    a pasted name (computed, from computed_registrations) is unreferenced when what its registration gives as its
    address is named nowhere else: the table field (".field") or the base and offset ("entry + 0x3c2") appear in
    no other place, or, for an address handed to the macro as a literal, that literal appears once."""
    addresses = defaultdict(int)
    for m in HEX_LITERAL.finditer(text):
        addresses[int(m.group(1), 16)] += 1
    words = defaultdict(int)
    for m in re.finditer(r"\b[A-Za-z_][A-Za-z_0-9]*\b", text):
        words[m.group(0)] += 1
    found = {(a, n) for (a, n) in functions if (a, n) in by_address and addresses[a] == 1 and words[n] == 1}
    for (a, n) in functions:
        if (a, n) in by_address or words[n] != 0 or computed is None or (a, n) not in computed:
            continue
        expression = computed[(a, n)][1]
        field = re.fullmatch(r"[A-Za-z_]\w*(?:\[\w+\])?\.(\w+)", expression)
        offset = re.fullmatch(r"(.+?)\s*\+\s*(0x[0-9a-fA-F]+)[uU]?", expression)
        if field:
            uses = len(re.findall(r"\.%s\b" % field.group(1), text))
            registrations = len(re.findall(r"\(\s*" + re.escape(expression) + r"\s*,", text))
            if uses == registrations:
                found.add((a, n))
        elif offset:
            base = re.escape(re.findall(r"\w+", offset.group(1))[-1])
            if len(re.findall(r"\b" + base + r"\)?\s*\+\s*" + offset.group(2) + r"[uU]?\b", text)) == 1:
                found.add((a, n))
        elif re.fullmatch(r"[A-Za-z_]\w*", expression) and addresses[a] == 1:
            found.add((a, n))
        else:
            named = re.fullmatch(r"(.+?)\s*\+\s*([A-Za-z_]\w*)", expression)
            registrations = len(re.findall(r"\(\s*" + re.escape(expression) + r"\s*,", text))
            if named and words[named.group(2)] == 1 + registrations:  # its definition and the registrations
                found.add((a, n))
    return found


def computed_registrations(functions, file_of, root=ROOT, modules=MODULES):
    """The functions that a macro registers under a pasted name (MACRO(expression, prefix##_suffix, ...) in a
    macro's body): (address, name) -> (macro, address expression), matched by the function's source file and by
    its name against the pasted pattern (the enclosing macro's parameters stand for any word)."""
    patterns = defaultdict(list)  # file -> [(regex, literal length, macro, expression)]
    invocation = re.compile(r"\b([A-Z][A-Z_0-9]*)\(\s*([^,]+?)\s*,\s*([A-Za-z_0-9]*##[A-Za-z_0-9#]*)")
    for rel, text in sources_of(root, modules):
        lines = re.sub(r"\\\n", " ", text).split("\n")  # a macro's body as one line
        for line in lines:
            define = re.match(r"\s*#\s*define\s+\w+\(([^)]*)\)", line)
            params = {p.strip() for p in define.group(1).split(",")} if define else set()
            body = line[define.end():] if define else line
            for m in invocation.finditer(line):
                parts = m.group(3).split("##")
                regex = "".join(r"\w+" if part in params else re.escape(part) for part in parts)
                literal = sum(len(part) for part in parts if part not in params)
                expression = m.group(2).strip()
                # a macro parameter that the macro's body uses again (a call on the normal path)
                if expression in params and len(re.findall(r"\b%s\b" % expression, body)) > 1:
                    expression = "(used) " + expression
                patterns[rel].append((re.compile(regex + "$"), literal, m.group(1), expression))
    found = {}
    for address, name in functions:
        rel = file_of(address, name)
        best = None
        for regex, literal, macro, expression in patterns.get(rel, ()):
            if regex.fullmatch(name) and (best is None or literal > best[0]):
                best = (literal, macro, expression)
        if best:
            found[(address, name)] = best[1:]
    return found


def special_patterns(groups, entries, files, by_address, root=ROOT, modules=MODULES):
    """The functions that the groups' "macro" and "unreferenced" patterns take: (kind, glob) -> {(address, name)}."""
    wanted = [(kind, glob) for _, _, patterns in groups for kind, glob in patterns if kind in ("macro", "unreferenced")]
    if not wanted:
        return {}
    text = module_sources(root, modules)
    names = {(e.address, e.name) for e in entries if e.kind != "replacement"}
    file_by_function = {(e.address, e.name): files.get((e.address, e.kind), "?") for e in entries}
    computed = computed_registrations({f for f in names if f not in by_address},
                                      lambda a, n: file_by_function.get((a, n), "?"), root, modules)
    special = {}
    for kind, glob in wanted:
        if kind == "macro":
            special[(kind, glob)] = registered_by({glob}, text, computed)
        else:
            named = {(a, n) for (a, n) in names if fnmatch.fnmatchcase(n, glob)}
            special[(kind, glob)] = unreferenced(named, set(by_address), text, computed)
    return special


def group_of(groups, rel, name, address=None, special=None):
    for group, _, patterns in groups:
        for kind, glob in patterns:
            if kind in ("path", "name"):
                if fnmatch.fnmatchcase(rel if kind == "path" else name, glob):
                    return group
            elif special is not None and (address, name) in special.get((kind, glob), ()):
                return group
    return None


# --- The count ------------------------------------------------------------------------------------------------

# One counted entry: its place (a folder, or apart:GROUP), its folder, whether its own code ran, whether callers
# performed its effect in place, its address, its name and its source file.
Counted = namedtuple("Counted", "place folder ran in_place address name file")


def count(entries, files, groups=(), special=None, modules=MODULES):
    """The counted entries (one per guest address of the module folders: the translation at that address, also
    where a replacement takes its place) and the replacements (those that ran, all)."""
    counted, replacements = [], [0, 0]
    for e in entries:
        if e.kind == "replacement":
            replacements[0] += e.ran
            replacements[1] += 1
            continue
        rel = files.get((e.address, e.kind))
        folder = folder_of(rel, modules) if rel else None
        if folder is None:
            continue
        name = base_name(e.name)
        group = None if e.ran else group_of(groups, rel, name, e.address, special)  # what ran is reachable
        counted.append(Counted("apart:" + group if group else folder, folder, e.ran, e.in_place, e.address, name,
                               rel))
    return sorted(counted, key=lambda c: c.address), replacements


def report(counted, replacements, groups):
    """The lines the tool prints: per folder, per group, the total, the entries performed in place only and the
    replacements."""
    counts = defaultdict(lambda: [0, 0])
    for c in counted:
        counts[c.place][0] += c.ran
        counts[c.place][1] += 1
    lines, total = [], [0, 0]
    for place in sorted(p for p in counts if not p.startswith("apart:")):
        ran, registered = counts[place]
        total[0] += ran
        total[1] += registered
        lines.append("%s %d %d" % (place, ran, registered))
    for group, _, _ in groups:
        ran, registered = counts.get("apart:" + group, [0, 0])
        lines.append("apart:%s %d %d" % (group, ran, registered))
    lines.append("total %d %d" % tuple(total))
    lines.append("in-place %d" % sum(1 for c in counted if not c.place.startswith("apart:") and c.in_place and
                                     not c.ran))
    lines.append("replacements %d %d" % tuple(replacements))
    return lines


def missing(counted, place):
    """The entries of a place (a folder, every folder of a module, or apart:GROUP) that never ran."""
    place = place.rstrip("/")
    return ["%08x %s %s%s" % (c.address, c.name, c.file, " (performed in place)" if c.in_place else "")
            for c in counted if (c.place == place or c.place.startswith(place + "/")) and not c.ran]


def main(argv=None):
    parser = argparse.ArgumentParser(prog="whole-run-coverage", description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--jobs", type=int, default=4)
    choice = parser.add_mutually_exclusive_group()
    choice.add_argument("--reuse", action="store_true")
    choice.add_argument("--records", metavar="FOLDER")
    parser.add_argument("--missing", metavar="PLACE")
    args = parser.parse_args(argv)
    build = os.path.abspath(args.build)
    records_root = os.path.join(build, "whole-run-coverage")
    if args.records:
        records = os.path.abspath(args.records)
    elif args.reuse:
        records = latest_records(records_root)
        if records is None:
            sys.exit("whole-run-coverage: no complete records in " + records_root)
    else:
        records = new_records_folder(records_root)
        run_tests(build, args.jobs, records)
    entries, runs = read_records(records)
    if not entries:
        sys.exit("whole-run-coverage: no records in " + records)
    with open(os.path.join(ROOT, "tools", "whole-run-coverage.unreachable")) as f:
        groups = read_groups(f)
    files, by_address = locate(entries)
    special = special_patterns(groups, entries, files, by_address)
    counted, replacements = count(entries, files, groups, special)
    if args.missing:
        print("\n".join(missing(counted, args.missing)))
        return
    print("\n".join(report(counted, replacements, groups)))
    print("(%d runs, %s)" % (runs, records), file=sys.stderr)
