#!/usr/bin/env python3
"""Holds every ELF file under the given folders to the floor of the portable Linux release: what
the oldest system it claims (Debian 11: glibc 2.31, as Ubuntu 20.04) has, and nothing more.

    check-elf.py --arch ARCH --tree TREE FOLDER...

For each file: the machine is ARCH's; it needs no library beyond the C library's own, the GCC
runtime, libstdc++, freetype and fontconfig; no symbol version beyond the floor's (GLIBC_2.31,
GLIBCXX_3.4.28, CXXABI_1.3.12, the GCC_ versions of Debian 11's libgcc_s), none private to the C
library; every symbol it takes from a library is there, at that version, in TREE (a Debian 11
system); its loadable segments are aligned to ARCH's largest page; no text relocations, no
executable stack, no run-time search path. Names each file, library, symbol and version that is
not; exits 1 if any.
"""
import argparse
import os
import re
import subprocess
import sys

# What each architecture's floor is: Debian 11's. Another architecture adds its line.
FLOORS = {
    "x86_64": {
        "machine": "Advanced Micro Devices X86-64",
        "triplet": "x86_64-linux-gnu",
        "page": 0x1000,
        "loader": "ld-linux-x86-64.so.2",
        "versions": {"GLIBC": (2, 31), "GLIBCXX": (3, 4, 28), "CXXABI": (1, 3, 12), "GCC": (7, 0, 0)},
    },
    # 64 KB: the largest page an ARM64 kernel runs with (16 KB on a Raspberry Pi 5 or Apple silicon).
    "aarch64": {
        "machine": "AArch64",
        "triplet": "aarch64-linux-gnu",
        "page": 0x10000,
        "loader": "ld-linux-aarch64.so.1",
        "versions": {"GLIBC": (2, 31), "GLIBCXX": (3, 4, 28), "CXXABI": (1, 3, 12), "GCC": (7, 0, 0)},
    },
}

# glibc's own libraries, the GCC runtime, the C++ library, and the font libraries every desktop has.
ALLOWED_LIBRARIES = {"libc.so.6", "libm.so.6", "libdl.so.2", "libpthread.so.0", "librt.so.1",
                     "libgcc_s.so.1", "libstdc++.so.6", "libfreetype.so.6", "libfontconfig.so.1"}


def readelf(*arguments):
    return subprocess.run(["readelf", "--wide", *arguments], check=True, capture_output=True, text=True).stdout


def is_elf(path):
    with open(path, "rb") as f:
        return f.read(4) == b"\x7fELF"


def version_tuple(text):
    return tuple(int(part) for part in text.split("."))


def beyond_floor(version, floor):
    """The floor a version name is beyond, or None ("GLIBC_2.34" beyond GLIBC_2.31)."""
    match = re.fullmatch(r"([A-Z]+)_([0-9.]+)", version)
    if version == "GLIBC_PRIVATE":
        return "the C library's private symbols"
    if not match or match.group(1) not in floor["versions"]:
        return None
    ceiling = floor["versions"][match.group(1)]
    if version_tuple(match.group(2)) > ceiling:
        return match.group(1) + "_" + ".".join(str(n) for n in ceiling)
    return None


def needed_versions(path):
    """{version index: (library, version name)} from the file's version needs."""
    needs, library = {}, None
    section = readelf("--version-info", path).split("Version needs section", 1)
    if len(section) < 2:
        return needs
    for line in section[1].splitlines():
        file_match = re.search(r"File: (\S+)", line)
        if file_match:
            library = file_match.group(1)
        entry = re.search(r"Name: (\S+)\s+Flags: \S+\s+Version: (\d+)", line)
        if entry:
            needs[int(entry.group(2))] = (library, entry.group(1))
    return needs


def dynamic_symbols(path):
    """(name, version or None, version index or None, defined, weak) for each dynamic symbol."""
    symbols = []
    for line in readelf("--dyn-syms", path).splitlines():
        fields = line.split()
        if len(fields) < 8 or not fields[0].rstrip(":").isdigit():
            continue
        name = fields[7]
        index = int(fields[8].strip("()")) if len(fields) > 8 and fields[8].startswith("(") else None
        version = None
        if "@" in name:
            name, version = name.split("@", 1)
            version = version.lstrip("@")
        if name:
            symbols.append((name, version, index, fields[6] != "UND", fields[4] == "WEAK"))
    return symbols


