#!/usr/bin/env python3
"""Rewrites shell/core/command_table.cpp and help_topics.cpp with their rows sorted and
de-duplicated: after parallel work has added rows, a union merge leaves them unordered."""
import re
import sys
from pathlib import Path

root = Path(__file__).resolve().parent.parent


def rows_of(text, pattern):
    """Rows keyed by name; a row that runs over several lines is joined onto one."""
    joined = []
    pending = None
    for line in text.splitlines():
        if pending is not None:
            pending += " " + line.strip()
            if line.rstrip().endswith("},"):
                joined.append(pending)
                pending = None
        elif re.match(r'^    \{"', line) and not line.rstrip().endswith("},"):
            pending = line.rstrip()
        else:
            joined.append(line)
    rows = {}
    for m in re.finditer(pattern, "\n".join(joined), re.M):
        rows.setdefault(m.group(1), m.group(0))
    return rows


def key(name):
    return name.upper()


table = root / "shell/core/command_table.cpp"
t = table.read_text()
includes = sorted(set(re.findall(r'^#include "[^"]+"$', t, re.M)))
rows = rows_of(t, r'^    \{"([^"]+)", \w+, [^}]*\},$')
body = "\n".join(rows[n] for n in sorted(rows, key=key))
table.write_text(
    "// The internal command table, sorted by name. A row joins when its command is built.\n"
    + "\n".join(includes)
    + "\n\nnamespace {\n\n"
    + "constexpr uint32_t X = FlagX, R = FlagR, Q = FlagQ, T = FlagT, G = FlagG, C = FlagC, B = FlagB, E = FlagE,\n"
    + "                   P = FlagP, W = FlagW;\n\n"
    + "// One row per line.\n"
    + "CommandEntry Table[] = {\n" + body + "\n};\n\n} // namespace\n\n"
    + "std::span<CommandEntry> CommandTable() { return std::span<CommandEntry>(Table); }\n")

help_file = root / "shell/core/help_topics.cpp"
h = help_file.read_text()
head = h[: h.index("const HelpTopic Topics[] = {")]
tail = h[h.index("\n};", h.index("const HelpTopic Topics[] = {")):]
topics = rows_of(h, r'^    \{"([^"]+)", .*\},$')
help_file.write_text(head + "const HelpTopic Topics[] = {\n" + "\n".join(topics[n] for n in sorted(topics, key=key)) + tail)
