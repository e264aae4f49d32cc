#!/usr/bin/env python3
"""Lists each library header that includes a header of a library it does not reach through its
public dependencies: a program that links the library alone would not compile it.
Usage: header_reach.py <build dir> (reads qvn_libraries.txt, which the configure step writes).
Exits 1 when it finds one."""
import collections
import os
import re
import sys

INCLUDE = re.compile(r'\s*#\s*include\s+"([^"]+)"')


def main():
    build = sys.argv[1]
    folders = {}  # folder under the source root -> library
    public = collections.defaultdict(set)
    with open(os.path.join(build, "qvn_libraries.txt"), encoding="utf-8") as lines:
        source_root = lines.readline().strip()
        for line in lines:
            target, folder, *deps = line.split()
            folders[folder] = target
            public[target].update(deps)
    # A library's extra folders (the main window's rooms) are linked into its include stage.
    stage = os.path.join(build, "qvn_include")
    for target in os.listdir(stage):
        for path, dirs, _ in os.walk(os.path.join(stage, target)):
            for name in list(dirs):
                if os.path.islink(os.path.join(path, name)):
                    folders.setdefault(os.path.relpath(os.path.join(path, name), os.path.join(stage, target)), target)
                    dirs.remove(name)

    def owner(path):
        best = max((f for f in folders if path.startswith(f + "/")), key=len, default=None)
        return folders.get(best)

    def reach(target):
        seen, todo = set(), [target]
        while todo:
            lib = todo.pop()
            if lib not in seen:
                seen.add(lib)
                todo.extend(public[lib])
        return seen

    faults = []
    for folder, target in sorted(folders.items()):
        for path, _, files in os.walk(os.path.join(source_root, folder)):
            for name in sorted(files):
                header = os.path.relpath(os.path.join(path, name), source_root)
                if not name.endswith(".h") or owner(header) != target:
                    continue
                with open(os.path.join(path, name), encoding="utf-8", errors="replace") as text:
                    for line in text:
                        match = INCLUDE.match(line)
                        included = match and owner(match.group(1))
                        if included and included not in reach(target):
                            faults.append(f"{header}: includes {match.group(1)}, but {target} "
                                          f"does not link {included} PUBLIC")
    print("\n".join(faults) if faults else "every library header reaches what it includes")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