class Tree:
    """The libraries of the Debian 11 system, and the symbols each defines."""

    def __init__(self, root, triplet):
        self.folders = [os.path.join(root, folder) for folder in
                        ("lib/" + triplet, "usr/lib/" + triplet, "lib64", "lib", "usr/lib")]
        self.defined = {}

    def symbols(self, library):
        if library not in self.defined:
            found = next((os.path.join(folder, library) for folder in self.folders
                          if os.path.exists(os.path.join(folder, library))), None)
            self.defined[library] = None
            if found:
                self.defined[library] = {(name, version) for name, version, _, defined, _ in dynamic_symbols(found)
                                         if defined}
        return self.defined[library]


def provides(symbols, name, version):
    """Whether a library's symbols hold this one (at this version; unversioned, at any)."""
    if symbols is None:
        return False
    if version:
        return (name, version) in symbols
    return any(defined == name for defined, _ in symbols)


def check(path, floor, tree, shown):
    problems = []
    header = readelf("--file-header", path)
    if floor["machine"] not in header:
        machine = re.search(r"Machine:\s+(.*)", header)
        problems.append("is built for " + (machine.group(1) if machine else "another machine"))
    dynamic = readelf("--dynamic", path)
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[(.+?)\]", dynamic)
    for library in needed:
        if library not in ALLOWED_LIBRARIES and library != floor["loader"]:
            problems.append("needs " + library + ", which not every system has")
    if "(TEXTREL)" in dynamic or re.search(r"\(FLAGS\).*TEXTREL", dynamic):
        problems.append("has text relocations")
    for tag in ("RPATH", "RUNPATH"):
        if "(" + tag + ")" in dynamic:
            problems.append("has a " + tag + " (" + re.search(r"\(" + tag + r"\).*\[(.*)\]", dynamic).group(1) + ")")
    for line in readelf("--program-headers", path).splitlines():
        fields = line.split()
        if fields and fields[0] == "LOAD" and int(fields[-1], 16) < floor["page"]:
            problems.append("has a loadable segment aligned to %#x, below the page size %#x" % (int(fields[-1], 16), floor["page"]))
        if fields and fields[0] == "GNU_STACK" and "E" in fields[-2]:
            problems.append("asks for an executable stack")

    # Symbols are named by what is wrong with them, a few of each: what -> names
    symbols_wrong = {}
    needs = needed_versions(path)
    for name, version, index, defined, weak in dynamic_symbols(path):
        if defined:
            continue
        library = needs.get(index, (None, None))[0] if index else None
        if version:
            over = beyond_floor(version, floor)
            if over:
                symbols_wrong.setdefault("from %s at %s, beyond %s" % (library or "?", version, over), []).append(name)
                continue
        if weak:
            continue
        candidates = [library] if library else needed
        if any(provides(tree.symbols(lib), name, version) for lib in candidates):
            continue
        if not library:
            what = "that none of the libraries it needs has in Debian 11"
        elif tree.symbols(library) is None:
            what = "from %s at %s, which Debian 11 does not have" % (library, version)
        else:
            what = "from %s%s, which Debian 11's lacks" % (library, " at " + version if version else "")
        symbols_wrong.setdefault(what, []).append(name)
    for what, names in sorted(symbols_wrong.items()):
        shown_names = ", ".join(sorted(names)[:4]) + (" and %d more" % (len(names) - 4) if len(names) > 4 else "")
        problems.append("takes %d symbol%s %s (%s)" % (len(names), "" if len(names) == 1 else "s", what, shown_names))
    for problem in dict.fromkeys(problems):
        print("FAIL: %s %s" % (shown, problem))
    return not problems


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--arch", required=True, choices=sorted(FLOORS))
    parser.add_argument("--tree", required=True, help="the Debian 11 system the floor is")
    parser.add_argument("folders", nargs="+")
    arguments = parser.parse_args()
    floor = FLOORS[arguments.arch]
    tree = Tree(arguments.tree, floor["triplet"])

    files, good = 0, True
    for folder in arguments.folders:
        for directory, _, names in os.walk(folder):
            for name in sorted(names):
                path = os.path.join(directory, name)
                if os.path.isfile(path) and not os.path.islink(path) and is_elf(path):
                    files += 1
                    good = check(path, floor, tree, os.path.relpath(path, folder)) and good
    if files == 0:
        print("FAIL: no ELF file in " + ", ".join(arguments.folders))
        return 1
    print("%d ELF files %s" % (files, "within the floor" if good else "checked; some are beyond the floor"))
    return 0 if good else 1


if __name__ == "__main__":
    sys.exit(main())
