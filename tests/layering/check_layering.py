#!/usr/bin/env python3
"""Checks the includes that the product's sources write against the folders' layering.

Every #include in a product folder (a quoted one looked up beside the including file first, as the
compiler does, then on the product's include folders) must resolve to a header of the same folder
or of one below it. A relative path ("../x/y.h") is caught too: it reaches any folder whatever a
library's include path holds. Headers that resolve nowhere in the product (JUCE, the platform,
the standard library) are not the product's layering and are passed over.

    check_layering.py SOURCE_ROOT      exit status 1 and one line per upward include
"""
import os
import re
import sys

# Folder -> the folders it builds on, from cmake/product.cmake (the order is bottom-up; longer
# prefixes first where a folder lies inside another).
FOLDERS = {
    "resources":               set(),
    "preview_panel/settings":  set(),
    "plugin_library":          {"resources", "preview_panel/settings"},
    "media":                   {"plugin_library"},
    "update_check":            {"plugin_library"},
    "preview_panel":           {"media", "update_check", "plugin_library", "preview_panel/settings"},
}
INCLUDE_FOLDERS = [
    "resources", "resources/logos", "preview_panel/settings",
    "plugin_library/host", "plugin_library/events", "plugin_library/ui",
    "media/video", "media/audio", "update_check", "preview_panel",
]
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".mm")


def folder_of(relative_path):
    for name in sorted(FOLDERS, key=len, reverse=True):
        if relative_path == name or relative_path.startswith(name + "/"):
            return name
    return None


def below(name):
    """Every folder that `name` may include from: itself and all below it."""
    seen, todo = {name}, [name]
    while todo:
        for lower in FOLDERS[todo.pop()]:
            if lower not in seen:
                seen.add(lower)
                todo.append(lower)
    return seen


def resolve(root, including_file, kind, header):
    candidates = []
    if kind == '"':
        candidates.append(os.path.join(os.path.dirname(including_file), header))
    candidates += [os.path.join(root, folder, header) for folder in INCLUDE_FOLDERS]
    for path in candidates:
        if os.path.isfile(path):
            return os.path.relpath(os.path.realpath(path), os.path.realpath(root)).replace(os.sep, "/")
    return None


def check(root):
    problems = []
    for top in sorted({name.split("/")[0] for name in FOLDERS}):
        for directory, _, files in os.walk(os.path.join(root, top)):
            for file_name in sorted(files):
                if not file_name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(directory, file_name)
                relative = os.path.relpath(path, root).replace(os.sep, "/")
                own = folder_of(relative)
                allowed = below(own)
                with open(path, encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = resolve(root, path, match.group(1), match.group(2))
                        if target is None:
                            continue
                        target_folder = folder_of(target)
                        if target_folder is None:
                            problems.append(f'{relative}:{number}: "{match.group(2)}" lies outside the product folders')
                        elif target_folder not in allowed:
                            problems.append(f'{relative}:{number}: "{match.group(2)}" is in {target_folder}, above {own}')
    return problems


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    root = sys.argv[1]
    if not os.path.isdir(os.path.join(root, "plugin_library")):
        print(f"{root}: no product folders here")
        return 2
    problems = check(root)
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print("every include of the product folders resolves to its own folder or one below")
    return 0


if __name__ == "__main__":
    sys.exit(main())
