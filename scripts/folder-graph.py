#!/usr/bin/env python3
"""Prints the include graph between the source folders, lowest layer first, and fails on a cycle.

Every folder that holds sources is one node; a folder depends on another when one of its files
includes a header of the other. Each folder is built as one static library, so a cycle here is a
cycle in the link order too. Tests and benchmarks stand above everything and are left out.

    scripts/folder-graph.py            the layers, each folder with the folders it includes
    scripts/folder-graph.py --why A B  the includes that make folder A depend on folder B
    scripts/folder-graph.py --ignore P the same over the folders outside P (a path prefix such as
                                       "ui/"; may be given more than once), and fails only on a
                                       cycle among those
"""

import os
import re
import subprocess
import sys
from collections import defaultdict

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LEFT_OUT = ("tests/", "bench/")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def source_files(ignored=()):
    listed = subprocess.run(["git", "ls-files", "*.cpp", "*.h"], cwd=ROOT, check=True,
                            capture_output=True, text=True).stdout.split()
    return [path for path in listed if not path.startswith(LEFT_OUT + tuple(ignored))]


def folder_edges(files):
    known = set(files)
    edges = defaultdict(lambda: defaultdict(list))
    folders = set()
    for path in files:
        folder = os.path.dirname(path)
        folders.add(folder)
        with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as source:
            for header in INCLUDE.findall(source.read()):
                target = os.path.dirname(header)
                if header in known and target != folder:
                    edges[folder][target].append(f"{path} -> {header}")
    return folders, edges


def strongly_connected(folders, edges):
    """Tarjan's algorithm, iteratively: the components in reverse topological order."""
    index, low, on_stack, stack, components = {}, {}, set(), [], []
    counter = 0
    for start in sorted(folders):
        if start in index:
            continue
        work = [(start, iter(sorted(edges[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, successors = work[-1]
            advanced = False
            for successor in successors:
                if successor not in index:
                    index[successor] = low[successor] = counter
                    counter += 1
                    stack.append(successor)
                    on_stack.add(successor)
                    work.append((successor, iter(sorted(edges[successor]))))
                    advanced = True
                    break
                if successor in on_stack:
                    low[node] = min(low[node], index[successor])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                components.append(sorted(component))
    return components


def layers(folders, edges):
    """Each folder's layer: one above the highest folder it includes."""
    depth = {}

    def layer_of(folder):
        if folder not in depth:
            depth[folder] = 1 + max((layer_of(target) for target in edges[folder]), default=-1)
        return depth[folder]

    for folder in folders:
        layer_of(folder)
    by_layer = defaultdict(list)
    for folder, layer in depth.items():
        by_layer[layer].append(folder)
    return [sorted(by_layer[layer]) for layer in sorted(by_layer)]


def main(arguments):
    ignored = []
    while len(arguments) >= 2 and arguments[0] == "--ignore":
        ignored.append(arguments[1])
        arguments = arguments[2:]
    folders, edges = folder_edges(source_files(ignored))
    if len(arguments) == 3 and arguments[0] == "--why":
        for line in edges[arguments[1]].get(arguments[2], []):
            print(line)
        return 0
    cycles = [component for component in strongly_connected(folders, edges) if len(component) > 1]
    if cycles:
        for component in cycles:
            print("Include cycle between folders: " + ", ".join(component), file=sys.stderr)
            members = set(component)
            for folder in component:
                for target in sorted(set(edges[folder]) & members):
                    for line in edges[folder][target]:
                        print(f"  {line}", file=sys.stderr)
        return 1
    for number, layer in enumerate(layers(folders, edges)):
        print(f"layer {number}")
        for folder in layer:
            targets = sorted(edges[folder])
            print(f"  {folder}" + (f" -> {', '.join(targets)}" if targets else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
